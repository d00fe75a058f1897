#pragma once
// The console of a board that runs without a terminal of its own (tarnwick run --headless, and
// the service): the screen is kept in memory, as headless, and offered on a Unix socket in the
// board directory, where `tarnwick console` attaches a terminal to it. One terminal at a time
// holds the console; while none does, the console costs nothing but a descriptor in the wait.
//
// The socket is the board's user's alone: it is made readable and writable by that user only,
// in a directory that lets nobody else in, and every connection's peer is checked to be that
// user (anyone else is closed before a byte of theirs is read). A connection must greet with
// the console's hello before anything of it is taken; one that sends anything else, or goes
// quiet in the middle of a frame and hangs up, is dropped, and nothing of it reaches the board.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "platform/console/console_renderer.h"

namespace tw::platform {

// The socket's file, in the board directory.
inline constexpr const char* kConsoleSocketFile = "console.sock";

// Why the directory may not hold the console's socket (it lets other users in, or is not
// there), with what to do about it; "" when it may.
[[nodiscard]] std::string console_directory_fault(const std::filesystem::path& board_dir);

// Opens the console on the board directory's socket for the user `owner`. A socket left by a
// board that was killed is replaced; one that a running board answers is not, and the message
// says so, as it says what is wrong with the directory.
[[nodiscard]] std::variant<std::unique_ptr<ConsoleRenderer>, std::string> open_attachable_console(
    const std::filesystem::path& board_dir, uid_t owner);

// The attaching side: a socket connected to the board directory's console (blocking), or -1
// with the reason in `error`.
[[nodiscard]] int connect_console(const std::filesystem::path& board_dir, std::string& error);

}  // namespace tw::platform
