// The sysop's sub-board utility: every setting of a sub, its title/record file, and subs added
// and removed. Subs are addressed by their record numbers here.

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "board/batch_file_set.h"
#include "board/board.h"
#include "board/store_access.h"
#include "msgbase/menus.h"
#include "msgbase/visit.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_files.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The number an answer begins with, as VAL reads it (0 for none).
int32_t value_of(const std::string& answer) {
  // The value stays 0 when from_chars finds no number at the start or one too large for 32 bits.
  // It stops at the first character that is no digit: "25abc" gives 25, "abc" gives 0.
  int32_t value = 0;
  const char* end = answer.data() + answer.size();
  (void)std::from_chars(answer.data(), end, value);
  return value;
}

// Works on one sub at a time: record_ says which, sub_ is a copy of its record. Most settings
// change the copy and save it straight away. Operations that change the table through other code
// must reload the copy afterwards, because save writes the whole record and a stale copy would put
// old values back.
class Utility {
 public:
  explicit Utility(Visit& visit) : visit_(visit), board_(visit.board) {}

  void run();

 private:
  // Drops whatever is in sub_ and takes the table's record instead.
  void load() { sub_ = visit_.table.read(record_); }
  void save() { visit_.table.write(record_, sub_); }
  // The one way to change subs: record_, the visit's position and sub_ move together, so that save
  // never writes one sub's settings into another's record.
  void go_to(int record) {
    record_ = record;
    visit_.position() = static_cast<int16_t>(record);
    load();
  }

  // "[return] = No Change.", the prompt and the answer ("" for no change).
  std::string ask_setting(std::string_view question, int width, bool keep_case,
                          std::string_view offered = {}) {
    new_line(board_);
    print_line(board_, colour(7) + "[return]" + colour(0) + " = No Change.");
    print_line(board_, std::string(question));
    const std::string answer = terminal::field_input(
        board_, {.max_length = width, .keep_case = keep_case, .initial_text = offered});
    // A broken-off entry comes back as an empty answer, so the callers have a single case to treat
    // as no change.
    return terminal::is_abort(answer) ? std::string() : answer;
  }
  // The member pointer lets the L, P and X commands share this code. Two characters keep the level
  // at 99 or less; an empty answer, a 0 or text gives a value under 1 and leaves the old level
  // alone.
  void level_setting(std::string_view question, int16_t store::SubRecord::*field) {
    const int32_t n = value_of(ask_setting(question, 2, false));
    if (n >= 1) {
      sub_.*field = static_cast<int16_t>(n);
      save();
    }
  }

  void name();
  void title_file();
  void location();
  void sub_type();
  void max_messages();
  void max_upload();
  void anonymous();
  void restriction();
  void settings_screen();
  void list_all();
  void insert();
  void remove();

  Visit& visit_;
  board::Board& board_;
  // 0 only until run makes its first go_to; from then on a record number counted from 1.
  int record_ = 0;
  store::SubRecord sub_;
};

void Utility::name() {
  const std::string answer = ask_setting("Enter a new name for this sub-board.", 35, true);
  // An empty answer means no change, and so does a name of one or two characters.
  if (answer.size() <= 2) return;
  sub_.name = answer;
  save();
}

void Utility::title_file() {
  const std::string current = sub_.title_file.trimmed();
  const std::string answer = ask_setting("Enter a new TITLE/RECORD name for this sub-board.", 12,
                                         false, store::lcase(current));
  // The current name is offered in lower case, so the comparison ignores case: accepting the
  // offered text is no rename.
  if (answer.size() <= 2 || store::ucase(answer) == store::ucase(current)) return;
  // Only a plain file name of the message directory.
  if (store::usable_title_name(answer) != answer) return;
  // The title file holds what callers typed: from the line it never becomes a batch file.
  if (board::batch_file_kept_from_call(board_, board_.config.message_directory + answer)) {
    boxed(board_, board::kNoRemoteBatchChange, 4);
    return;
  }
  if (!terminal::ask_yes_no(board_, "-->  [" + store::lcase(answer) + "]? Is this OK?",
                            terminal::Answer::kNo))
    return;
  if (store::rename_title_file(stores(board_), visit_.table, record_, answer) ==
      store::RenameResult::kNameTaken) {
    boxed(board_, "That filename already exists!", 4);
    return;
  }
  // sub_ still has the old title name, as the rename was given the table and the record number.
  // Without this load the next save would write the old name back.
  load();
  print_line(board_, colour(1) + "Done!" + colour(0));
}

