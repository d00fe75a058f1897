// The directory utility's command loop, the field edits, the tables and the board's file
// settings.

#include "xferbase/directory_utility.h"
#include "board/store_access.h"

#include "board/batch_file_set.h"
#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/kit/item_reader.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/system/counters_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"
#include "xferbase/directory_changes.h"
#include "xferbase/file_section.h"
#include "xferbase/open_area.h"

namespace tw::xferbase {

using store::DirRecord;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// Shared by the field edits in which an empty answer keeps the old value. edit_restriction does
// not use it, since [return] clears the field there.
void no_change_line(board::Board& board) {
  new_line(board);
  print_line(board, colour(7) + "[return]" + colour(0) + " = No Change.");
  new_line(board);
}

// Shows the record in memory, not the one on disk. The character at the left of a row is the key
// that edits that field in the menu of directory_utility.
void field_table(Utility& u) {
  board::Board& board = u.area.board;
  const DirRecord& d = u.dir;
  terminal::clear_screen(board, board.user.clear_screens);
  new_line(board);
  print_line(board, colour(1) + " N " + colour(0) + "  The name of this directory : " + colour(8) +
                        " " + d.name.trimmed() + " " + colour(1));
  print_line(board, " \\ " + colour(0) +
                        "  Location of all files here :  " + store::lcase(d.location.trimmed()));
  print_line(board, colour(1) + " & " + colour(0) +
                        "  Title/record filename here :  " + store::lcase(d.title_file.trimmed()));
  print_line(board, colour(1) + " D " + colour(0) +
                        "  Access level needed to D/L : " + store::signed_form(d.download_level));
  print_line(board, colour(1) + " U " + colour(0) +
                        "  Access level needed to U/L : " + store::signed_form(d.upload_level));
  print_line(board, colour(1) + " P " + colour(0) +
                        "  KB for one D/L file point  : " + store::signed_form(d.kb_per_point));
  print_line(board, colour(1) + " C " + colour(0) +
                        "  KB for one U/L file credit : " + store::signed_form(d.kb_per_credit));
  print_line(board, colour(1) + " M " + colour(0) +
                        "  Maximum number of files    : " + store::signed_form(d.max_files));
  print_line(board, colour(1) + " F " + colour(0) +
                        "  Forwarding dir. for U/L's  : " + store::signed_form(d.forward_dir));
  print_line(board, colour(1) + " R " + colour(0) + "  Restriction character here : [" +
                        d.restriction.str() + "]");
  new_line(board);
  terminal::show_response_range(board, 40, 44);
}

// Changes u.dir alone; the menu's keep step writes it to disk before the next prompt. The other
// edits that set a field of u.dir work the same way.
void edit_name(Utility& u) {
  board::Board& board = u.area.board;
  no_change_line(board);
  print_line(board, "Enter a new name for this directory.");
  const std::string answer = terminal::field_input(board, {.max_length = 35, .keep_case = true});
  // A name needs at least three characters, so [return] and one or two stray keys leave the old
  // one.
  if (!terminal::is_abort(answer) && answer.size() > 2) u.dir.name = answer;
}

// Renames the directory's list file along with the record that names it. The checks run from the
// cheap ones on the text to those on the disk, and nothing is changed until the sysop has
// confirmed.
void edit_title(Utility& u) {
  board::Board& board = u.area.board;
  no_change_line(board);
  print_line(board, "Enter a new TITLE/RECORD name for this directory.  (" + colour(9) +
                        " NO PATHNAMES! " + colour(0) + ")");
  const std::string answer = terminal::field_input(
      board, {.max_length = 12, .initial_text = store::lcase(u.dir.title_file.trimmed())});
  // The old name is offered as the starting text, so an answer that differs from it in case alone
  // counts as no change.
  if (terminal::is_abort(answer) || answer.size() <= 2 ||
      store::ucase(answer) == store::ucase(u.dir.title_file.trimmed())) {
    return;
  }
  // The list lives in the file directory: a name holding a path or that is no file name of
  // its own (a device, say) is refused.
  if (!platform::dos_name::is_valid_83(answer) || platform::dos_name::is_device(answer) ||
      answer.find_first_of("\\/:") != std::string::npos) {
    terminal::boxed_title(board, "That is not a file name!", 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  // The list holds what callers typed: it never becomes a batch file the board runs from the line.
  if (board::batch_file_kept_from_call(board, board.config.file_directory + answer)) {
    terminal::boxed_title(board, board::kNoRemoteBatchChange, 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  if (!terminal::ask_yes_no(board, "-->  [" + store::lcase(answer) + "]? Is this OK?",
                            terminal::Answer::kNo))
    return;
  platform::DosFileSystem& dos = board.pc.dos();
  const std::string new_path = board.config.file_directory + answer;
  // Checked before the rename, so that a name already in use by another list or file is not taken
  // over.
  if (dos.file_size(new_path) != 0) {
    terminal::boxed_title(board, "That filename already exists!", 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  // The old path is built from u.dir, so it must be taken before title_file is changed below.
  const std::string old_path = list_path(board, u.dir);
  // With no list on disk yet there is nothing to rename, and the new name simply goes into the
  // record.
  if (dos.file_size(old_path) != 0) dos.rename(old_path, new_path);
  print_line(board, colour(1) + "Done!" + colour(0));
  u.dir.title_file = answer;
}

// Sets where the directory's files lie. Files already in the old location are not moved by this.
void edit_location(Utility& u) {
  board::Board& board = u.area.board;
  no_change_line(board);
  print_line(board, "Enter a new LOCATION for this directory.  (" + colour(8) +
                        " FULL pathnames! " + colour(0) + ")");
  std::string answer = terminal::field_input(
      board, {.max_length = 30, .initial_text = store::lcase(u.dir.location.trimmed())});
  // A drive letter is required: the second character must be a colon, as in c:\files. A relative
  // path is dropped without a message.
  if (terminal::is_abort(answer) || answer.size() < 2 || answer[1] != ':' ||
      store::ucase(answer) == store::ucase(u.dir.location.trimmed())) {
    return;
  }
  // The rest of the file section joins location and file name directly, so the location has to end
  // in a backslash.
  if (answer.back() != '\\') answer += '\\';
  // Tested again after the backslash was added: 30 typed characters without one make 31, more than
  // the limit of the input field.
  if (answer.size() > 30) return;
  // Uploads land in the location: from the line it is never where the board's batch files lie.
  if (board::batch_directory_kept_from_call(board, answer)) {
    terminal::boxed_title(board, board::kBatchDirectoryKept, 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  if (!terminal::ask_yes_no(board, "Is this directory location CORRECT?", terminal::Answer::kYes))
    return;
  // Creating the directory is optional, and a failure does not stop the edit, because the
  // directory may exist already.
  if (terminal::ask_yes_no(board, "Should I create new file DIRectory?", terminal::Answer::kNo)) {
    const std::string path = answer.substr(0, answer.size() - 1);
    if (board.pc.dos().make_or_remove_directory(path, 1) != 0) {
      terminal::boxed_title(board, "I could not create this directory! (May already exist)", 7, 4,
                            terminal::BoxStyle::kWhole);
    } else {
      terminal::boxed_title(board, "Dir created --> [ " + path + " ]!", 7, 4,
                            terminal::BoxStyle::kWhole);
    }
  }
  u.dir.location = answer;
}

// A two-digit number field after its help texts; nullopt when nothing is accepted.
std::optional<int16_t> ask_level(Utility& u, int first, int last, bool zero_allowed) {
  board::Board& board = u.area.board;
  no_change_line(board);
  terminal::show_response_range(board, first, last);
  const int32_t n = store::digits_value(terminal::field_input(board, {.max_length = 2}), 99);
  // Zero passes where the caller allows it. A negative result fails both tests, so the caller
  // keeps the old value.
  if (n > 0 || (zero_allowed && n == 0)) return static_cast<int16_t>(n);
  return std::nullopt;
}

// The lower bound is tested here and the upper one is handed to digits_value.
void edit_max_files(Utility& u) {
  board::Board& board = u.area.board;
  no_change_line(board);
  print_line(board, "Enter the maximum number of files you want for this directory.  [5-500]");
  const int32_t n = store::digits_value(terminal::field_input(board, {.max_length = 3}), 500);
  // Answers below 5 leave the field as it was, and so does a negative result from digits_value.
  if (n >= 5) u.dir.max_files = static_cast<int16_t>(n);
}

// The table of every directory (command *).
void directory_table(Utility& u) {
  board::Board& board = u.area.board;
  // One line count runs through the heading and the rows so that paging covers the whole table.
  // The loop below ends once it drops below 0.
  int16_t lines = 0;
  terminal::paged_line(board,
                       " #    " + colour(1) + "Directory name" + colour(0) +
                           "     DLsl ULsl DLpt ULpt Max Forw Rest " + colour(5) + "Location" +
                           colour(0),
                       terminal::kMayAbort, false, lines);
  terminal::paged_line(board, std::string(79, '-'), terminal::kMayAbort, false, lines);
  // The rows are read from disk, so the record being edited is written first; otherwise its row
  // would show old values.
  store::write_directory(u.area, u.current, u.dir);
  for (int16_t n = 1; n <= board.counters.directory_count && lines >= 0; ++n) {
    const DirRecord d = store::read_directory(u.area, n);
    const auto z = [](int value, int width) { return store::ZeroPad(value, width); };
    // Numbers are padded with zeros to a fixed width, 7 as 07, and name and location are cut to 22
    // and 20 characters, which keeps the columns in line. The current directory's number has a
    // colour of its own.
    terminal::paged_line(board,
                         (n == u.current ? colour(9) : std::string()) + z(n, 2) + colour(1) + " " +
                             d.name.str().substr(0, 22) + colour(0) + " " + z(d.download_level, 2) +
                             "   " + z(d.upload_level, 2) + "   " + z(d.kb_per_point, 2) + "   " +
                             z(d.kb_per_credit, 2) + "  " + z(d.max_files, 3) + "  " +
                             z(d.forward_dir, 2) + "  [" + d.restriction.str() + "]" + colour(5) +
                             "  " + d.location.str().substr(0, 20),
                         terminal::kMayAbort, false, lines);
  }
  // A row ends in the location's colour, so the normal one is restored here, also after a listing
  // that was broken off.
  print_text(board, colour(0));
}

// Asks until it gets a usable number or the sysop gives up; * or ? shows the table and asks again.
void edit_forwarding(Utility& u) {
  board::Board& board = u.area.board;
  // The sysop directory is turned away before the question, so its record gets no forwarding
  // number from this command.
  if (u.current == store::kSysopDirectory) {
    new_line(board);
    print_line(board, colour(4) + "You can not forward from the sysop directory..!" + colour(0));
    return;
  }
  no_change_line(board);
  while (!board.call.ending()) {
    print_line(board, "Enter the forwarding directory for new uploads.. <*>=List");
    const std::string answer = terminal::field_input(board, {.max_length = 2});
    if (terminal::is_abort(answer) || answer.empty() || answer == "Q") return;
    if (answer == "?" || answer == "*") {
      directory_table(u);
      continue;
    }
    const int32_t n = store::digits_value(answer, 99);
    if (n < 0) return;
    // Zero is accepted and means no forwarding, the same value delete_directory writes when a
    // target disappears. With 12 directories, 12 is taken and 15 is asked for again.
    if (n <= board.counters.directory_count) {
      u.dir.forward_dir = static_cast<int16_t>(n);
      return;
    }
    new_line(board);
    print_line(board, colour(1) + "Out of range..!" + colour(0));
  }
}

// Unlike the other fields, an empty answer is a choice here: it removes the restriction.
void edit_restriction(Utility& u) {
  board::Board& board = u.area.board;
  new_line(board);
  print_line(board, colour(7) + "[return]" + colour(0) + " = " + colour(4) +
                        "No restriction character." + colour(0));
  new_line(board);
  print_line(board, "Enter a new restriction character for this directory.");
  const std::string answer = terminal::field_input(board, {.max_length = 1});
  if (answer.empty()) {
    // No restriction is held as a space, not as an empty string.
    u.dir.restriction = " ";
  } else if (!terminal::is_abort(answer) && static_cast<unsigned char>(answer[0]) > 27) {
    u.dir.restriction = answer.substr(0, 1);
  }
  new_line(board);
  terminal::centred_line(
      board, " Directory restriction character is now: [" + u.dir.restriction.str() + "] ", 8);
  // Written at once, without waiting for the keep step before the next prompt.
  store::write_directory(u.area, u.current, u.dir);
}

// Reads the counters afresh at each call, so global_settings calls it again after a change to show
// the new values.
void show_settings(board::Board& board) {
  const store::SystemCounters& c = board.counters;
  new_line(board);
  print_line(board, colour(4) + " I " + colour(0) + "  Initial file points for new users: " +
                        std::to_string(c.new_user_points));
  print_line(board, colour(4) + " U " + colour(0) + "  Uploader 'credit factor' for DL's: " +
                        store::format_single(c.uploader_credit_factor));
  print_line(board, colour(4) + " T " + colour(0) + "  Time 'credit'  factor for uploads: " +
                        store::format_single(c.upload_time_credit_factor));
  print_line(board, colour(4) + " A " + colour(0) + "  Adjust  default file listing type: " +
                        (c.file_points_shown != 0 ? colour(4) + "[Filepoints defaulted ON]"
                                                  : colour(1) + "[Filepoints not defaulted]") +
                        colour(0));
  print_line(board, colour(5) + " Q " + colour(0) + "  Quit from this menu..");
}

// A factor typed by the sysop: a positive number, or one holding "0" or "."; nullopt otherwise.
std::optional<float> factor_of(std::string_view answer) {
  // Examples: 1.5 gives 1.5, 0 gives 0, and a lone point, which stof can not read, gives 0 as
  // well. The text abc and an empty answer give nullopt.
  float value = 0;
  try {
    value = std::stof(std::string(answer));
  } catch (const std::exception&) {
    // stof throws when the text starts with no number or the number does not fit a float. Both are
    // treated as 0 and left to the tests below.
    value = 0;
  }
  if (value > 0) return value;
  if (answer.find('0') != std::string_view::npos || answer.find('.') != std::string_view::npos) {
    // A negative number that holds a 0 or a point is raised to zero, so -.5 gives 0, while -5
    // falls through to nullopt.
    return value < 0 ? 0.0F : value;
  }
  return std::nullopt;
}

// These settings belong to the whole board and lie in the counters, not in a directory record. An
// accepted value is saved to disk right away, so leaving the menu needs no saving step.
void global_settings(board::Board& board) {
  store::SystemCounters& c = board.counters;
  show_settings(board);
  while (!board.call.ending()) {
    new_line(board);
    print_text(board,
               colour(7) + " I U T A ? " + colour(8) + " Q " + colour(0) + "  Enter command: ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (terminal::is_abort(key) || key == "Q") return;
    if (key == "I") {
      new_line(board);
      terminal::show_response_range(board, 247, 249);
      const int32_t n = store::digits_value(terminal::field_input(board, {.max_length = 4}), 9999);
      // Zero is a proper value here, so new users can start without points; a negative result
      // changes nothing.
      if (n >= 0) {
        c.new_user_points = static_cast<int16_t>(n);
        board::save_counters(board);
        show_settings(board);
      }
    } else if (key == "U" || key == "T") {
      new_line(board);
      if (key == "U") {
        terminal::show_response_range(board, 250, 252);
      } else {
        terminal::show_response_range(board, 253, 255);
      }
      const std::string answer = terminal::field_input(board, {.max_length = 3});
      // An answer that gives no factor leaves the old one in place, and the abort code is tested
      // as well because its text might read as a number.
      if (const auto value = factor_of(answer); value && !terminal::is_abort(answer)) {
        (key == "U" ? c.uploader_credit_factor : c.upload_time_credit_factor) = *value;
        board::save_counters(board);
        show_settings(board);
      }
    } else if (key == "A") {
      // Both help texts share one line count, so paging treats them as a single text.
      int16_t lines = 0;
      terminal::show_response_range(board, 51, 61, lines);
      terminal::show_response_range(board, 261, 266, lines);
      // The answer is stored as 1 or 0 whatever it was before, so No switches the listing default
      // off.
      c.file_points_shown =
          terminal::ask_yes_no(board, "Do you want users to see filepoints in listings?",
                               terminal::Answer::kNo)
              ? 1
              : 0;
      board::save_counters(board);
    } else if (key == "?") {
      show_settings(board);
    }
  }
}

void go_to(Utility& u, int16_t n) {
  store::write_directory(u.area, u.current, u.dir);
  u.current = n;
  u.dir = store::read_directory(u.area, n);
}

// One directory on (+1) or back (-1), wrapping around.
void step(Utility& u, int by) {
  // With 5 directories, +1 from 5 gives 6 and wraps to 1, and -1 from 1 gives 0 and wraps to 5.
  const int16_t count = u.area.board.counters.directory_count;
  const int n = u.current + by;
  go_to(u, n > count ? int16_t{1} : n < 1 ? count : static_cast<int16_t>(n));
}

// The record being edited written back, while its directory is still on the list.
void keep(Utility& u) {
  // A number outside the list is left alone, since writing it would put a record where the count
  // allows none.
  if (u.current >= 1 && u.current <= u.area.board.counters.directory_count)
    store::write_directory(u.area, u.current, u.dir);
}

// The name comes from the record in memory, so a new name shows at the next prompt.
void prompt(const Utility& u) {
  board::Board& board = u.area.board;
  new_line(board);
  print_line(board, colour(1) + "Current dir  -->  " + u.dir.name.trimmed() + "  \xC4  (#" +
                        std::to_string(u.current) + ")");
  print_text(board, colour(4) + "Enter command. (Q=Quit),(?):" + colour(0) + " ");
}

}  // namespace

// Runs the utility from start to end: it picks the directory to begin with, builds the menu over
// one Utility and hands control to run_menu. The commands work on u by reference, which holds
// because run_menu returns before u goes out of scope. Afterwards the file section is set to the
// directory the sysop ended on.
void directory_utility(FileArea& area) {
  board::Board& board = area.board;
  // An area with no current directory has 0 here, and the utility then starts at directory 1.
  Utility u{area, area.current == 0 ? int16_t{1} : area.current, {}};
  // Without a directory there is no record to edit, so this returns before anything is read or
  // closed.
  if (board.counters.directory_count <= 0) return;
  if (u.current > board.counters.directory_count) u.current = 1;
  u.dir = store::read_directory(area, u.current);
  // The utility edits directory records; the commands that need a file list open it themselves and
  // close it again.
  store::close_file_list(area);
  terminal::clear_screen(board, board.user.clear_screens);
  new_line(board);
  terminal::centred_line(board, " Tarnwick Directory Utility ", 8);
  new_line(board);

  // The command's key ends its line before the command writes anything.
  const auto then = [&board](auto command) {
    // The command is captured by value, because the parameter it came in is gone by the time the
    // menu runs the wrapper.
    return [&board, command] {
      new_line(board);
      command();
    };
  };
  // Builds the commands for the four small number fields. The member pointer says which field of
  // u.dir receives the value, and first and last choose the help texts.
  const auto level = [&u, then](int16_t store::DirRecord::*field, int first, int last,
                                bool zero_allowed) {
    return then([&u, field, first, last, zero_allowed] {
      // With no accepted value the field is not touched.
      if (const auto value = ask_level(u, first, last, zero_allowed)) u.dir.*field = *value;
    });
  };
  using terminal::Flow;
  // With numbered keys a typed directory number goes to menu.number below, which jumps straight to
  // that directory.
  terminal::Menu menu{.prompt = [&u](board::Board&) { prompt(u); },
                      .key_mode = terminal::KeyMode::kNumbered,
                      .time_check = false,
                      .log_answers = false};
  // The keys match the left column of field_table. Several characters in one entry are
  // alternatives, so + > . and ] all step forward.
  menu.commands = {
      {.keys = "Q",
       .run =
           [&board] {
             // Q is not wrapped in then, because it has to return kLeave itself, so it ends the
             // key's line here.
             new_line(board);
             return Flow::kLeave;
           }},
      {.keys = "+>.]", .run = then([&u] { step(u, 1); })},
      {.keys = "-<,[", .run = then([&u] { step(u, -1); })},
      {.keys = "?", .run = then([&u] { field_table(u); })},
      {.keys = "*", .run = then([&u] { directory_table(u); })},
      {.keys = "G", .run = then([&board] { global_settings(board); })},
      {.keys = "N", .run = then([&u] { edit_name(u); })},
      {.keys = "&", .run = then([&u] { edit_title(u); })},
      {.keys = "\\", .run = then([&u] { edit_location(u); })},
      {.keys = "D", .run = level(&store::DirRecord::download_level, 278, 280, false)},
      {.keys = "C", .run = level(&store::DirRecord::kb_per_credit, 268, 271, true)},
      {.keys = "P", .run = level(&store::DirRecord::kb_per_point, 273, 275, true)},
      {.keys = "U", .run = level(&store::DirRecord::upload_level, 276, 276, false)},
      {.keys = "M", .run = then([&u] { edit_max_files(u); })},
      {.keys = "F", .run = then([&u] { edit_forwarding(u); })},
      {.keys = "R", .run = then([&u] { edit_restriction(u); })},
      {.keys = "A", .run = then([&u] { add_files(u); })},
      {.keys = "K", .run = then([&u] { delete_directory(u); })},
      {.keys = "I", .run = then([&u] { insert_directory(u); })},
      {.keys = "S", .run = then([&u] { sort_directories(u); })},
  };
  // An accepted value is on disk at once: the record goes back before each prompt.
  menu.before_prompt = [&u] { keep(u); };
  // A number off the list just ends the line and the menu stays where it was.
  menu.number = [&u](board::Board& b, int32_t n) {
    new_line(b);
    if (n >= 1 && n <= b.counters.directory_count) go_to(u, static_cast<int16_t>(n));
    return Flow::kStay;
  };
  // Any other key ends its line; the abort code leaves.
  menu.otherwise = [](board::Board& b, std::string_view key) {
    new_line(b);
    return terminal::is_abort(key) ? Flow::kLeave : Flow::kStay;
  };
  // From here the order matters: the last edit is written, then the directories are loaded again
  // from disk with that edit in them, and the list of the chosen directory is opened last, to
  // replace the one closed at the start.
  terminal::run_menu(board, menu);
  keep(u);
  board.file_section.chosen = u.current;
  store::load_directories(area);
  open_file_list(area, u.current);
}

// Enters through the file section with the maintenance visit, and the section's result is not
// used.
void directory_maintenance(board::Board& board) {
  (void)file_section(board, board::SectionVisit::kMaintenance);
}

}  // namespace tw::xferbase
