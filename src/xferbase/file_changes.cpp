// The change menu of a found file, and the caller's file statistics.

#include "xferbase/file_changes.h"

#include <string_view>

#include "board/batch_file_set.h"
#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"
#include "xferbase/batch.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/download.h"
#include "xferbase/file_section.h"
#include "xferbase/open_area.h"
#include "xferbase/protocols.h"
#include "xferbase/upload.h"

namespace tw::xferbase {

using store::DirRecord;
using store::FileRecord;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

bool is_sysop(const board::Board& board) {
  return store::is_sysop(board.user);
}

// An 'R' among the restrictions takes the right to delete away from an uploader, even for their
// own files. The sysop is not bound by it.
bool may_delete(const board::Board& board) {
  return is_sysop(board) || board.user.restrictions.trimmed().find('R') == std::string::npos;
}

// Goes with value_of, which returns 0 both for a typed 0 and for an answer without a number. This
// tells the two apart, so that pressing return can mean "no change".
bool has_zero(std::string_view text) {
  return text.find('0') != std::string_view::npos;
}

// Reads the digits at the start and stops at the first other character: "12A" gives 12, "A" and an
// empty answer give 0.
int value_of(std::string_view text) {
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A file renamed or moved from the line never becomes a batch file the board runs (unless the
// host settings allow remote batch editing): its bytes are the caller's.
void refuse_batch_file(board::Board& board) {
  terminal::boxed_title(board, "That is a batch file the board runs: no remote call may write it.",
                        4, 0, terminal::BoxStyle::kWhole);
}

// Renames the file on disk and then its record. Every check comes before the confirmation, and a
// name that is already taken returns without a message, back to the change menu.
void new_name(FileArea& area, int16_t record, int32_t size) {
  board::Board& board = area.board;
  const std::string name = ask_new_file_name(area);
  if (name.empty()) return;
  const std::string location = area.dir.location.trimmed();
  DiskCatalog catalog(board.pc.dos());
  // A size other than 0 means that a file of that name lies in the location, so the rename would
  // collide with it.
  if (catalog.size_of(location, name) != 0) return;
  // The new name must also be free in the forwarding directory, when there is one; 0 stands for
  // none.
  const int16_t forward = store::forwarding_directory(area);
  if (forward != 0 &&
      catalog.size_of(store::read_directory(area, forward).location.trimmed(), name) != 0) {
    return;
  }
  if (board::batch_file_kept_from_call(board, location + name)) {
    refuse_batch_file(board);
    return;
  }
  if (!terminal::ask_yes_no(board, "Is this OK?", terminal::Answer::kYes)) return;
  // The old path has to be taken now, because file_path builds it from the name in area.file,
  // which is replaced below.
  const std::string old_path = store::file_path(area.dir, area.file);
  // When the file is missing from disk, or its old name gives no usable path, only the record gets
  // the new name.
  if (size != 0 && !old_path.empty()) board.pc.dos().rename(old_path, location + name);
  drop_batch_directory(board, area.current);
  new_line(board);
  print_line(board, colour(1) + "Done!" + colour(0));
  area.file.file_name = name;
  // Written at once, unlike the other edits of this menu. The file already bears its new name, and
  // leaving by the abort code would otherwise drop the record's change and part the two.
  store::write_file_record(area, record, area.file);
}

// Changes area.file in memory only; the level reaches the disk when the caller leaves the change
// menu by Q or return.
void security_level(FileArea& area) {
  board::Board& board = area.board;
  new_line(board);
  print_line(board, "You may specify a " + colour(4) + "security level" + colour(0) +
                        " from 0 to 99 which a user must");
  print_line(board, "have in order to download this file.  " + colour(7) + "[return]" + colour(0) +
                        " = no change.");
  new_line(board);
  print_text(board, "Enter sec level [0-99]: ");
  const std::string answer = terminal::get_key(board, terminal::KeyMode::kNumbered);
  const int n = value_of(answer);
  // "0" is accepted as level 0 because it contains a zero, while an empty answer or a letter
  // leaves the level as it was.
  if (!terminal::is_abort(answer) && (n != 0 || has_zero(answer))) {
    area.file.required_level = static_cast<int16_t>(n);
    print_line(board, "  " + colour(5) + "(Security level assigned!)" + colour(0));
  } else {
    new_line(board);
  }
}

// True when the record was removed.
bool delete_file(FileArea& area, int16_t record, int32_t size) {
  // Deletes the file on disk first and the record last, since the path and the log entry are built
  // from the record. A false result means that nothing was removed, and the change menu stays on
  // the file.
  board::Board& board = area.board;
  if (!may_delete(board)) {
    terminal::boxed_title(board, "Sorry, only the sysop can delete that file..", 4, 0,
                          terminal::BoxStyle::kWhole);
    return false;
  }
  if (!terminal::ask_yes_no(board, "Remove this file from the download list?",
                            terminal::Answer::kNo))
    return false;
  const std::string path = store::file_path(area.dir, area.file);
  if (size != 0 && !path.empty()) {
    // An uploader who is not the sysop gets no second question: confirming the first one deletes
    // the file itself too. The sysop is asked, and the default answer takes the file off the list
    // but leaves it on disk.
    const bool remove =
        !is_sysop(board) || terminal::ask_yes_no(board, "Remove the  ACTUAL  FILE  from this dir?",
                                                 terminal::Answer::kNo);
    if (remove) board.pc.dos().delete_if_present(path);
  }
  drop_batch_directory(board, area.current);
  board.activity.append("\r" + colour(1) + "Killed file: [" +
                        store::lcase(area.file.file_name.trimmed()) + "]" + colour(0));
  store::remove_file(area, record);
  return true;
}

// Moves the file to `target`; true when it moved.
bool move_to(FileArea& area, int16_t record, int32_t size, int16_t target) {
  // Works in two phases. It switches area to the target to check for a duplicate, a protected
  // batch file, a full list and disk space, and each refusal goes through back(). Only then does
  // it move the bytes, add the record to the target, return to the old directory and remove the
  // record there.
  board::Board& board = area.board;
  platform::DosFileSystem& dos = board.pc.dos();
  const int16_t home = area.current;
  // A copy, because area is about to be used for the target's list. It supplies the record to be
  // written there, and back() restores area.file from it.
  FileRecord file = area.file;
  const std::string name = store::disk_name(file);
  const std::string old_location = area.dir.location.trimmed();
  // From here until home is opened again, area.dir and area.current describe the target. Anything
  // needed from the old directory, such as old_location, has to be read before this line.
  open_file_list(area, target);
  const std::string new_location = area.dir.location.trimmed();
  // Two directories may share one location on disk. The move is then a matter of records alone,
  // and the file itself stays where it is.
  const bool other_place = store::ucase(old_location) != store::ucase(new_location);
  std::string pattern = file.file_name.trimmed();
  const bool listed = store::find_file(area, pattern, 1, false, false) != 0;
  // Checked only for a different location: in a shared one the search would find the very file
  // being moved and refuse it.
  const bool on_disk = other_place && !name.empty() && dos.file_size(new_location + name) != 0;
  // Every refusal leaves by this path, so the caller finds the old directory open and the record
  // loaded, as the change menu and a second attempt in move_file need them.
  const auto back = [&] {
    open_file_list(area, home);
    area.file = file;
    return false;
  };
  if (listed || on_disk) {
    terminal::boxed_title(board, "The file is already in that directory!", 7, 4,
                          terminal::BoxStyle::kWhole);
    return back();
  }
  if (other_place && !name.empty() &&
      board::batch_file_kept_from_call(board, new_location + name)) {
    refuse_batch_file(board);
    return back();
  }
  if (area.dir.file_count >= area.dir.max_files) {
    terminal::boxed_title(
        board, "That directory is FULL!  (Max=" + std::to_string(area.dir.max_files) + " files)", 7,
        4, terminal::BoxStyle::kWhole);
    return back();
  }
  // The first character of a location is taken as its drive letter, in either case. A rename
  // serves within one drive; between drives the file is copied and the original deleted later.
  const bool other_drive =
      store::ucase(old_location.substr(0, 1)) != store::ucase(new_location.substr(0, 1));
  std::string word = "Moved!";
  const bool exists = size != 0 && !name.empty();
  if (other_drive) {
    const int32_t free = dos.free_space(new_location.substr(0, 1));
    // The drive must have more room than the file's size; exactly as much is refused.
    if (free <= size) {
      terminal::boxed_title(board,
                            "Insufficient space on drive [" + new_location.substr(0, 2) +
                                "] for that file! [Aborted!]",
                            7, 4, terminal::BoxStyle::kWhole);
      return back();
    }
    new_line(board);
    print_text(board, "Moving/copying file .. ");
    word = "Done!";
    // The copy first: the records move only once the file is in its new place.
    if (exists) {
      const auto from = command_argument(old_location + name);
      const auto to = command_argument(new_location + name);
      // Either name may yield no usable argument for the command line. Nothing has been copied or
      // recorded at this point, so the move can still be given up.
      if (!from || !to) return back();
      (void)board.pc.command().run_line("COPY " + *from + " " + *to + " > NUL",
                                        platform::ChildTerminal::kNone);
      // The command's own result is not used; whether the copy arrived is judged by a size at the
      // new place. Without one the old file and both lists stay as they were.
      if (dos.file_size(new_location + name) == 0) return back();
    }
  } else {
    new_line(board);
    print_text(board, "Moving file .. ");
    // Skipped for a missing file, whose record moves all the same, and for a shared location,
    // where old and new path are the same.
    if (exists && other_place) dos.rename(old_location + name, new_location + name);
  }
  // The target takes the record (beyond its count first, then the count), then the old
  // directory lets it go: a crash between leaves the file listed twice, never lost.
  const int16_t position = static_cast<int16_t>(area.dir.file_count + 1);
  // With 12 files in the target the record goes to position 13, and the count becomes 13 only
  // afterwards. Until the count is saved, the list does not reach as far as the new record.
  store::write_file_record(area, position, file);
  area.dir.file_count = position;
  // The larger number is kept, so a file with an older serial does not turn the directory's newest
  // one back.
  area.dir.newest_serial = std::max(area.dir.newest_serial, file.serial);
  store::save_directory(area);
  // remove_file works on the open list, so home must be open again before the old record is taken
  // out; otherwise the record number would be applied to the target.
  open_file_list(area, home);
  // The original goes only after the copy was found and the target's list was saved. After a
  // rename there is nothing left to delete.
  if (other_drive && exists) dos.delete_if_present(old_location + name);
  store::remove_file(area, record);
  print_line(board, word);
  drop_batch_directory(board, home);
  board.activity.append("\r" + colour(1) + "Moved file: [" +
                        store::lcase(file.file_name.trimmed()) + "]" + colour(0));
  return true;
}

// Asks the sysop for a target until a move succeeds or the sysop quits. Other callers are turned
// away with a message that depends on whether the file is on disk.
bool move_file(FileArea& area, int16_t record, int32_t size) {
  board::Board& board = area.board;
  if (!is_sysop(board)) {
    if (size != 0) {
      terminal::boxed_title(board, "Sorry, only the sysop can move that file.", 4, 0,
                            terminal::BoxStyle::kWhole);
    } else {
      new_line(board);
      print_line(board, colour(5) + "That file does not exist..!" + colour(0));
    }
    return false;
  }
  const int16_t count = board.counters.directory_count;
  while (!board.call.ending()) {
    new_line(board);
    print_text(board,
               "Enter directory to move to, [1-" + std::to_string(count) + "], (*)=List, (Q)uit: ");
    const std::string answer = terminal::get_key(board, terminal::KeyMode::kNumbered);
    new_line(board);
    if (terminal::is_abort(answer) || answer == "Q") return false;
    if (answer == "?" || answer == "*") {
      show_directories(area);
      continue;
    }
    const int n = value_of(answer);
    // Letters and an empty answer read as 0, so they fall under this range check and the question
    // comes again.
    if (n < 1 || n > count) continue;
    if (n == area.current) {
      print_line(board, colour(5) + "File is already here..!" + colour(0));
      continue;
    }
    // Reads the target's record just to show its name in the question; the open directory stays
    // the old one until move_to switches.
    const DirRecord target = store::read_directory(area, static_cast<int16_t>(n));
    if (!terminal::ask_yes_no(board, "Move to " + target.name.trimmed() + "?",
                              terminal::Answer::kNo))
      continue;
    // A refused move, such as one to a full directory, asks for another directory. This relies on
    // move_to having restored area before it returned false.
    if (move_to(area, record, size, static_cast<int16_t>(n))) return true;
  }
  return false;
}

// The stored value has three meanings: a positive number is a fixed price, -1 is free, and 0
// leaves the price to be set automatically. Hence a typed "0" is stored as -1 and "A" as 0, while
// an empty answer changes nothing. As with the security level, the change waits in area.file until
// the menu saves it.
void price(FileArea& area) {
  board::Board& board = area.board;
  if (!is_sysop(board)) {
    terminal::boxed_title(board, "Sorry, only the sysop can assign custom file-points.", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  terminal::show_response_range(board, 256, 261);
  print_text(board, "Enter file points [0-99], [A]: ");
  const std::string answer = terminal::get_key(board, terminal::KeyMode::kNumbered);
  const int n = value_of(answer);
  if (terminal::is_abort(answer)) {
    new_line(board);
  } else if (n != 0) {
    area.file.point_value = static_cast<int16_t>(n);
    print_line(board, "  " + colour(5) + "(Point value assigned!)" + colour(0));
  } else if (has_zero(answer)) {
    area.file.point_value = -1;
    print_line(board, "  " + colour(5) + "(File is now free!)" + colour(0));
  } else if (answer == "A") {
    area.file.point_value = 0;
    print_line(board, "  " + colour(5) + "(Filepoints auto-set!)" + colour(0));
  } else {
    new_line(board);
  }
}

AfterChange not_yours(board::Board& board) {
  new_line(board);
  print_line(board, colour(1) + "You can not alter the status of that file." + colour(0));
  return move_on(board) ? AfterChange::kNext : AfterChange::kQuit;
}

}  // namespace

// uploader_account returns 0 for a record that names no account, so the test for a number above 0
// keeps a caller without an account from matching such files.
bool owns_file(const board::Board& board, const FileRecord& file) {
  // The account number and the whole name must both be the caller's: a name that is only part
  // of another caller's name owns nothing of theirs.
  return board.call.account_number > 0 && uploader_account(file) == board.call.account_number &&
         store::ucase(uploader_name(file)) == store::ucase(board.call.user_name);
}

void change_files(FileArea& area) {
  select_files(area, SelectMode::kChange);
}

// Commands S, L, A and P edit area.file in memory, and the record is written once, on leaving by Q
// or return. N writes its change itself, and K and M remove the record, so they leave without
// writing. Callers who are neither the uploader nor the sysop never see the menu.
AfterChange change_menu(FileArea& area, int16_t record, int32_t size) {
  board::Board& board = area.board;
  if (!owns_file(board, area.file) && !is_sysop(board)) return not_yours(board);
  // This value stands when the abort code ends the menu, so the selection quits as well.
  AfterChange after = AfterChange::kQuit;
  // The record is written back as the caller leaves it, on to the next match or out.
  const auto save_and_leave = [&area, record, &after](AfterChange to) {
    return [&area, record, &after, to] {
      store::write_file_record(area, record, area.file);
      after = to;
      return terminal::Flow::kLeave;
    };
  };
  // K and M leave for the same record number once the file has gone from this list.
  const auto gone = [&after](bool went) {
    if (!went) return terminal::Flow::kStay;
    after = AfterChange::kSameRecord;
    return terminal::Flow::kLeave;
  };
  terminal::Menu menu{
      .prompt =
          [](board::Board& b) {
            new_line(b);
            // Shows K, M and P only to callers who may use them. The keys still work for everyone,
            // so delete_file, move_file and price each check the right again.
            print_text(b, colour(7) + " S L N " + (may_delete(b) ? "K " : "") + "A V " +
                              (store::is_sysop(b.user) ? "M P " : "") + colour(9) + " ? " +
                              colour(0) + " (Q)uit, Command: ");
          },
      .key_mode = terminal::KeyMode::kHotLine,
      .time_check = false,
      .log_answers = false,
  };
  menu.commands = {
      {.keys = "?", .run = [](board::Board& b) { terminal::show_response_range(b, 85, 93); }},
      {.keys = "V", .run = [&area, record, size] { show_file_info(area, record, size); }},
      {.keys = "Q", .run = save_and_leave(AfterChange::kQuit)},
      {.keys = "\r", .run = save_and_leave(AfterChange::kNext)},
      {.keys = "S",
       .run =
           [&area] {
             enter_description(area, area.file, false);
             // Fewer than three characters do not count as a description: "ab" is replaced by the
             // placeholder text, and so is an empty entry.
             if (area.file.description.trimmed().size() < 3) {
               area.file.description = "<< No short des. available >>";
             }
           }},
      {.keys = "L",
       .run =
           [&area](board::Board& b) {
             // "*-*" in the field marks a file without a long description; the caller is told so
             // before the entry begins.
             if (area.file.long_description.trimmed() == "*-*") {
               new_line(b);
               print_line(b, colour(5) + "No detailed description currently." + colour(0));
             }
             enter_long_description(b, area.file);
           }},
      {.keys = "N", .run = [&area, record, size] { new_name(area, record, size); }},
      {.keys = "A", .run = [&area] { security_level(area); }},
      {.keys = "K", .run = [&, record, size] { return gone(delete_file(area, record, size)); }},
      {.keys = "M", .run = [&, record, size] { return gone(move_file(area, record, size)); }},
      {.keys = "P", .run = [&area] { price(area); }},
  };
  // The abort code leaves without writing the record back.
  menu.otherwise = [](board::Board&, std::string_view answer) {
    return terminal::is_abort(answer) ? terminal::Flow::kLeave : terminal::Flow::kStay;
  };
  terminal::run_menu(board, menu);
  return after;
}

// The lines form a single box, opened by the first call and closed by the one with
// kMiddleAndBottom, so a new line of figures belongs between those two and takes the kMiddle
// style.
void file_statistics(board::Board& board) {
  const store::UserRecord& user = board.user;
  terminal::boxed_title(board, "  -Your file statistics-  ", 7, 1,
                        terminal::BoxStyle::kTopAndMiddle);
  terminal::boxed_title(board, "# of files uploaded  : " + store::ZeroPad(user.uploads, 3), 7, 1,
                        terminal::BoxStyle::kMiddle);
  terminal::boxed_title(board, "# of files downloaded: " + store::ZeroPad(user.downloads, 3), 7, 1,
                        terminal::BoxStyle::kMiddle);
  terminal::boxed_title(board,
                        " " + store::ZeroPad(user.download_kbytes, 6) + " Total K downloaded", 7, 1,
                        terminal::BoxStyle::kMiddle);
  terminal::boxed_title(board, " " + store::ZeroPad(user.upload_kbytes, 6) + " Total K  uploaded ",
                        7, 1, terminal::BoxStyle::kMiddleAndBottom);
  terminal::centred_line(
      board, " You have" + store::signed_form(user.file_points) + " file points remaining. ", 8);
}

}  // namespace tw::xferbase
