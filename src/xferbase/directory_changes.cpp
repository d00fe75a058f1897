/*
 * Carries out the directory utility's larger commands, which touch several directory records or
 * whole file lists. They share a Utility, whose dir is the record being edited in memory, apart
 * from area.dir, the record of the list open at the moment. So adding, inserting and sorting first
 * write u.dir back, then work on the records on disk, and a command that runs to its end leaves
 * u.dir fresh. Inserting and deleting read the directory list into a vector, change it, shift the
 * forwarding numbers and rewrite it. Where directory or record numbers move, the batch list is
 * emptied, since its entries rest on them.
 */
#include "xferbase/directory_changes.h"

#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/system/counters_file.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "xferbase/batch.h"
#include "xferbase/open_area.h"
#include "xferbase/upload.h"

namespace tw::xferbase {

using store::DirRecord;
using store::FileRecord;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// Directory numbers start at 1 and the vector at 0, so directory n is at index n - 1. The count in
// the counters sets the end of the read, so call this before changing that count.
std::vector<DirRecord> all_directories(FileArea& area) {
  return area.directories.read_range(1, area.board.counters.directory_count);
}

// DIRDATA.@SC rewritten whole (through a temporary file) and loaded again, which brings the
// count to the records it now holds.
void rewrite_directories(FileArea& area, const std::vector<DirRecord>& dirs) {
  area.directories.replace_all(dirs);
  store::load_directories(area);
}

// DOS paths ignore case, so both sides are raised to capitals first. A final backslash still
// counts in the comparison; edit_location adds it to what the sysop types.
bool same_place(std::string_view a, std::string_view b) {
  return store::ucase(a) == store::ucase(b);
}

// The add command for the current directory; asks for a file name pattern when ask_filespec.
// False when the sysop answered Q (stop adding).
bool add_files_from_disk(FileArea& area, bool ask_filespec) {
  board::Board& board = area.board;
  std::string wanted = "*.*";
  if (ask_filespec) {
    new_line(board);
    print_line(board, "Enter filespec of files to add, or press " + colour(7) + "[return]" +
                          colour(0) + " to add all residing");
    print_line(board, "files to this directory.");
    const std::string answer = terminal::field_input(board, {.max_length = 12});
    if (terminal::is_abort(answer)) return false;
    // An answer of fewer than two characters, [return] included, or one holding a path leaves the
    // pattern at *.*, so the search stays inside the directory's own location.
    if (answer.size() >= 2 && answer.find_first_of("\\/:") == std::string::npos) wanted = answer;
  }
  const std::string location = area.dir.location.trimmed();
  // The names first: the descriptions asked for below must not disturb the directory search.
  std::vector<platform::FoundFile> found;
  // A call with a pattern and 1 starts the search, one with an empty pattern and 0 goes on with
  // it, and an empty name ends it.
  for (platform::FoundFile f = board.pc.dos().find_file(location + wanted, 1); !f.name.empty();
       f = board.pc.dos().find_file("", 0)) {
    found.push_back(f);
  }
  bool announced = false;
  for (const platform::FoundFile& f : found) {
    if (board.call.ending()) return false;
    std::string pattern = f.name;
    // Passed over without a question: names starting with dir or holding @sc, names longer than
    // the 12 characters of an 8.3 name (8 + 1 + 3), and files that the search from record 1 finds
    // on the list already.
    if (f.name.rfind("dir", 0) == 0 || f.name.find("@sc") != std::string::npos ||
        f.name.size() > 12 || store::find_file(area, pattern, 1, false, false) != 0) {
      continue;
    }
    // The title waits for the first file that is really offered, so a directory with nothing new
    // prints no heading.
    if (!announced) {
      terminal::boxed_title(board, "Files found on --> " + area.dir.name.trimmed(), 4, 0,
                            terminal::BoxStyle::kWhole);
      announced = true;
    }
    new_line(board);
    print_text(board, "[" + colour(7) + f.name + colour(0) + "]");
    terminal::tab_to(board, 22);
    print_line(board, colour(1) + "File length:" + store::signed_form(f.size) + colour(0));
    std::string key;
    for (;;) {
      print_text(board, colour(2) + "Add this file to the list? " + colour(7) + "[Y/n/q]" +
                            colour(0) + ": ");
      key = terminal::get_key(board, terminal::KeyMode::kHotLine);
      // An abort gives false like Q, which also ends the walk through the remaining directories in
      // add_files.
      if (terminal::is_abort(key)) return false;
      if (key == "Y" || key == "\r" || key == "N" || key == "Q") break;
    }
    if (key == "Q") return false;
    if (key == "N") continue;
    area.file = FileRecord{};
    area.file.file_name = f.name;
    enter_description(area, area.file, false);
    // An empty description is the way to back out of one file: nothing has been appended yet, and
    // the loop goes on to the next name.
    if (area.file.description.trimmed().empty()) continue;
    // Set before the question, so this text stays in the record when the sysop declines a longer
    // description.
    area.file.long_description = "*-*";
    if (terminal::ask_yes_no(board, "Enter a more detailed description?", terminal::Answer::kNo)) {
      enter_long_description(board, area.file);
    }
    (void)append_file(area, false);
    new_line(board);
    print_line(board, colour(1) + "Done..!" + colour(0) + "   " + colour(4) + "There are" +
                          store::signed_form(area.dir.file_count) + " files currently." +
                          colour(0));
  }
  return true;
}

}  // namespace

