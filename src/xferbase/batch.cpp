// The batch download list, its menu, the transfer and the settling of each entry.

#include "xferbase/batch.h"
#include "board/call_time.h"

#include <algorithm>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "xferbase/box_chars.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/download.h"
#include "xferbase/open_area.h"
#include "xferbase/protocols.h"
#include "xferbase/transfer_log.h"

namespace tw::xferbase {

using board::BatchEntry;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The reference is to the board's own list, so a clear, erase or assignment made through it is
// what every later call sees.
std::vector<BatchEntry>& entries(board::Board& board) {
  return board.file_section.batch;
}

int32_t total_seconds(const board::Board& board) {
  int32_t total = 0;
  for (const BatchEntry& e : board.file_section.batch)
    total += e.seconds;
  // The cap is applied after the adding: two entries of 20000 seconds count as 32767 (9 hours, 6
  // minutes, 7 seconds), not 40000.
  return std::min<int32_t>(total, 32767);
}

int32_t total_cost(const board::Board& board) {
  int32_t total = 0;
  for (const BatchEntry& e : board.file_section.batch)
    total += e.cost;
  return total;
}

std::string in_words(int32_t seconds) {
  return store::FormatDuration(seconds, store::DurationForm::kWords);
}

void show_list(board::Board& board) {
  const bool ansi = board.user.ansi != 0;
  // Shared by every paged line of the list through the lambda below. Once it is negative the
  // remaining entries and the bottom border are skipped, but the two totals are still printed.
  int16_t lines = 0;
  const auto line = [&](std::string_view text) {
    terminal::paged_line(board, text, terminal::kMayAbort, false, lines);
  };
  if (ansi) {
    for (const char* text : {"\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
                             "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
                             "\xB3 No \xB3 D/L Time \xB3 FileName.Ext \xB3",
                             "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
                             "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4"}) {
      terminal::tab_to(board, 24);
      line(text);
    }
  } else {
    line("Numb   Filename.xxx   D/L Time");
    line("----   ------------   --------");
  }
  const auto& list = entries(board);
  for (size_t i = 0; i < list.size() && lines >= 0; ++i) {
    // Shown numbers start at 1, so index 0 prints as 01; the (K)ill prompt and remove_batch_entry
    // count the same way.
    const std::string number = store::ZeroPad(static_cast<int64_t>(i + 1), 2);
    const std::string time = store::FormatDuration(list[i].seconds, store::DurationForm::kClock);
    if (ansi) {
      terminal::tab_to(board, 24);
      line(std::string(box::kV) + colour(1) + " " + number + " " + colour(0) + box::kV + colour(6) +
           " " + time + " " + colour(0) + box::kV + colour(5) + " " + list[i].name() + " " +
           colour(0) + box::kV);
    } else {
      print_text(board, "[" + number + "]   " + list[i].name());
      terminal::tab_to(board, 23);
      line(time);
    }
  }
  if (ansi && lines >= 0) {
    terminal::tab_to(board, 24);
    print_line(board,
               "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4"
               "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  }
  const int32_t total = total_seconds(board);
  const int32_t left = board::TimeLeft(board);
  if (ansi) {
    terminal::centred_line(board, " Total download time: " + in_words(total) + " ", 8);
    terminal::centred_line(board, " Time allowed online: " + in_words(left) + " ", 9);
  } else {
    new_line(board);
    print_line(board, "Total time to download all files: " + in_words(total));
    print_line(board, "Amount of time left online today: " + in_words(left));
  }
}

// Charges one entry to the caller and counts the download on its file.
void charge(FileArea& area, const BatchEntry& entry, bool& charged_cost) {
  board::Board& board = area.board;
  store::UserRecord& user = board.user;
  store::count_up(user.download_kbytes, entry.kbytes);
  store::count_up(user.downloads);
  // The points stop at zero instead of going negative: 20 points less a cost of 25 leaves 0.
  user.file_points = std::max<int32_t>(0, user.file_points - entry.cost);
  // The flag is raised here but not lowered, so one entry with a cost is enough to mark the whole
  // batch.
  if (entry.cost != 0) charged_cost = true;
  // The caller has been charged by now. These checks only guard the file's own count and the
  // uploader's credit, as the directory or record may have gone since the entry was made.
  if (entry.directory < 1 || entry.directory > board.counters.directory_count) return;
  // This moves the area to the entry's directory, and nothing here moves it back; batch_download
  // reopens the caller's own directory when it ends.
  open_file_list(area, entry.directory);
  if (entry.record < 1 || entry.record > area.dir.file_count) return;
  store::FileRecord file = store::read_file_record(area, entry.record);
  // Only the file the entry was made for: its path still ends in the record's name.
  if (entry.name() != file.file_name.str()) return;
  store::count_up(file.download_count);
  store::write_file_record(area, entry.record, file);
  credit_uploader(area, file, entry.cost);
}

// What one transfer gathers for its ending. The settling functions add to the activity text and
// raise charged_cost; auto_logoff starts as the caller's answer and is withdrawn when an entry
// aborts or the transfer fails. transfer reads all three once the entries are settled.
struct Settlement {
  std::string activity;
  bool charged_cost = false;
  bool auto_logoff = false;
};

// Settles without a log to go by: every entry still in the list counts as sent and is charged, and
// then the list is emptied. The clearing has to come last, as the loop reads the entries in place.
void settle_blind(FileArea& area, Settlement& s) {
  board::Board& board = area.board;
  s.activity = "\r" + colour(4) + "BLIND batch download!:";
  for (const BatchEntry& entry : entries(board)) {
    s.activity += "\r" + colour(5) + "[" + store::rtrim(entry.name()) + "]" + colour(0);
    charge(area, entry, s.charged_cost);
  }
  entries(board).clear();
  new_line(board);
  terminal::centred_line(board, " The batch transfer is complete. ", 8);
}

// Settles by what the log says of each entry. Log lines and list entries are paired by position,
// so the list must keep the order it had when the list file was written. Sent entries are charged
// and dropped; aborted ones are kept uncharged for another try.
void settle_with_log(FileArea& area, const std::string& log_bytes, Settlement& s) {
  board::Board& board = area.board;
  s.activity = "\r" + colour(9) + "_Batch download:_" + colour(0);
  terminal::boxed_title(board, " Batch Transfer Results: ", 7, 6,
                        terminal::BoxStyle::kTopAndMiddle);
  auto& list = entries(board);
  const TransferLog log = read_transfer_log(log_bytes, list.size());
  // Entries to keep are collected apart, because entry refers into list and the list must not
  // change while the loop runs.
  std::vector<BatchEntry> remaining;
  size_t i = 0;
  for (; i < log.files.size(); ++i) {
    const BatchEntry& entry = list[i];
    const LoggedFile& line = log.files[i];
    if (line.sent) {
      terminal::boxed_title(board,
                            " " + entry.name() + " - " + store::ZeroPad(line.cps, 4) + " cps ", 7,
                            6, terminal::BoxStyle::kMiddle);
      s.activity += "\r" + colour(5) + entry.name() + " -" + store::signed_form(line.cps) +
                    " cps." + colour(0);
      charge(area, entry, s.charged_cost);
    } else {
      terminal::boxed_title(board, " " + entry.name() + " - Aborted! ", 7, 6,
                            terminal::BoxStyle::kMiddle);
      s.activity +=
          "\r" + colour(8) + "_Aborted file_ -> " + store::rtrim(entry.name()) + colour(0);
      // One aborted file cancels the automatic logoff, so the caller is back at the menu with the
      // entries that remain.
      s.auto_logoff = false;
      remaining.push_back(entry);
    }
  }
  // Entries no line spoke of stay in the list (an empty log settles none).
  for (; i < list.size(); ++i)
    remaining.push_back(list[i]);
  // This must come before the unusable case: settle_blind charges whatever the board's list holds,
  // and entries already charged above would otherwise be charged again.
  list = std::move(remaining);
  if (log.unusable) {
    board.activity.append("\r" + colour(9) + "_BAD_ DSZ Version! [maybe 6/10/91]" + colour(0));
    // A separate settlement, because settle_blind overwrites the activity text; its text is then
    // added to what was gathered here, and a cost charged on either side counts.
    Settlement blind;
    settle_blind(area, blind);
    s.activity += blind.activity;
    s.charged_cost = s.charged_cost || blind.charged_cost;
    terminal::boxed_title(board, " (All files transfered!) ", 7, 6,
                          terminal::BoxStyle::kMiddleAndBottom);
    return;
  }
  if (!list.empty()) {
    terminal::boxed_title(
        board,
        " " + store::ZeroPad(static_cast<int64_t>(list.size()), 2) + " files still remain!! ", 7, 6,
        terminal::BoxStyle::kMiddleAndBottom);
  } else {
    terminal::boxed_title(board, " (All files transfered!) ", 7, 6,
                          terminal::BoxStyle::kMiddleAndBottom);
  }
}

std::string read_whole(board::Board& board, const std::string& path) {
  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kBinary);
  // At most the first 1048576 bytes (1 << 20) are read, however long the file is.
  return file.read_at(0, static_cast<size_t>(std::min<int64_t>(file.length(), 1 << 20)));
}

// The transfer and the settling of the entries.
void transfer(FileArea& area) {
  board::Board& board = area.board;
  platform::DosFileSystem& dos = board.pc.dos();
  const bool limited = !store::has_no_limits(board.user);
  // The time is tested again although add_to_batch did so, since the clock has run on in the
  // meantime. Equal is enough: 600 seconds left will do for a list of 600.
  if (limited && board::TimeLeft(board) < total_seconds(board)) {
    terminal::boxed_title(board, "You do not have enough time to  batch download all of", 4, 0,
                          terminal::BoxStyle::kWhole);
    terminal::boxed_title(board, "those files.  Remove some of the files from the list.", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  if (!board.call.remote()) {
    new_line(board);
    print_line(board, colour(4) + "Test mode, no transfer possible!" + colour(0));
    return;
  }
  const std::string list_file = board.system_directory + "FILES.LST";
  const std::string log_file = board.system_directory + "DSZ.LOG";
  std::string lines;
  for (const BatchEntry& entry : entries(board))
    lines += entry.path + "\r\n";
  // One full path to a line, in list order; settle_with_log relies on that order to match the log
  // to the entries.
  dos.write_file_atomically(list_file, lines);
  Settlement s;
  s.auto_logoff = terminal::ask_yes_no(board, "Log off automatically after batch download?",
                                       terminal::Answer::kNo);
  // An earlier log has to go first, or its lines would be taken for the results of this transfer.
  dos.delete_if_present(log_file);
  const TransferOutcome sent = choose_download_protocol(board, "@");
  dos.delete_if_present(list_file);
  // Nothing was started, so this leaves before any charge; the list stays as it was and the logoff
  // answer is dropped with s.
  if (!sent.ran()) {
    new_line(board);
    print_line(board, "Transfer aborted!  Batch download list preserved.");
    return;
  }
  board::WaitSeconds(board.pc, 2);
  // An empty log is a log too: the directory search reports its size as 1.
  if (dos.file_size(log_file) > 0) {
    settle_with_log(area, read_whole(board, log_file), s);
    dos.delete_if_present(log_file);
  } else if (!sent.completed()) {
    // No log and a failed transfer: nothing can be taken as sent.
    s.activity = "\r" + colour(4) + "Batch transfer failed: nothing sent, list kept." + colour(0);
    s.auto_logoff = false;
    terminal::boxed_title(board, "The transfer was somehow aborted!", 4, 0,
                          terminal::BoxStyle::kWhole);
  } else {
    settle_blind(area, s);
  }
  board.activity.append(s.activity + colour(0));
  // Comes after the activity is written, so the record of the batch precedes the logoff. The new
  // point balance is shown only to a caller who stays on and was charged a cost.
  if (s.auto_logoff) {
    board.activity.append("\r" + colour(5) + "Auto-logoff after batch download.." + colour(0));
    board.call.end_call(board::CallEnd::kAutoLogoff);
  } else if (s.charged_cost) {
    terminal::centred_line(
        board, " You now have" + store::signed_form(board.user.file_points) + " file points. ", 8);
  }
}

}  // namespace

// Needs area.file and area.dir to hold the chosen file and its directory already, since only the
// record number is passed in. The list changes only after every test has passed, so false means it
// is untouched.
bool add_to_batch(FileArea& area, int16_t record, int32_t size) {
  board::Board& board = area.board;
  auto& list = entries(board);
  const std::string field = area.file.file_name.str();
  // Time, size and cost are worked out once and kept in the entry. charge uses these figures, so a
  // later change to the file's record does not alter what the caller pays.
  BatchEntry entry;
  entry.path = area.dir.location.trimmed() + field;
  entry.seconds = transfer_seconds(board, size);
  entry.kbytes = size_kbytes(size);
  entry.cost = store::point_cost(area.file, area.dir, size);
  entry.directory = area.current;
  entry.record = record;
  const bool limited = !store::has_no_limits(board.user);
  for (const BatchEntry& e : list) {
    if (e.path.find(field) != std::string::npos) {
      new_line(board);
      print_line(board, colour(4) + "This file is already in the batch-list." + colour(0));
      return false;
    }
  }
  // With 600 seconds listed and 850 left, a file of 300 is refused (900 > 850); with 900 left it
  // would just fit.
  if (limited && total_seconds(board) + entry.seconds > board::TimeLeft(board)) {
    new_line(board);
    print_line(board, colour(1) + "You do not have the time to download this file." + colour(0));
    return false;
  }
  // Points are not taken until the transfer is settled, so the costs already listed must be
  // counted too: 30 listed plus 25 is refused to a caller with 50 points.
  if (limited && total_cost(board) + entry.cost > board.user.file_points) {
    new_line(board);
    print_line(board,
               colour(1) + "You do not have enough filepoints to add this file." + colour(0));
    return false;
  }
  // Unlike the time and point tests, this limit also holds for callers without limits.
  if (list.size() >= board::FileSectionState::kBatchLimit) {
    terminal::boxed_title(board, "You have too many files in the batch-list!", 4, 0,
                          terminal::BoxStyle::kWhole);
    return false;
  }
  list.push_back(entry);
  terminal::boxed_title(board, "That file has been added to the batch-list!", 1, 0,
                        terminal::BoxStyle::kWhole);
  return true;
}

void clear_batch(board::Board& board) {
  entries(board).clear();
}

// n counts from 1, as the list shows it; 0 or a number past the end changes nothing. Later entries
// move up, so their numbers drop by one.
void remove_batch_entry(board::Board& board, size_t n) {
  auto& list = entries(board);
  if (n >= 1 && n <= list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(n - 1));
}

// Goes by the directory number stored when the entry was added. Entries of other directories keep
// their order and their stored numbers.
void drop_batch_directory(board::Board& board, int16_t directory) {
  auto& list = entries(board);
  std::erase_if(list, [&](const BatchEntry& e) { return e.directory == directory; });
}

void batch_download(FileArea& area) {
  board::Board& board = area.board;
  if (entries(board).empty()) {
    terminal::boxed_title(board, "The batch download list is empty!", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  // Remembered because charging an entry opens the file list of that entry's directory.
  const int16_t start = area.current;
  show_list(board);
  // The loop also ends by itself once a transfer or a removal has emptied the list.
  while (!board.call.ending() && !entries(board).empty()) {
    new_line(board);
    print_text(board, colour(3) +
                          "(D)ownload, (C)lear, (K)ill entry, (Q)uit, (?)/List:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (terminal::is_abort(key) || key == "Q") break;
    if (key == "C") {
      if (terminal::ask_yes_no(board, "Clear batch list?  Are you sure?", terminal::Answer::kNo)) {
        clear_batch(board);
        break;
      }
    } else if (key == "K") {
      new_line(board);
      print_text(board, colour(5) + "Enter file number to remove: [1/" +
                            std::to_string(entries(board).size()) + "], [Q=None]:" + colour(0) +
                            " ");
      const std::string answer = terminal::get_key(board, terminal::KeyMode::kNumbered);
      new_line(board);
      // The first character must be 1 to 9, which turns away an empty answer, Q and 0, so n - 1
      // below cannot fall under zero.
      if (!answer.empty() && answer[0] >= '1' && answer[0] <= '9') {
        const size_t n = static_cast<size_t>(std::stoi(answer));
        // The range test stands first because the question itself reads entry n - 1.
        if (n <= entries(board).size() &&
            terminal::ask_yes_no(board,
                                 "Remove " + store::rtrim(entries(board)[n - 1].name()) + "?",
                                 terminal::Answer::kNo)) {
          remove_batch_entry(board, n);
          print_line(board, colour(1) + "It's gone!" + colour(0));
        }
      }
    } else if (key == "?") {
      show_list(board);
    } else if (key == "D") {
      transfer(area);
      if (board.call.ending()) break;
    }
  }
  // Returns to the directory the caller came from, on every way out of the loop, unless none was
  // current (0) or its number is now above the directory count.
  if (start != 0 && board.counters.directory_count >= start) open_file_list(area, start);
}

}  // namespace tw::xferbase
