// K at the menu: the caller's own messages one by one, to read, kill or edit.

#include <string>

#include "board/board.h"
#include "editor/editor.h"
#include "msgbase/menus.h"
#include "msgbase/reader.h"
#include "msgbase/visit.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// What the menu does with its index after a prompt: keep it, move up one, or leave.
enum class Next { kSame, kOn, kStop };

void introduce(Visit& visit, int i, const store::MessageHeader& h) {
  board::Board& board = visit.board;
  new_line(board);
  print_line(board, colour(8) + " Message No.: " + colour(5) + "  " + std::to_string(i) +
                        (h.is_voting_topic() ? "  [Voting Topic]" : ""));
  print_line(board,
             colour(8) + "  Name/Title: " + colour(5) + "  " + h.title.trimmed() + colour(0));
}

Next ask(Visit& visit, int i, const store::MessageHeader& h) {
  board::Board& board = visit.board;
  // Uploads and voting topics are not offered for editing, nor is any message when the caller does
  // not use the full-screen editor. The key test below uses the same flag, so an E that is not
  // offered does nothing.
  const bool editable =
      h.kind == store::kTypedMessage && editor::uses_full_screen(visit.board.user);
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(3) + "(R)ead, (K)ill, " + (editable ? "(E)dit, " : "") +
                          "(Q)uit, (N)ext:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (key == "R") {
      show_for_owner(visit, i);
    } else if (key == "K") {
      if (terminal::ask_yes_no(board, "OK to kill this message?", terminal::Answer::kNo)) {
        print_text(board, "Deleting .. ");
        kill_message(visit, i);
        print_line(board, "Deleted!");
        // The kill moves the next message into this index: after killing 4, the old 5 is the new
        // 4, and moving on would skip it.
        return Next::kSame;
      }
    } else if (key == "E" && editable) {
      // A declined or failed edit falls through to the prompt again.
      if (terminal::ask_yes_no(board, "Edit this message?", terminal::Answer::kNo) &&
          edit_message(visit, i))
        return Next::kOn;
    } else if (key == "Q") {
      return Next::kStop;
    } else if (key == "N" || key == "\r") {
      return Next::kOn;
    }
  }
  return Next::kStop;
}

}  // namespace

void own_messages_menu(Visit& visit) {
  board::Board& board = visit.board;
  bool any = false;
  int i = 1;
  // The count is read anew on each pass because a kill lowers it.
  while (i <= visit.sub().count() && !board.call.ending()) {
    const store::MessageHeader h = visit.sub().header(i);
    if (h.author_number != board.call.account_number) {
      ++i;
      continue;
    }
    // Set once one is found, so killing the last own message does not bring up the closing notice.
    any = true;
    introduce(visit, i, h);
    const Next next = ask(visit, i, h);
    if (next == Next::kStop) return;
    if (next == Next::kOn) ++i;
  }
  if (!any && !board.call.ending()) boxed(board, "None of the messages here belong to you!", 5);
}

}  // namespace tw::msgbase
