// The file section's prompt and its commands.

#include "xferbase/file_section.h"

#include "board/board.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/text_display.h"
#include "terminal/time_check.h"
#include "terminal/titles.h"
#include "users/sysop_password.h"
#include "xferbase/batch.h"
#include "xferbase/box_chars.h"
#include "xferbase/directory_utility.h"
#include "xferbase/download.h"
#include "xferbase/file_changes.h"
#include "xferbase/listings.h"
#include "xferbase/open_area.h"
#include "xferbase/upload.h"

namespace tw::xferbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

bool ansi(const board::Board& board) {
  return board.user.ansi != 0;
}

// With ANSI, the directory's name is written at the right edge first and the prompt at the left of
// the same line afterwards, so that the cursor ends up behind the prompt. A name of 10 characters
// starts from tab 64 and takes 16 with a tail such as " (#03)"; one of 20 starts from tab 54 and
// takes 26, so the tail ends in the same column.
void prompt(FileArea& area) {
  board::Board& board = area.board;
  const std::string name = area.dir.name.trimmed();
  // The number shown counts accessible directories. The record number is a different one and is
  // kept in area.current.
  const int16_t visible = board.file_section.chosen;
  if (ansi(board)) {
    new_line(board);
    print_text(board, colour(6));
    terminal::tab_to(board, 74 - static_cast<int>(name.size()));
    print_text(board, name + " (#" + store::ZeroPad(visible, 2) + ")" + colour(1));
    terminal::cursor_left(board, 80, false);
    print_text(board, colour(1) + box::kH + box::kH + box::kDouble + box::kDouble + "Transfers" +
                          box::kDouble + box::kDouble + box::kH + box::kH + " [?]" + colour(0) +
                          ": ");
  } else {
    print_line(board, "{" + name + "  (#" + std::to_string(visible) + ")}");
    print_text(board, "<File transfers><?/Hlp>: ");
  }
}

// Moves one accessible directory on (+1) or back (-1), wrapping around.
void step_directory(FileArea& area, int step) {
  // A reference, so storing the new number here changes the caller's choice on the board itself.
  // It is stored only after select_directory has succeeded.
  int16_t& chosen = area.board.file_section.chosen;
  int16_t visible = static_cast<int16_t>(chosen + step);
  if (visible < 1) {
    // Going back from directory 1 gives 0 and ends here. The variable is read again after the call
    // below, so chosen takes the number left in it.
    visible = -1;  // the last accessible directory
  } else if (select_directory(area, visible) != 0) {
    chosen = visible;
    return;
  } else {
    // Going on from the last one, say from 5 to 6, fails in select_directory and starts over at 1.
    visible = 1;
  }
  if (select_directory(area, visible) != 0) chosen = visible;
}

// Goes to the directory with this visible number. If that fails, chosen keeps its value and the
// directory that was current on entry is opened again.
void choose_by_number(FileArea& area, int16_t number) {
  const int16_t previous = area.current;
  // Visible numbers leave out directories the caller can't access, so none can be higher than the
  // count of all directories. Passing this test doesn't mean that the number exists;
  // select_directory decides that.
  if (number != 0 && number <= area.board.counters.directory_count) {
    int16_t visible = number;
    if (select_directory(area, visible) != 0) {
      area.board.file_section.chosen = visible;
      return;
    }
  }
  // A failed selection may have left another list open, so the earlier one is opened by its record
  // number. Zero means there was none.
  if (previous != 0) open_file_list(area, previous);
}

void adjust_listing(board::Board& board) {
  // This answer is stored at once, so leaving the mode question below with Q still keeps it.
  board.user.long_descriptions =
      terminal::ask_yes_no(board, "Do you wish to see detailed descriptions?",
                           terminal::Answer::kYes)
          ? 1
          : 0;
  // The listing engine uses the plain layout for callers without ANSI whatever list_mode holds, so
  // there is nothing to choose.
  if (!ansi(board)) return;
  while (!board.call.ending()) {
    new_line(board);
    print_text(board,
               colour(3) + "Choose listing mode [1-3]: (Q),(?)=List modes:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (key == "1") {
      // The stored values don't follow the menu's numbers: key 1 stores 2, the boxed table, key 2
      // stores 1, the table with points, and key 3 stores 5, which the listing engine treats as
      // plain because it is 4 or more.
      board.user.list_mode = 2;
    } else if (key == "2") {
      board.user.list_mode = 1;
    } else if (key == "3") {
      board.user.list_mode = 5;
    } else if (key == "?") {
      terminal::show_response_range(board, 51, 66);
      // Help and unknown keys ask again; Q or an abort falls through to the return with list_mode
      // unchanged.
      continue;
    } else if (key != "Q" && !terminal::is_abort(key)) {
      continue;
    }
    return;
  }
}

