"""A program in a tmux session on a tmux server of its own, as a sysop's terminal: the test reads
the screen with capture-pane and types with send-keys."""

import subprocess


class TmuxPane:
    def __init__(self, server, command, env, columns, rows):
        self.env = env
        self.tmux = ["tmux", "-L", server, "-f", "/dev/null"]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(columns), "-y", str(rows),
                                    command], env=env, check=True)

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], env=self.env,
                              capture_output=True, text=True).stdout

    def keys(self, *keys):
        """Keys by tmux's names (Escape, F1, C-]) or text, as send-keys takes them."""
        subprocess.run(self.tmux + ["send-keys"] + list(keys), env=self.env, check=True)

    def typed(self, text):
        """Text typed as it stands, without tmux reading key names in it."""
        subprocess.run(self.tmux + ["send-keys", "-l", text], env=self.env, check=True)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env)
