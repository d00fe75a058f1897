#pragma once
// Reading a sub: showing messages one after another with the read prompt and its actions, the
// start-number prompt of the readers and the title list, and the kill and edit the readers and
// the own-messages menu share.

#include <cstdint>
#include <string>
#include <vector>

#include "store/messages/message_header.h"

namespace tw::msgbase {

class Visit;

// How reading a sub ended.
enum class ReadEnd {
  kPastLast,  // went on past the last message
  kJump,      // J (or a damaged text file): on with the next sub of a global newscan
  kQuit,      // Q, or the call is ending: out of a global newscan too
};

// The reading state of one sub.
struct Reader {
  Visit& visit;
  int index = 0;             // the message on screen, 1 to the message count
  int32_t shown_serial = 0;  // its serial: a kill or edit acts on that message, wherever it is now
  bool file_found = false;   // its text file was there (download)
  std::string file_path = {};
  int64_t file_size = 0;
};

// What the caller chose at a read or vote prompt.
struct Step {
  enum class What { kShow, kQuit, kJump };
  What what = What::kShow;
  int index = 0;  // for kShow: the message to show next (past the last ends the sub)
};

// Reads from message `start` until the caller leaves the sub: R at the menu and from the title
// list, the newscan of one sub, and each sub of the global newscan read alike.
ReadEnd read_from(Visit& visit, int start);

// Shows message i without the read prompt, for the own-messages menu.
void show_for_owner(Visit& visit, int i);

// "This sub-board is empty!" (false) or the count of messages, then the start-number prompt:
// the message to start from, or 0 when the caller cancelled.
[[nodiscard]] int announce_and_ask_start(Visit& visit);

// The first message whose serial is above the caller's read mark, or 0.
[[nodiscard]] int first_new_message(Visit& visit);
[[nodiscard]] bool is_new(Visit& visit, const store::MessageHeader& header);

// May the caller kill or edit this message: its author, or above level 89.
[[nodiscard]] bool may_alter(Visit& visit, const store::MessageHeader& header);
// Kills message i, with its entry in the activity log.
void kill_message(Visit& visit, int i);
// Edits typed message i in the full-screen editor (editor::uses_full_screen); true when the
// edit was saved.
bool edit_message(Visit& visit, int i);

// The lines a reply to a message quotes (typed messages only; nothing to quote otherwise).
[[nodiscard]] std::vector<std::string> quote_message(Visit& visit,
                                                     const store::MessageHeader& header);

}  // namespace tw::msgbase