// Ends a visit that had a directory selected. The batch offer comes first because batch_download
// works on the area, whose files are closed after it.
void leave(FileArea& area) {
  board::Board& board = area.board;
  const auto waiting = board.file_section.batch.size();
  // A caller whose call is ending can't answer, so the question is skipped and only the closing
  // remains.
  if (waiting > 0 && !board.call.ending()) {
    new_line(board);
    print_line(board, colour(1) + "There are" + colour(0) + " " + std::to_string(waiting) +
                          " file(s) awaiting batch-download!");
    if (terminal::ask_yes_no(board, "Execute batch download now?", terminal::Answer::kNo))
      batch_download(area);
  }
  store::close_file_list(area);
  area.directories.close();
}

}  // namespace

bool choose_again(FileArea& area) {
  int16_t& chosen = area.board.file_section.chosen;
  // Zero means that no directory has been chosen yet, so the search starts at 1.
  int16_t visible = chosen == 0 ? 1 : chosen;
  // Both conditions are needed: the selection must succeed and leave a current directory.
  // Otherwise visible number 1 is tried.
  if (select_directory(area, visible) != 0 && area.current != 0) {
    chosen = visible;
    return true;
  }
  visible = 1;
  // On failure chosen is left as it was, and the callers treat false as having no directory to
  // work in.
  if (select_directory(area, visible) == 0) return false;
  chosen = visible;
  return true;
}

board::NextSection file_section(board::Board& board, board::SectionVisit visit) {
  FileArea area(board);
  store::load_directories(area);
  // Nothing is current until choose_again has selected a directory. The directories must be loaded
  // before that call.
  area.current = 0;
  if (!choose_again(area)) {
    // Tells an empty section from one whose directories are all closed to this caller.
    if (board.counters.directory_count == 0) {
      terminal::boxed_title(board, "There is no file section.", 4, 0, terminal::BoxStyle::kWhole);
    } else {
      terminal::boxed_title(board, "You can not use the file section!", 4, 0,
                            terminal::BoxStyle::kWhole);
    }
    // No directory was selected, so only the directories file is closed here; leave() does the
    // full closing on the other ways out.
    area.directories.close();
    return board::NextSection::kMainMenu;
  }
  // The newscan and the directory utility run once without showing the prompt, but still go
  // through leave() to close the files and offer a waiting batch.
  if (visit == board::SectionVisit::kGlobalNewscan) {
    global_newscan(area);
    leave(area);
    return board::NextSection::kMainMenu;
  }
  if (visit == board::SectionVisit::kMaintenance) {
    directory_utility(area);
    leave(area);
    return board::NextSection::kMainMenu;
  }
  if (board.user.expert != 0) {
    terminal::centred_line(board, " " + board.config.board_name + " File Transfer Section ", 7);
  } else {
    terminal::show_named_file(board, "XFERMENU");
  }
  // Stays at the main menu unless M changes it, so Q and a lost call need no assignment of their
  // own.
  board::NextSection next = board::NextSection::kMainMenu;
  // Each command's word ends its line before the command writes anything.
  const auto then = [&board](auto command) {
    // The command is captured by value because the returned function is called long after then()
    // has returned. The commands themselves refer to locals of file_section, which live until
    // run_menu is done.
    return [&board, command] {
      new_line(board);
      command();
    };
  };
  using terminal::EchoAt;
  using terminal::Flow;
  terminal::Menu menu{.prompt = [&area](board::Board&) { prompt(area); }};
  menu.key_mode = terminal::KeyMode::kNumbered;
  menu.commands = {
      {.keys = "Q",
       .echo = "uit",
       .run =
           [&] {
             new_line(board);
             return Flow::kLeave;
           }},
      {.keys = "M",
       .echo = "essages",
       .run =
           [&] {
             new_line(board);
             next = board::NextSection::kMessageBase;
             return Flow::kLeave;
           }},
      {.keys = "?", .echo = "/Help", .run = then([&] {
                                       terminal::show_named_file(board, "XFERMENU");
                                     })},
      terminal::log_off_command("ff", "Log off?"),
      {.keys = "!", .run = then([&] {
                      if (users::sysop_password_check(board)) directory_utility(area);
                    })},
      {.keys = "B", .echo = "atch download", .run = then([&] { batch_download(area); })},
      {.keys = "C", .echo = "hat", .run = then([&] {
                                     // The hook may be unset, and then C does no more than end its
                                     // line.
                                     if (board.page_sysop) board.page_sysop(board);
                                   })},
      {.keys = "A", .echo = "djust mode", .run = then([&] { adjust_listing(board); })},
      {.keys = "F", .echo = "ind file", .run = then([&] { find_files(area); })},
      {.keys = "*", .echo = "Dirs", .echo_at = EchoAt::kOverKey, .run = then([&] {
                                                                   show_directories(area);
                                                                 })},
      {.keys = "L", .echo = "ist", .run = then([&] { list_directory(area); })},
      {.keys = "N", .echo = "ewscan", .run = then([&] { newscan(area); })},
      {.keys = "K", .echo = "ill or change", .run = then([&] { change_files(area); })},
      {.keys = "D", .echo = "ownload", .run = then([&] {
                                         select_files(area, SelectMode::kDownload);
                                       })},
      {.keys = "V", .echo = "iew arcs", .run = then([&] {
                                          select_files(area, SelectMode::kView);
                                        })},
      {.keys = "U", .echo = "pload", .run = then([&] { upload(area); })},
      {.keys = "W", .echo = "hole system", .run = then([&] { whole_system_list(area); })},
      {.keys = "Y", .echo = "our stats", .run = then([&] { file_statistics(board); })},
      {.keys = "G", .echo = "lobal newscan", .run = then([&] { global_newscan(area); })},
      {.keys = "+>].", .echo = "Next", .echo_at = EchoAt::kOverKey, .run = then([&] {
                                                                      step_directory(area, 1);
                                                                    })},
      {.keys = "-<[,", .echo = "Last", .echo_at = EchoAt::kOverKey, .run = then([&] {
                                                                      step_directory(area, -1);
                                                                    })},
      terminal::quick_logoff_command(),
  };
  // A directory the caller may no longer see (the sysop lowered the level): the first again.
  menu.before_prompt = [&area, &board] {
    // Tested before each prompt, since a command may have changed the caller's level or the
    // directory record. The menu ends if not even the first directory can be selected.
    if (board.user.security_level < area.dir.download_level) {
      int16_t visible = 1;
      if (select_directory(area, visible) == 0) return Flow::kLeave;
      board.file_section.chosen = visible;
    }
    return Flow::kStay;
  };
  menu.number = [&area](board::Board& b, int32_t number) {
    new_line(b);
    // Zero or a number that can't be selected brings back the present directory, and the menu goes
    // on.
    choose_by_number(area, static_cast<int16_t>(number));
    return Flow::kStay;
  };
  menu.otherwise = [&area, &board] {
    new_line(board);
    // Selects the chosen directory anew and leaves the section if none is accessible any more.
    return choose_again(area) ? Flow::kStay : Flow::kLeave;
  };
  terminal::run_menu(board, menu);
  // Reached however the menu ended, so the files are closed after Q, M and a dropped call alike.
  leave(area);
  return next;
}

