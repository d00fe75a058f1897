// Choosing files, the information block and the checks, and downloading one file.

#include "xferbase/download.h"
#include "board/call_time.h"
#include "board/store_access.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/users/notices.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"
#include "xferbase/batch.h"
#include "xferbase/box_chars.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/file_changes.h"
#include "xferbase/listings.h"
#include "xferbase/open_area.h"
#include "xferbase/protocols.h"

namespace tw::xferbase {

using store::FileRecord;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// What the selection does after one found file.
enum class Next : uint8_t { kNextMatch, kSameRecord, kPrompt, kQuit };

bool ansi(const board::Board& board) {
  return board.user.ansi != 0;
}

Next next_or_quit(board::Board& board) {
  return move_on(board) ? Next::kNextMatch : Next::kQuit;
}

// Worked out once in act_on for each match, so the checks, the menu's price line and the charge
// after the transfer all use the same numbers.
struct Figures {
  int32_t size = 0;
  int16_t seconds = 0;
  int16_t cost = 0;
  int16_t kbytes = 0;
};

// The first check that fails prints its message: false then.
bool checks_pass(FileArea& area, const Figures& f, bool download) {
  board::Board& board = area.board;
  const bool limited = !store::has_no_limits(board.user);
  // Exactly enough time passes. In a local call the seconds are 0, so this stops a caller only
  // when the time left is already negative. Viewing passes download as false and skips both this
  // check and the one on points.
  if (download && limited && board::TimeLeft(board) < f.seconds) {
    print_line(board, colour(1) + "Sorry, you do not have the time needed to download that file." +
                          colour(0));
    return false;
  }
  if (download && limited && board.user.file_points < f.cost) {
    print_line(board, colour(1) + "Sorry, this file will cost you" + store::signed_form(f.cost) +
                          " filepoints." + colour(0));
    print_line(board,
               "    You only have" + store::signed_form(board.user.file_points) + " points.");
    return false;
  }
  // Unlike time and points, the security level is checked for viewing too, and for callers who
  // have no limits.
  if (board.user.security_level < area.file.required_level) {
    print_line(board, colour(4) + "Sorry, that file has been security restricted.." + colour(0));
    return false;
  }
  // A size of 0 is the catalog's answer for a file that is not on disk; an empty file that is
  // there counts as at least 1 and gets through.
  if (f.size == 0) {
    print_line(board, colour(5) + "That file does not exist anymore..!" + colour(0));
    return false;
  }
  return true;
}

// True once the file went and was counted.
bool download_now(FileArea& area, int16_t record, const Figures& f) {
  // Runs the protocol first and changes the counters only after a completed transfer. A transfer
  // that never ran leaves without a log entry, one that broke off is logged, and neither costs the
  // caller anything. Returning false keeps the caller in the download menu for the same file.
  board::Board& board = area.board;
  const std::string name = area.file.file_name.trimmed();
  const TransferOutcome sent =
      choose_download_protocol(board, store::file_path(area.dir, area.file));
  if (!sent.ran()) {
    new_line(board);
    print_line(board, colour(4) + "Transfer aborted." + colour(0));
    return false;
  }
  board::WaitSeconds(board.pc, 1);
  if (!sent.completed()) {
    terminal::boxed_title(board, "The transfer was somehow aborted!", 4, 0,
                          terminal::BoxStyle::kWhole);
    board.activity.append("\r" + colour(4) + "D/L transfer abort on file: " + name + colour(0));
    return false;
  }
  store::UserRecord& user = board.user;
  store::count_up(user.download_kbytes, f.kbytes);
  store::count_up(user.downloads);
  // The floor matters for callers without limits, whose points were not checked beforehand: 5
  // points and a cost of 8 leave 0, not -3.
  user.file_points = std::max<int32_t>(0, user.file_points - f.cost);
  board.activity.append("\r" + colour(1) + "Download: " + name + colour(0));
  if (f.cost != 0) {
    terminal::boxed_title(board, "Download has been completed!!", 1, 0,
                          terminal::BoxStyle::kTopAndMiddle);
    terminal::boxed_title(board,
                          "You have  " + store::ZeroPad(user.file_points, 5) + "  file points.", 1,
                          0, terminal::BoxStyle::kMiddleAndBottom);
  } else {
    terminal::boxed_title(board, "Download has been completed!", 1, 0, terminal::BoxStyle::kWhole);
  }
  // The record as it stands now, so a change made meanwhile is kept.
  FileRecord stored = store::read_file_record(area, record);
  // The list may have changed during the transfer, so this record number can hold another file by
  // now. The count is raised only while the name still matches; otherwise area.file stays as it
  // was, and the uploader is still credited from it below.
  if (stored.file_name == area.file.file_name) {
    store::count_up(stored.download_count);
    store::write_file_record(area, record, stored);
    area.file = stored;
  }
  credit_uploader(area, area.file, f.cost);
  return true;
}

// A command that leaves the menu for `to`.
auto leave_for(Next& next, Next to) {
  // The returned command keeps a reference to next but its own copy of the target, so next must
  // outlive the menu. Both menus below declare it as a local before the menu and run the menu
  // before returning.
  return [&next, to] {
    next = to;
    return terminal::Flow::kLeave;
  };
}

// Leaves the menu for `to` when `done` says the command got there, and asks again otherwise.
terminal::Flow leave_if(Next& next, bool done, Next to) {
  if (!done) return terminal::Flow::kStay;
  next = to;
  return terminal::Flow::kLeave;
}

// The abort code (the sysop's F1, a ';' at the prompt, a call that is ending) quits; any other
// answer asks again.
terminal::Flow quit_on_abort(board::Board&, std::string_view answer) {
  return terminal::is_abort(answer) ? terminal::Flow::kLeave : terminal::Flow::kStay;
}

Next download_menu(FileArea& area, int16_t record, const Figures& f) {
  // This value stands when the menu ends without a command having set it, as when quit_on_abort
  // leaves: the whole selection then quits.
  Next next = Next::kQuit;
  terminal::Menu menu{
      .prompt =
          [&f](board::Board& b) {
            new_line(b);
            if (f.cost != 0) {
              print_line(b, colour(1) + "This file will cost" + store::signed_form(f.cost) +
                                " file points." + colour(0));
            }
            print_text(
                b, colour(7) + " A B D P V Q " + colour(9) + " ? " + colour(0) + "  Download: ");
          },
      .key_mode = terminal::KeyMode::kHotLine,
      .time_check = false,
      .log_answers = false,
  };
  // B, V and ? set no result and the menu asks again afterwards. A and D leave for the next match
  // only when they report success, so a failed download or a file not added to the batch keeps the
  // caller on this file.
  menu.commands = {
      {.keys = "?",
       .run =
           [](board::Board& b) {
             if (ansi(b)) {
               terminal::show_response_range(b, 67, 76);
             } else {
               terminal::show_response_range(b, 77, 84);
             }
           }},
      {.keys = "N\r", .run = leave_for(next, Next::kNextMatch)},
      {.keys = "Q", .run = leave_for(next, Next::kQuit)},
      {.keys = "P", .run = leave_for(next, Next::kPrompt)},
      {.keys = "B", .run = [&area] { batch_download(area); }},
      {.keys = "A",
       .run = [&] { return leave_if(next, add_to_batch(area, record, f.size), Next::kNextMatch); }},
      {.keys = "V",
       .run = [&area](board::Board& b) { view_archive(b, store::file_path(area.dir, area.file)); }},
      {.keys = "D",
       .run = [&] { return leave_if(next, download_now(area, record, f), Next::kNextMatch); }},
  };
  menu.otherwise = quit_on_abort;
  terminal::run_menu(area.board, menu);
  return next;
}

// The menu for viewing offers no download or batch, which is why act_on could skip the checks of
// time and points before coming here.
Next view_menu(FileArea& area) {
  Next next = Next::kQuit;
  terminal::Menu menu{
      .prompt =
          [](board::Board& b) {
            new_line(b);
            print_text(b, colour(3) + "(V)iew archive, (N)ext, (Q)uit:" + colour(0) + " ");
          },
      .key_mode = terminal::KeyMode::kHotLine,
      .time_check = false,
      .log_answers = false,
  };
  menu.commands = {
      {.keys = "Q", .run = leave_for(next, Next::kQuit)},
      {.keys = "V",
       .run =
           [&](board::Board& b) {
             view_archive(b, store::file_path(area.dir, area.file));
             // Once the archive has been shown, the caller is asked whether to move on, and the
             // menu ends either way instead of prompting again for the same file.
             next = next_or_quit(b);
             return terminal::Flow::kLeave;
           }},
      {.keys = "N\r", .run = leave_for(next, Next::kNextMatch)},
      {.keys = "P", .run = leave_for(next, Next::kPrompt)},
  };
  menu.otherwise = quit_on_abort;
  terminal::run_menu(area.board, menu);
  return next;
}

// Handles one match, which search has already loaded into area.file with its directory in
// area.dir. The figures come first because the information block, the checks and the menus depend
// on them; the result tells search where to go next.
Next act_on(FileArea& area, SelectMode mode, int16_t record, DiskCatalog& catalog) {
  board::Board& board = area.board;
  Figures f;
  f.size = catalog.size_of(area.dir, area.file);
  f.seconds = transfer_seconds(board, f.size);
  f.cost = store::point_cost(area.file, area.dir, f.size);
  f.kbytes = size_kbytes(f.size);
  show_file_info(area, record, f.size);
  switch (mode) {
    case SelectMode::kChange:
      switch (change_menu(area, record, f.size)) {
        case AfterChange::kNext:
          return Next::kNextMatch;
        case AfterChange::kSameRecord:
          // The file has just been deleted or moved, but the catalog still remembers its name and
          // size. Without this, another record naming the same file in this location would be
          // shown as if it were still on disk.
          catalog.forget(area.dir.location.trimmed());
          return Next::kSameRecord;
        case AfterChange::kQuit:
          return Next::kQuit;
      }
      return Next::kQuit;
    case SelectMode::kView:
      if (!checks_pass(area, f, false)) return next_or_quit(board);
      return view_menu(area);
    case SelectMode::kDownload:
      if (!checks_pass(area, f, true)) return next_or_quit(board);
      return download_menu(area, record, f);
  }
  return Next::kQuit;
}

// The next accessible directory after `after` (absolute), or 0.
int16_t next_accessible(FileArea& area, int16_t after) {
  // Starting at after + 1 lets 0 mean "from the first directory". With 5 directories, after = 2
  // and directory 3 closed to the caller, the result is 4; after = 5 gives 0, which ends the
  // system-wide search.
  for (int16_t n = static_cast<int16_t>(after + 1); n <= area.board.counters.directory_count; ++n) {
    if (can_access(area.board, store::read_directory(area, n))) return n;
  }
  return 0;
}

// One search for a pattern; true when the caller asked for the prompt again.
bool search(FileArea& area, SelectMode mode, std::string pattern) {
  // Looks through the open directory first and goes on to the others only if nothing matched there
  // and the caller agrees. Each match is handed to act_on, whose answer decides whether the loop
  // continues, repeats a record number or stops. While the search runs across the system, area
  // follows the directory being searched.
  board::Board& board = area.board;
  const int16_t start = area.current;
  // One catalog serves the whole search, so several matches in a location share a single directory
  // search.
  DiskCatalog catalog(board.pc.dos());
  int16_t record = 1;
  bool system_wide = false;
  bool found_any = false;
  int16_t reached = 0;
  bool prompt_again = false;
  while (!board.call.ending()) {
    const int16_t k = store::find_file(area, pattern, record, true);
    if (k != 0) {
      // Completes the "Please wait .. " line, and only for the first match of a system-wide
      // search.
      if (system_wide && !found_any) print_line(board, "Found!");
      found_any = true;
      area.file = store::read_file_record(area, k);
      // The next pass resumes behind this match. If it is record 5, the search goes on from 6,
      // unless act_on asks for the same number again.
      record = static_cast<int16_t>(k + 1);
      const Next next = act_on(area, mode, k, catalog);
      if (next == Next::kQuit) break;
      if (next == Next::kPrompt) {
        prompt_again = true;
        break;
      }
      // After a delete or a move, number k may hold the file that followed, so it must be looked
      // at again. Going on from k + 1 would skip that file.
      if (next == Next::kSameRecord) record = k;
      continue;
    }
    // Reached when the open directory has no further match. If it had one, found_any is set, the
    // question is not asked and the search ends just below.
    if (!found_any && !system_wide) {
      print_line(board, colour(1) + "That file was not found on this directory.." + colour(0));
      // Declining returns false, which also ends select_files instead of asking for another name.
      if (!terminal::ask_yes_no(board, "Search entire system??", terminal::Answer::kNo))
        return false;
      new_line(board);
      print_text(board, "Please wait .. ");
      system_wide = true;
    }
    if (!system_wide) break;
    // reached starts at 0, so the system-wide pass begins with the first directory the caller may
    // access, wherever the caller was before.
    reached = next_accessible(area, reached);
    if (reached == 0) break;
    open_file_list(area, reached);
    // Record numbers belong to one directory, so the count starts over with each list that is
    // opened.
    record = 1;
  }
  if (system_wide && !found_any) {
    print_line(board, "Failed!");
    terminal::boxed_title(board, "No matching files were found anywhere!", 4, 0,
                          terminal::BoxStyle::kWhole);
  }
  // Puts the caller back in the directory where the search began, also when it ended by quitting
  // or by a request for the prompt. A start of 0 means there is no list to go back to.
  if (system_wide && area.current != start && start != 0) open_file_list(area, start);
  return prompt_again;
}

}  // namespace