void Utility::location() {
  std::string answer = ask_setting("Enter a new LOCATION for this sub-board.  (" + colour(8) +
                                       " FULL PATHNAME! " + colour(0) + ")",
                                   29, false, store::lcase(sub_.location.trimmed()));
  // A dot anywhere in the path is refused, and an answer of one character counts as no change.
  if (answer.size() <= 1 || answer.find('.') != std::string::npos) return;
  // The paths of the sub's files are made by joining location and file name directly, so the
  // backslash has to be stored. The prompt takes 29 characters, which leaves room for it in the
  // 30-byte field.
  if (answer.back() != '\\') answer += '\\';
  // Only a directory that is there: the sub's files are looked for in it, never moved.
  const std::optional<std::filesystem::path> host = board_.pc.dos().try_resolve(answer + "X");
  // The X added above stands for a file in the directory, so parent_path() is the directory
  // itself. With an error code is_directory answers false on a failed lookup where it would
  // otherwise throw.
  std::error_code error;
  if (!host || !std::filesystem::is_directory(host->parent_path(), error)) return;
  // The sub's text and message files are written there: from the line never among the batch
  // files.
  if (board::batch_directory_kept_from_call(board_, answer)) {
    boxed(board_, board::kBatchDirectoryKept, 4);
    return;
  }
  sub_.location = answer;
  save();
}

void Utility::sub_type() {
  const std::string answer = ask_setting(
      "Enter SUB-TYPE specification .. V = Voting only, M = Message only, VM=Both.", 3, false);
  // One V or M anywhere in the answer is enough; an empty answer has neither and changes nothing.
  if (answer.find_first_of("VM") == std::string::npos) return;
  sub_.sub_type = answer;
  save();
}

void Utility::max_messages() {
  const int32_t n = value_of(
      ask_setting("Enter the maximum number of messages for this sub-board.  [5-500]", 3, false));
  // An empty answer counts as 0 and falls under the lower limit, so it needs no test of its own.
  if (n < 5 || n > 500) return;
  sub_.max_messages = static_cast<int16_t>(n);
  save();
}

void Utility::max_upload() {
  const std::string answer =
      ask_setting("Enter the maximum size of uploaded ANSIs/files!!  [0-32767]", 5, false);
  const int32_t n = value_of(answer);
  // 0 is a valid size here, so it has to be told apart from no number at all: "0" holds the digit
  // and is saved, while "" or "abc" also gives 0 but holds none and changes nothing. Five digits
  // can reach 99999, so the upper limit must hold before the cast to 16 bits.
  if (n < 0 || n > 32767 || (n == 0 && answer.find('0') == std::string::npos)) return;
  sub_.max_upload = static_cast<int16_t>(n);
  save();
}

void Utility::anonymous() {
  // There is no answer for no change: whatever is chosen is stored, and the default of No turns
  // anonymous posts off.
  sub_.anonymous_ok = static_cast<int16_t>(
      terminal::ask_yes_no(board_, "Allow anonymous posts here?", terminal::Answer::kNo));
  save();
}

// Return does not mean no change here, unlike in the other settings: it clears the restriction by
// storing a space.
void Utility::restriction() {
  new_line(board_);
  print_line(board_, colour(7) + "[return]" + colour(0) + " = " + colour(4) +
                         "No restriction character." + colour(0));
  print_line(board_, "Enter a new 'restriction character' for this sub-board.");
  const std::string answer = terminal::field_input(board_, {.max_length = 1});
  if (answer.empty() || terminal::is_abort(answer)) {
    sub_.restriction = " ";
  } else if (static_cast<unsigned char>(answer[0]) > 27) {
    // Reached only for codes above 27. The cast to unsigned in the test makes bytes from 128 up
    // count as large and not as negative; a code of 27 or less keeps the old character.
    sub_.restriction = answer.substr(0, 1);
  }
  save();
  terminal::centred_line(
      board_, " Sub-board restriction character is now: [" + sub_.restriction.str() + "] ", 8);
}