// The open list moves from directory to directory here while u.current stays put, so the utility
// returns to the directory it came from.
void add_files(Utility& u) {
  FileArea& area = u.area;
  board::Board& board = area.board;
  store::write_directory(area, u.current, u.dir);
  if (terminal::ask_yes_no(board, "Add files to ALL directories?", terminal::Answer::kNo)) {
    for (int16_t n = 1; n <= board.counters.directory_count; ++n) {
      open_file_list(area, n);
      // The pattern is asked for in directory 1; the calls for later directories search with *.*.
      // A false result stops the walk.
      if (!add_files_from_disk(area, n == 1)) break;
    }
  } else {
    open_file_list(area, u.current);
    (void)add_files_from_disk(area, true);
  }
  // Appending changes the directory's file count outside u.dir. Without this fresh read the next
  // write of u.dir would put the old count back.
  u.dir = store::read_directory(area, u.current);
  store::close_file_list(area);
}

// Works in two stages, each with two questions: first the record and its file list go, then, if
// wanted, the files on disk and the DOS directory. Declining the second stage leaves the first one
// done.
void delete_directory(Utility& u) {
  FileArea& area = u.area;
  board::Board& board = area.board;
  // A reference, not a copy: after rewrite_directories it shows the lowered count, which the test
  // on u.current below relies on.
  int16_t& count = board.counters.directory_count;
  if (u.current == store::kSysopDirectory) {
    terminal::boxed_title(board, "Can not delete: directory #1 MUST be your sysop directory..", 4,
                          0, terminal::BoxStyle::kWhole);
    return;
  }
  if (count <= 2) {
    terminal::boxed_title(board, "You must have at least two directories..", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  if (!terminal::ask_yes_no(board, "Remove this directory from the directory list?",
                            terminal::Answer::kNo) ||
      !terminal::ask_yes_no(board, "ARE YOU SURE?   Remove this file area/section?",
                            terminal::Answer::kNo)) {
    return;
  }
  // Kept now because u.dir is overwritten with another directory's record before the files are
  // dealt with.
  const std::string location = store::lcase(u.dir.location.trimmed());
  // The list is closed before its file is deleted on the next line.
  store::close_file_list(area);
  board.pc.dos().delete_if_present(list_path(board, u.dir));
  std::vector<DirRecord> dirs = all_directories(area);
  const int16_t gone = u.current;
  dirs.erase(dirs.begin() + (gone - 1));
  // Uploads forwarded to the deleted directory go nowhere now; those to later ones follow
  // their directory down one number.
  for (DirRecord& d : dirs) {
    // With directory 3 deleted, a forwarding number of 3 becomes 0, 5 becomes 4 and 2 stays as it
    // is.
    if (d.forward_dir == gone) {
      d.forward_dir = 0;
    } else if (d.forward_dir > gone) {
      --d.forward_dir;
    }
  }
  // The list first, then the count: a crash between leaves a list one short of the count,
  // which loading repairs.
  rewrite_directories(area, dirs);
  // True when the last directory was deleted: with 5 of 5 gone the count is 4 and u.current
  // becomes 4. Otherwise the number stays and now means the directory that followed.
  if (u.current > count) {
    u.current = count;
    if (board.file_section.chosen > 1) --board.file_section.chosen;
  }
  u.dir = store::read_directory(area, u.current);
  terminal::boxed_title(board, "That file directory's record has been DELETED..!", 5, 0,
                        terminal::BoxStyle::kWhole);
  clear_batch(board);

  // The board's own file directory also holds the file lists, so the offer to kill its contents is
  // not made.
  if (same_place(location, board.config.file_directory)) return;
  if (!terminal::ask_yes_no(board, "KILL the directory AND files of " + location + "?",
                            terminal::Answer::kNo) ||
      !terminal::ask_yes_no(board, "Are you sure??  KILL files & Dir?", terminal::Answer::kNo)) {
    return;
  }
  // Another directory keeping its files in the same place keeps them.
  for (const DirRecord& d : dirs) {
    // The vector no longer holds the deleted record, so a match here is a different directory.
    if (same_place(d.location.trimmed(), location)) {
      terminal::boxed_title(board, "Another directory keeps its files there: they stay.", 4, 0,
                            terminal::BoxStyle::kWhole);
      return;
    }
  }
  new_line(board);
  print_text(board, "Please wait .. ");
  platform::DosFileSystem& dos = board.pc.dos();
  std::vector<std::string> names;
  // The names are gathered before the first kill, so that deleting does not disturb the running
  // search.
  for (platform::FoundFile f = dos.find_file(location + "*.*", 1); !f.name.empty();
       f = dos.find_file("", 0)) {
    names.push_back(f.name);
  }
  // Each file once: one that will not go is left, and the directory stays with it.
  for (const std::string& name : names) {
    try {
      dos.kill(location + name);
    } catch (const platform::RuntimeError&) {
    }
  }
  print_line(board, "Done!");
  if (dos.make_or_remove_directory(location.substr(0, location.size() - 1), 0) != 0) {
    terminal::boxed_title(board, "I couldnt delete the directory.  It may be locked.", 4, 0,
                          terminal::BoxStyle::kWhole);
  } else {
    terminal::boxed_title(board, "Directory: [ " + location + " ] is gone.", 4, 0,
                          terminal::BoxStyle::kWhole);
  }
}

// The new directory takes the number after the current one and becomes the current one; those
// behind it move up by one.
void insert_directory(Utility& u) {
  FileArea& area = u.area;
  board::Board& board = area.board;
  if (!terminal::ask_yes_no(board, "Insert a directory AFTER this one?", terminal::Answer::kNo))
    return;
  // Written first, because the list is read back from disk next and would otherwise lack the
  // latest edits.
  store::write_directory(area, u.current, u.dir);
  std::vector<DirRecord> dirs = all_directories(area);
  const int16_t after = u.current;
  for (DirRecord& d : dirs) {
    // Inserting after 3 turns a forwarding number of 4 into 5, while 3 keeps its meaning and
    // stays.
    if (d.forward_dir > after) ++d.forward_dir;
  }
  ++board.counters.directory_id_counter;
  const int16_t position = static_cast<int16_t>(after + 1);
  const DirRecord fresh =
      store::default_directory(board.config, position, board.counters.directory_id_counter);
  // Index `after` is the place of directory after + 1, so the new record lands right behind the
  // current one.
  dirs.insert(dirs.begin() + after, fresh);
  // The count (with the creation number) first, then the list: a crash between leaves a count
  // one above the list, which loading lowers again, and no creation number is used twice.
  ++board.counters.directory_count;
  board::save_counters(board);
  rewrite_directories(area, dirs);  // its count is the one just saved
  u.current = position;
  u.dir = fresh;
  store::RecordFile<FileRecord>(board.pc.dos(), list_path(board, fresh)).close();
  terminal::boxed_title(board, board::ResponseText(board, 192), 1, 0,
                        terminal::BoxStyle::kTopAndMiddle);
  terminal::boxed_title(board, board::ResponseText(board, 193), 1, 0,
                        terminal::BoxStyle::kMiddleAndBottom);
  clear_batch(board);
}

// Sorts one list or the lists of the whole board, reading each into memory and writing it back
// complete.
void sort_directories(Utility& u) {
  FileArea& area = u.area;
  board::Board& board = area.board;
  store::write_directory(area, u.current, u.dir);
  const bool all = terminal::ask_yes_no(board, "Do you want to sort all file directories?",
                                        terminal::Answer::kNo);
  std::string key;
  for (;;) {
    if (board.call.ending()) return;
    new_line(board);
    print_text(board, colour(3) + "Sort by (N)ame, (D)ate/time, or (Q)uit:" + colour(0) + " ");
    key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (terminal::is_abort(key) || key == "Q") return;
    if (key == "N" || key == "D") break;
  }
  const bool by_name = key == "N";
  const int16_t first = all ? int16_t{1} : u.current;
  const int16_t last = all ? board.counters.directory_count : u.current;
  // An ending call is noticed between directories, so a list whose sorting has begun is still
  // written whole.
  for (int16_t n = first; n <= last && !board.call.ending(); ++n) {
    new_line(board);
    open_file_list(area, n);
    print_text(board, "Sorting files on  " + area.dir.name.trimmed());
    terminal::tab_to(board, 55);
    print_text(board, "Wait");
    std::vector<FileRecord> files = area.list.read_range(1, area.dir.file_count);
    // A selection sort: the smallest of the rest (the first found among equals) changes
    // places with the record at i.
    for (size_t i = 0; i < files.size(); ++i) {
      size_t smallest = i;
      for (size_t j = i + 1; j < files.size(); ++j) {
        const bool less = by_name ? files[j].file_name.view() < files[smallest].file_name.view()
                                  : files[j].serial < files[smallest].serial;
        if (less) smallest = j;
      }
      // The swap can reorder equal keys: B1, B2, A becomes A, B2, B1.
      if (smallest != i) std::swap(files[i], files[smallest]);
    }
    area.list.replace_all(files);
    store::close_file_list(area);
    // Steps back over the four letters of Wait so that Done! replaces them.
    terminal::cursor_left(board, 4, false);
    print_text(board, "Done!");
    // Batch entries refer to files by record number, and the sort has just changed those.
    clear_batch(board);
  }
  new_line(board);
  // Opening the current directory again moves the area back from the last one sorted, before u.dir
  // is read afresh.
  open_file_list(area, u.current);
  store::close_file_list(area);
  u.dir = store::read_directory(area, u.current);
}

}  // namespace tw::xferbase