// Other keys repeat the question. The abort code and a call that is ending count as Quit, so loops
// built on this cannot hold on to a call that is over.
bool move_on(board::Board& board) {
  for (;;) {
    if (board.call.ending()) return false;
    new_line(board);
    print_text(board, colour(3) + "Press " + colour(7) + "[return]" + colour(3) + " to move on, " +
                          colour(7) + "[Q]" + colour(3) + "=Quit:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (terminal::is_abort(key) || key == "Q") return false;
    if (key == "\r" || key == " ") return true;
  }
}

// Asks for a name or number again and again, but another round comes only when the caller chose P
// in a menu. A search that ran through its matches, or was quit, returns false and ends the
// selection.
void select_files(FileArea& area, SelectMode mode) {
  board::Board& board = area.board;
  for (;;) {
    if (board.call.ending()) return;
    new_line(board);
    print_line(board, "Enter " + colour(4) + "complete or partial name" + colour(0) + " or " +
                          colour(4) + "number" + colour(0) + " of the file(s).");
    const bool batch = !board.file_section.batch.empty();
    if (batch) print_line(board, "  (Or type \"BATCH\" to launch batch download.)");
    const std::string typed = terminal::field_input(board, {.max_length = 12});
    if (terminal::is_abort(typed)) return;
    // Lower case comes first because the tests for "batch" and "q" below are written in lower
    // case.
    const std::string answer = clean_wildcards(store::lcase(typed));
    // Any answer containing "batch" starts the batch download, but only while the batch list has
    // entries. With an empty list the word is searched for like any other name.
    if (batch && answer.find("batch") != std::string::npos) {
      batch_download(area);
      return;
    }
    if (answer.empty() || answer == "q") return;
    if (!search(area, mode, answer)) return;
  }
}

// Shows the same facts in two layouts: a box with two columns for ANSI callers, and one fact per
// line for the others. It reads area.file and area.dir's list position as they stand, so the
// record must be loaded first; changes made in the change menu show up here before they are saved.
void show_file_info(FileArea& area, int16_t record, int32_t size) {
  board::Board& board = area.board;
  const FileRecord& file = area.file;
  const int16_t seconds = transfer_seconds(board, size);
  const std::string name = file.file_name.trimmed();
  if (ansi(board)) {
    new_line(board);
    // Two spaces, a corner, 73 bars and a corner come to 77 characters, which is why the first row
    // tabs to 77 for its right-hand edge. A change to the width has to be made in both places.
    print_line(board, std::string("  ") + box::kTL + box::horizontal(73) + box::kTR);
    print_text(board, std::string("  ") + box::kV + " " + colour(8) + " File Name/#: " + colour(4) +
                          "  " + name + " (#" + std::to_string(record) + ")");
    terminal::tab_to(board, 47);
    print_text(board, colour(8) + " File length: " + colour(4) + "  " + std::to_string(size));
    terminal::tab_to(board, 77);
    print_line(board, colour(0) + box::kV);
    // The uploader is cut to 21 characters because the right column starts at 47: the edge, the
    // label and the gaps take 20, so the longest text ends at 41.
    print_text(board, std::string("  ") + box::kV + " " + colour(8) + " Uploaded by: " + colour(4) +
                          "  " + store::rtrim(file.uploader.view().substr(0, 21)));
    terminal::tab_to(board, 47);
    print_line(board, colour(8) + " Upload date: " + colour(4) + "  " + file.upload_date.str() +
                          "  " + colour(0) + box::kV);
    print_text(board, std::string("  ") + box::kV + " " + colour(8) + "  Downloaded: " + colour(4) +
                          "  " + std::to_string(file.download_count) + " times");
    terminal::tab_to(board, 47);
    print_line(board, colour(8) + " Trans. time: " + colour(4) + "  " +
                          store::FormatDuration(seconds, store::DurationForm::kClock) + "      " +
                          colour(0) + box::kV);
    print_line(board, std::string("  ") + box::kBL + box::horizontal(73) + box::kBR);
    terminal::centred_line(board, file.description.trimmed(), 5);
    return;
  }
  new_line(board);
  print_line(board,
             colour(8) + " File #/Name: " + colour(4) + "  " + std::to_string(record) + "/" + name);
  print_line(board, colour(8) + " Short descr: " + colour(4) + "  " + file.description.trimmed());
  print_line(board,
             colour(8) + " File Length: " + colour(4) + " " + store::signed_form(size) + " bytes");
  print_line(board, colour(8) + " Uploaded By: " + colour(4) + "  " + file.uploader.trimmed());
  print_line(board, colour(8) + " Upload Date: " + colour(4) + "  " + file.upload_date.trimmed());
  print_line(board, colour(8) + "  Downloaded: " + colour(4) + " " +
                        store::signed_form(file.download_count) + " times.");
  print_line(board, colour(8) + "   Xfer time: " + colour(4) + "  " +
                        store::FormatDuration(seconds, store::DurationForm::kWords) + colour(0));
}

// "Jane  (#42)" has the marker at 4; the four characters after it are "42)", and reading stops at
// the bracket, giving 42. Taking at most four characters keeps the result within 9999, which fits
// the return type. Text without the marker, or with no digit right after it, gives 0.
int16_t uploader_account(const FileRecord& file) {
  const std::string text = file.uploader.trimmed();
  const size_t at = text.find("  (#");
  if (at == std::string::npos) return 0;
  const std::string digits = text.substr(at + 4, 4);
  int32_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return static_cast<int16_t>(n);
}

// Cuts at the same first marker that uploader_account uses, so name and number come from the same
// place: "Jane  (#42)" gives "Jane". Without a marker the whole text is the name.
std::string uploader_name(const FileRecord& file) {
  const std::string text = file.uploader.trimmed();
  const size_t at = text.find("  (#");
  return at == std::string::npos ? text : text.substr(0, at);
}

void credit_uploader(FileArea& area, const FileRecord& file, int16_t cost) {
  board::Board& board = area.board;
  const int16_t account = uploader_account(file);
  // A caller who downloads a file of their own gets neither notice nor points.
  if (!board::is_account(board, account) || account == board.call.account_number) return;
  // The account must still be the uploader's: its name equal to the name in the record, not
  // merely a part of it.
  const std::string name = board::user_name(board, account);
  // Capitals are ignored in the comparison. An account whose name reads as empty is turned away
  // first, since it would otherwise match a record with an empty uploader name.
  if (name.empty() || store::ucase(name) != store::ucase(uploader_name(file))) return;
  (void)board::add_notice(board, account, "downloaded " + file.file_name.str() + " on");
  // The share is rounded down: a factor of 0.5 and a cost of 5 give 2, while a cost of 1 gives 0
  // and stops below. The notice has gone out by then, so uploaders hear of free downloads too.
  const auto credit =
      static_cast<int32_t>(std::floor(board.counters.uploader_credit_factor * float(cost)));
  if (credit <= 0) return;
  // The uploader's record is read into board.work, apart from the caller's own record in
  // board.user. Whatever board.work held before is overwritten.
  board::read_user(board, account, board.work);
  // The credit is granted whole or not at all, so the 16-bit field cannot overflow: 32760 points
  // take a credit of 6, but a credit of 7 would reach 32767 and is dropped.
  if (board.work.granted_points + credit < 32767) {
    board.work.granted_points = static_cast<int16_t>(board.work.granted_points + credit);
    board::write_user(board, account, board.work);
  }
}

}  // namespace tw::xferbase