// Shows the copy in sub_, not a fresh read of the table. The letters in front are the commands
// that run accepts for each setting.
void Utility::settings_screen() {
  terminal::clear_screen(board_, 1);
  const auto key = [](char k) { return colour(4) + " " + std::string(1, k) + " " + colour(0); };
  const auto number = [](int16_t n) { return store::signed_form(n); };
  print_line(board_, key('N') + " The name of this sub-board : " + colour(9) + sub_.name.trimmed() +
                         " " + colour(4));
  print_line(board_, " \\ " + colour(0) +
                         " Location of this sub's DATA:  " + store::lcase(sub_.location.trimmed()) +
                         " [SUB." + std::to_string(sub_.abs_number) + "]");
  print_line(board_, key('&') + " Title/Record file name here:  " +
                         store::lcase(sub_.title_file.trimmed()));
  print_line(board_, key('A') + " Can users post anonymously :  " +
                         (sub_.anonymous_ok != 0 ? "Yes" : "No"));
  print_line(board_, key('T') + " This sub-type specification:  " + sub_.sub_type.trimmed());
  print_line(board_, key('L') + " Minimum sec level to access: " + number(sub_.access_level));
  print_line(board_, key('P') + " Minimum sec level to  post : " + number(sub_.post_level));
  print_line(board_, key('X') + " Maximum sev level to  post : " + number(sub_.max_post_level));
  print_line(board_, key('M') + " Maximum # of messages here : " + number(sub_.max_messages));
  print_line(board_, key('R') + " Restriction character here : [" + sub_.restriction.str() + "]");
  print_line(board_, key('U') + " Max. size of uploaded msgs : " + number(sub_.max_upload));
  terminal::show_response_range(board_, 45, 47);
}

void Utility::list_all() {
  terminal::clear_screen(board_, 1);
  // Shared by all lines through the lambda below; a negative value means the list was broken off
  // and ends the loop.
  int16_t counter = 0;
  const auto line = [&](const std::string& text) {
    terminal::paged_line(board_, text, terminal::kMayAbort, false, counter);
  };
  line(" #     Sub-Board name       SLevel  Post  Max  Anon  Type  Rest  Uploads  Net#");
  line(std::string(79, '-'));
  const std::vector<store::SubRecord> subs = visit_.table.read_all();
  for (size_t n = 0; n < subs.size() && counter >= 0; ++n) {
    const store::SubRecord& s = subs[n];
    const int record = static_cast<int>(n) + 1;
    // Colour 9 marks the sub being worked on. Name and numbers are given set widths to stay under
    // the headings.
    line((record == record_ ? colour(9) : std::string()) + two_digits(record) + colour(0) + "  " +
         std::string(s.name.view().substr(0, 24)) + "  " + store::ZeroPad(s.access_level, 2) +
         "     " + store::ZeroPad(s.post_level, 2) + "   " + store::ZeroPad(s.max_messages, 3) +
         "   " + (s.anonymous_ok != 0 ? "Yes" : "No ") + "   " + s.sub_type.str() + "  [" +
         s.restriction.str() + "]    " + store::ZeroPad(s.max_upload, 5) + "   " +
         (s.net_number != 0 ? store::ZeroPad(s.net_number, 4) : std::string("None")));
  }
  load();
}

void Utility::insert() {
  if (!terminal::ask_yes_no(board_, "Insert a sub-board AFTER this one?", terminal::Answer::kNo))
    return;
  // The result is the new sub's record number: after record 3 it is 4. Subs behind it move down by
  // one. 0 means that none was added.
  const int added = visit_.table.insert_after(record_);
  if (added == 0) {
    print_line(board_, colour(4) + "No more sub-boards can be added." + colour(0));
    return;
  }
  // Must come before the sub is opened below, which goes by record_.
  go_to(added);
  {
    // Opening the new sub lays down its empty files.
    const store::OpenSub created(stores(board_), visit_.table, record_);
  }
  terminal::boxed_pair(board_, board::ResponseText(board_, 194), board::ResponseText(board_, 195),
                       4);
}

