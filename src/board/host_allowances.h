#pragma once
// What the sysop allows the board in the host settings (tarnwick.conf), which the board cannot
// change from a call: the host reads it once and hands it to every run of the board program.

#include <memory>

namespace tw::store {
struct NetworkSettings;
}

namespace tw::board {

struct HostAllowances {
  // From a remote call, the routes a caller drives may write the batch files the board runs
  // (DOSDROP.BAT, GO.BAT, the transfer protocols' and the doors' batch files): the sysop module's
  // F, the door utility, uploads, renamed or moved files, the locations and list names of the
  // directory and sub-board utilities (see board/batch_file_set.h). Off on a new board, so that
  // nobody on the line can write the commands the drop to DOS or a door runs on this machine. A
  // logon at the console always may.
  bool remote_batch_editing = false;
  // The board's echomail network (echomail.conf beside tarnwick.conf); null or without an
  // address: the board takes part in none.
  std::shared_ptr<const store::NetworkSettings> network;
};

}  // namespace tw::board
