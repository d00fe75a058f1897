// F in the sysop module: the new-user text, the daily bulletin, the information text and the
// list of refused names, and any file of the text or batch directory, through the sysop's file
// editing (the full-screen editor).

#include <optional>
#include <string>
#include <string_view>

#include "board/batch_file_set.h"
#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "editor/editor.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "store/system/counters_file.h"
#include "sysop/sysop_module_parts.h"
#include "sysop/tool_menu.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"

namespace tw::sysop {

namespace {

namespace dos_name = platform::dos_name;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

constexpr int kMenuFirst = 133;
constexpr int kMenuLast = 145;
// The daily bulletin shown at every call.
constexpr int32_t kEveryCall = 999999999;

void show_menu(board::Board& board) {
  terminal::show_response_range(board, kMenuFirst, kMenuLast);
}

// Asks, then edits the file; true when the sysop said yes. A file the board runs as a batch
// file is left alone on a remote call unless the host settings allow it: whoever is on the line
// would otherwise write commands for this machine.
bool offer_edit(board::Board& board, const std::string& path) {
  if (board::runs_as_batch_file(board, path) && !doors::may_change_batch_files(board)) return false;
  if (!terminal::ask_yes_no(board, "Edit " + path + "?", terminal::Answer::kNo)) return false;
  editor::edit_text_file(board, path);
  return true;
}

void edit_text_file_named(board::Board& board, const char* name) {
  (void)offer_edit(board, board.config.text_directory + name);
}

void edit_daily_bulletin(board::Board& board) {
  const std::string path = board.config.text_directory + "DAILY.TXT";
  if (!offer_edit(board, path) || board.call.ending()) return;
  if (board.pc.dos().file_size(path) == 0) return;
  const bool every_call = terminal::ask_yes_no(
      board, colour(4) + "Display 'logon/daily bulletin' at every call?", terminal::Answer::kNo);
  if (board.call.ending()) return;
  board.counters.bulletin_marker = every_call ? kEveryCall : board.counters.caller_number + 1;
  board::save_counters(board);
}

void erase_daily_bulletin(board::Board& board) {
  if (!terminal::ask_yes_no(board, "Erase daily bulletin?", terminal::Answer::kNo)) return;
  new_line(board);
  print_text(board, "Deleting .. ");
  board.pc.dos().delete_if_present(board.config.text_directory + "DAILY.TXT");
  print_line(board, "Deleted!");
  board.counters.bulletin_marker = 0;
  board::save_counters(board);
}

// Any file of a directory: the name is typed after the directory, which is offered in lower
// case.
void edit_any_file(board::Board& board, const std::string& directory, const char* extension) {
  new_line(board);
  print_line(board,
             "Enter the " + colour(4) + "name" + colour(0) + " of the file to edit.  Q/Quit.");
  const std::string lower = store::lcase(directory);
  const std::string answer = terminal::field_input(
      board, {.max_length = static_cast<int>(directory.size()) + 12, .initial_text = lower});
  if (board.call.ending() || answer.size() <= 1 || answer.back() == '\\') return;
  const std::optional<std::string> path = file_of_directory(answer, directory, extension);
  if (!path) {
    new_line(board);
    print_line(board, colour(4) + "Only a plain file name such as NAME.EXT, in " + directory +
                          ", can be edited." + colour(0));
    return;
  }
  (void)offer_edit(board, *path);
}

}  // namespace

std::optional<std::string> file_of_directory(std::string_view answer, std::string_view directory,
                                             const char* extension) {
  std::string name(answer);
  if (name.size() >= directory.size() &&
      dos_name::equal_ignoring_case(std::string_view(name).substr(0, directory.size()),
                                    directory)) {
    name.erase(0, directory.size());
  }
  if (name.find('.') == std::string::npos) name += extension;
  if (!dos_name::is_valid_83(name) || dos_name::is_device(name)) return std::nullopt;
  return std::string(directory) + dos_name::upper(name);
}

void edit_board_files(board::Board& board) {
  if (board.user.editor_mode == 0) {
    new_line(board);
    print_line(board, colour(2) + "You must be using the full-screen editor for this." + colour(0));
    return;
  }
  show_menu(board);
  terminal::Menu menu =
      tool_menu(line_prompt(colour(3) + "Choose [?]=list again:" + colour(0) + " "));
  menu.commands = {
      {.keys = "?", .run = show_menu},
      {.keys = "1", .run = [](board::Board& b) { edit_text_file_named(b, "NEWUSER.TXT"); }},
      {.keys = "2", .run = edit_daily_bulletin},
      {.keys = "3", .run = [](board::Board& b) { edit_text_file_named(b, "INFO.TXT"); }},
      {.keys = "4", .run = [](board::Board& b) { edit_text_file_named(b, "HATELIST.TXT"); }},
      {.keys = "D", .run = erase_daily_bulletin},
      {.keys = "T",
       .run = [](board::Board& b) { edit_any_file(b, b.config.text_directory, ".TXT"); }},
      {.keys = "B",
       .run =
           [](board::Board& b) {
             edit_any_file(b, b.files[store::FileNameTable::kBatch], ".BAT");
           }},
      {.keys = "Q", .run = [] { return terminal::Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
}

}  // namespace tw::sysop
