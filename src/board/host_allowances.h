#pragma once
// What the sysop allows the board in the host settings (tarnwick.conf), which the board cannot
// change from a call: the host reads it once and hands it to every run of the board program.

namespace tw::board {

struct HostAllowances {
  // From a remote call, the sysop module's F and the door utility may change the batch files
  // the board runs (DOSDROP.BAT, GO.BAT, the transfer protocols' and the doors' batch files).
  // Off on a new board, so that nobody on the line can write the commands the drop to DOS or a
  // door runs on this machine. A logon at the console always may.
  bool remote_batch_editing = false;
};

}  // namespace tw::board
