#pragma once
// The offline-mail door: its menu (D download a packet, U upload replies, C choose the subs in
// the packet, Q back to the board) and the two transfers.

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "qwk/caller_line.h"
#include "qwk/door_board.h"
#include "qwk/packet_builder.h"

namespace tw::qwk {

struct DoorSettings {
  std::string bbs_id;  // the packet's name and id
};

class QwkDoor {
 public:
  QwkDoor(DoorBoard& board, CallerLine& line, const DropFile& drop, DoorSettings settings,
          const platform::Clock& clock);
  // The menu until the caller quits, hangs up or runs out of time.
  void run();

  // The two transfers, each from start to end (the menu's D and U).
  void download();
  void upload();

 private:
  // True (and the caller told) on a local logon, whose console transfers nothing.
  bool local_call();
  void choose_subs();
  void list_subs();
  // The private directory where packets are made and replies land, emptied (and made).
  [[nodiscard]] std::string fresh_work_directory();
  void clear_work_directory();

  DoorBoard& board_;
  CallerLine& line_;
  DropFile drop_;
  DoorSettings settings_;
  const platform::Clock& clock_;
  std::vector<SubChoice> subs_;
};

}  // namespace tw::qwk