void Utility::remove() {
  // The last sub cannot go: go_to needs a record to land on afterwards.
  if (visit_.table.total() <= 1) {
    new_line(board_);
    print_line(board_, colour(4) + "You must have at least one sub-board.." + colour(0));
    return;
  }
  if (!terminal::ask_yes_no(board_, "Remove this sub-board from the list?", terminal::Answer::kNo))
    return;
  if (!terminal::ask_yes_no(board_, "ARE YOU SURE??  Ok to kill this sub?", terminal::Answer::kNo))
    return;
  store::remove_sub(stores(board_), visit_.table, record_);
  // The subs behind the removed one have moved up, so the same number now means the next sub. If
  // the last was removed the number is lowered: record 5 of 5 becomes min(5, 4) = 4. The reload
  // matters as well, since the save at the end of run would otherwise write the removed sub's
  // settings over another.
  go_to(std::min<int>(record_, visit_.table.total()));
  boxed(board_, "That sub board has been removed from the system.", 4);
}

void Utility::run() {
  // record() can be 0, which is no record to load; the utility then starts at the first sub.
  const int start = visit_.record() != 0 ? visit_.record() : 1;
  // The visit lets go of its sub before settings and files are changed here.
  visit_.close_sub();
  go_to(start);
  terminal::clear_screen(board_, board_.user.clear_screens);
  terminal::centred_line(board_, " Tarnwick Sub-Board Utility ", 9);
  while (!board_.call.ending()) {
    const int total = visit_.table.total();
    new_line(board_);
    print_line(board_, colour(5) + "Current sub  -->  " + sub_.name.trimmed() + "  \xC4  (#" +
                           std::to_string(record_) + ")" + colour(0));
    print_text(board_, colour(3) + "Enter command. (Q=Quit),(?):" + colour(0) + " ");
    const std::string key = terminal::get_key(board_, terminal::KeyMode::kNumbered);
    if (!key.empty() && key[0] >= '0' && key[0] <= '9') {
      const int n = std::stoi(key);
      // A number outside the table is passed over and the prompt comes again.
      if (n >= 1 && n <= total) go_to(n);
      continue;
    }
    // Empty and longer keys are left out here, so key[0] below is the whole command.
    if (key.size() != 1) continue;
    const char k = key[0];
    if (std::string_view("+>.]").find(k) != std::string_view::npos) {
      // Going on from the last sub leads to the first, and back from the first to the last: with 5
      // subs, + at 5 gives 1 and - at 1 gives 5.
      go_to(record_ >= total ? 1 : record_ + 1);
    } else if (std::string_view("-<,[").find(k) != std::string_view::npos) {
      go_to(record_ <= 1 ? total : record_ - 1);
    } else if (k == 'N') {
      name();
    } else if (k == '&') {
      title_file();
    } else if (k == '\\') {
      location();
    } else if (k == 'T') {
      sub_type();
    } else if (k == 'L') {
      level_setting("Enter the security level needed to access this sub-board.  [1-99]",
                    &store::SubRecord::access_level);
    } else if (k == 'P') {
      level_setting("Enter the security level needed to POST on this sub-board.  [1-99]",
                    &store::SubRecord::post_level);
    } else if (k == 'X') {
      level_setting("Enter the MAXIMUM access level for posters here.  [1-99]",
                    &store::SubRecord::max_post_level);
    } else if (k == 'M') {
      max_messages();
    } else if (k == 'U') {
      max_upload();
    } else if (k == 'A') {
      anonymous();
    } else if (k == 'R') {
      restriction();
    } else if (k == '?') {
      settings_screen();
    } else if (k == '*') {
      list_all();
    } else if (k == 'I') {
      insert();
    } else if (k == 'K') {
      remove();
    } else if (k == 'Q') {
      break;
    }
  }
  // Reached by Q and by the end of the call alike. It writes the whole copy once more, which
  // relies on sub_ still belonging to record_.
  save();
}

}  // namespace

void run_sub_utility(Visit& visit) {
  Utility(visit).run();
}

}  // namespace tw::msgbase