void show_directories(FileArea& area) {
  board::Board& board = area.board;
  new_line(board);
  // Counts the lines for the pager, which is handed this variable; a negative value means the
  // caller stopped the list, and the loop and the footer both test for it.
  int16_t lines = 0;
  if (ansi(board)) {
    terminal::show_response_range(board, 17, 19, lines);
  } else {
    print_line(board, "     Section name                       # Files    New files?");
    print_line(board, "     ------------                       -------    ----------");
  }
  int16_t visible = 0;
  for (int16_t n = 1; n <= board.counters.directory_count && lines >= 0; ++n) {
    const store::DirRecord dir = store::read_directory(area, n);
    if (!can_access(board, dir)) continue;
    // Only accessible directories are numbered: if record 2 of 3 is closed to the caller, records
    // 1 and 3 are shown as 1 and 2.
    ++visible;
    // Compares with the mark held for this call, not with the one in the user record, which
    // listing files moves up. Looking at files therefore doesn't turn "Yes" into "No" during the
    // call.
    const bool fresh = board.call.file_mark < dir.newest_serial;
    std::string row;
    if (ansi(board)) {
      // The highlight compares record numbers, because area.current isn't a visible number.
      row = std::string("    ") + box::kV + (n == area.current ? colour(9) : colour(2)) + " " +
            store::ZeroPad(visible, 2) + " " + colour(0) + box::kV + " " + colour(5) +
            dir.name.trimmed();
      // The name part goes out without ending the line, so that the tab can align the columns
      // after names of different lengths. The rest goes through the pager, which counts the row
      // once.
      print_text(board, row);
      terminal::tab_to(board, 48);
      row = colour(0) + box::kV + "   " + colour(1) + store::ZeroPad(dir.file_count, 3) +
            colour(0) + "   " + box::kV + "  " + colour(6) + (fresh ? "Yes" : "No ") + colour(0) +
            "  " + box::kV + "  " +
            (board.user.security_level < dir.upload_level ? colour(4) + "No " : "Yes") + colour(0) +
            "  " + box::kV;
    } else {
      row = " " + store::ZeroPad(visible, 2) + "  " + dir.name.str() + "  " +
            store::ZeroPad(dir.file_count, 3) + "         " + (fresh ? "Yes" : "No");
    }
    terminal::paged_line(board, row, terminal::kMayAbort, false, lines);
  }
  if (ansi(board) && lines >= 0) terminal::show_response_range(board, 20, 20, lines);
  // Leaves area.dir holding the current directory's record as it is stored now, for the commands
  // that follow.
  if (area.current != 0) area.dir = store::read_directory(area, area.current);
}

}  // namespace tw::xferbase
