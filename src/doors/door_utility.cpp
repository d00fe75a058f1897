/*
 * Runs the sysop's command loop over the door list, with one UtilitySession holding the current
 * door's number and a copy of its record. Keys reach the session's members through two wrappers:
 * act runs a command, change runs a field dialogue that writes the door when it reports a change.
 * Moving to another door replaces the copy from the door file, so an edit has to be written before
 * load is called again. Removing the last door sets done, which ends the loop and skips the
 * closing write.
 */
#include "doors/door_utility.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "doors/utility_session.h"
#include "editor/editor.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/doors/door_file.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"

namespace tw::doors {

namespace {

using terminal::Answer;
using terminal::colour;
using terminal::Flow;
using terminal::new_line;
using terminal::print_line;

std::string lower(std::string_view text) {
  return platform::dos_name::lower(text);
}

std::string yes_no(int16_t flag) {
  return flag != 0 ? "Yes" : "No";
}

// Matches on part of the text, so a directory in front does not matter: C:\BBS\GENERIC.BAT counts
// as generic. The comparison is case-sensitive and finds the name in upper case only.
bool uses_generic(const store::DoorRecord& door) {
  return door.batch_file.trimmed().find("GENERIC.BAT") != std::string::npos;
}

// A field dialogue with its note that Enter leaves the field as it is; the door is written when
// the field changed.
void field(UtilitySession& s, bool (UtilitySession::*dialogue)()) {
  new_line(s.b);
  print_line(s.b, colour(7) + "[return]" + colour(0) + " = No Change.");
  new_line(s.b);
  // The dialogue works on the session's current door. When it returns false, nothing is written.
  if ((s.*dialogue)()) s.write_door();
}

void prompt(UtilitySession& s) {
  new_line(s.b);
  print_line(s.b, colour(5) + "Current door --> " + (s.door.local_only != 0 ? colour(2) : "") +
                      s.door.name.trimmed() + "  \xC4  (#" + std::to_string(s.current) + ")" +
                      colour(0));
  terminal::print_text(s.b, colour(3) + "Enter command. (Q),(?):" + colour(0) + " ");
}

}  // namespace

// The record is read over the old copy, so unwritten changes to the previous door are lost. Door
// numbers start at 1, and the callers here keep the number between 1 and doors.count().
void UtilitySession::load(int number) {
  current = number;
  door = doors.read(number);
}

// Writes the whole record under the current number, so current and door must belong together
// whenever this is called.
void UtilitySession::write_door() {
  doors.write(current, door);
}

void UtilitySession::show_settings() {
  terminal::clear_screen(b, b.user.clear_screens);
  new_line(b);
  const std::string batch = lower(door.batch_file.trimmed());
  print_line(b, colour(4) + " N " + colour(0) + " The name of this door : " + colour(8) +
                    door.name.trimmed() + " " + colour(4));
  print_line(b, " \\ " + colour(0) + " Batch file to execute :  " + batch);
  // The E line is shown only where edit_batch_file would go on: that command turns a generic batch
  // file away.
  if (!uses_generic(door)) {
    print_line(b, colour(5) + " E " + colour(0) + " Edit above batch file :  " + batch);
  }
  // The type's description is picked by adding the enum's value to 203, so a type with the value 2
  // shows response 205. The values of DropFileType and the order of these responses have to stay
  // in step.
  print_line(b, colour(4) + " F " + colour(0) + " Information file type :  " +
                    board::ResponseText(b, 203 + static_cast<int>(door.drop_file_type())));
  new_line(b);
  print_line(b, colour(4) + " L " + colour(0) +
                    " Seclevel needed to run: " + store::signed_form(door.security_level));
  print_line(
      b, colour(4) + " A " + colour(0) + " Needs ANSI to run     :  " + yes_no(door.needs_ansi));
  print_line(
      b, colour(4) + " S " + colour(0) + " Run door LOCALLY only?:  " + yes_no(door.local_only));
  print_line(b, colour(4) + " R " + colour(0) + " Restriction character : [" +
                    door.restriction.str() + "]");
  new_line(b);
  for (int n = 48; n <= 50; ++n)
    print_line(b, board::ResponseText(b, n));
}

void UtilitySession::ask_ansi() {
  door.needs_ansi =
      terminal::ask_yes_no(b, "Does this door require ANSI emulation?", Answer::kYes) ? 1 : 0;
  write_door();
}

void UtilitySession::set_local_only() {
  terminal::boxed_title(b, board::ResponseText(b, 242), 4, 0, terminal::BoxStyle::kTopAndMiddle);
  terminal::boxed_title(b, board::ResponseText(b, 243), 4, 0, terminal::BoxStyle::kMiddle);
  terminal::boxed_title(b, board::ResponseText(b, 244), 4, 0, terminal::BoxStyle::kMiddleAndBottom);
  // Answering No clears just this flag. The level, drop file and ANSI need keep the values they
  // have, including those set by an earlier Yes.
  door.local_only = 0;
  if (terminal::ask_yes_no(b, "Should this door run only LOCALLY?", Answer::kNo)) {
    door.local_only = 1;
    // Yes overrides three other fields as well. A door at level 20 with CHAIN.TXT becomes level 99
    // with no drop file, and the old values are not kept for a later No.
    door.security_level = 99;
    door.drop_file = static_cast<int16_t>(store::DropFileType::kNone);
    door.needs_ansi = 0;
    terminal::boxed_pair(b, board::ResponseText(b, 245), board::ResponseText(b, 246), 5);
  }
  write_door();
}

void UtilitySession::edit_batch_file() {
  // The generic case is answered with its own message first, before the permission check and the
  // question.
  if (uses_generic(door)) {
    terminal::boxed_pair(b, board::ResponseText(b, 317), board::ResponseText(b, 318), 4);
    return;
  }
  if (!may_change_batch_files(b)) return;
  const std::string batch = door.batch_file.trimmed();
  if (terminal::ask_yes_no(b, "Edit '" + lower(batch) + "'?", Answer::kNo)) {
    editor::edit_text_file(b, batch);
  }
}

void UtilitySession::kill_door() {
  if (!terminal::ask_yes_no(b, "Remove this door program from the BBS", Answer::kNo)) return;
  if (!terminal::ask_yes_no(b, "ARE YOU SURE??  Ok to kill this door?", Answer::kNo)) return;
  const std::string batch = door.batch_file.trimmed();
  // Asked while the door is still in the list, because the check is given its number. An empty
  // reason means the file may be deleted; otherwise the reason is shown and the file stays.
  const std::string kept = batch_file_kept_because(b, doors, current, batch);
  if (kept.empty()) {
    // A delete that fails is swallowed, so it does not stop the record from being removed below.
    try {
      b.pc.dos().delete_if_present(batch);
    } catch (const platform::RuntimeError&) {
    }
  } else {
    print_line(b,
               colour(5) + "The batch file " + lower(batch) + " stays: " + kept + "." + colour(0));
  }
  doors.remove(current);
  // With no door left there is nothing to load. Setting done makes act leave the menu and keeps
  // door_utility from writing the removed record back.
  if (doors.count() == 0) {
    done = true;
    return;
  }
  // Stays at the same number unless that is now past the end. Removing door 2 of 5 loads number 2
  // again; removing door 5 of 5 leaves a count of 4, so door 4 is loaded.
  load(std::min(current, doors.count()));
  new_line(b);
  terminal::centred_line(b, " That door program has been removed. ", 9);
}

void UtilitySession::insert_door() {
  if (!terminal::ask_yes_no(b, "Insert a new door program AFTER this one?", Answer::kNo)) return;
  // The new record starts from the batch directory and the current date. Loading current + 1
  // afterwards makes the inserted door the current one, ready for its fields to be filled in.
  doors.insert_after(current, store::new_door_record(b.files[store::FileNameTable::kBatch],
                                                     store::DateStamp(b.pc.clock())));
  load(current + 1);
  terminal::boxed_pair(b, board::ResponseText(b, 146), board::ResponseText(b, 147), 4);
}

void UtilitySession::next_door() {
  // Wraps round from the last door to door 1; previous_door wraps the other way.
  load(current >= doors.count() ? 1 : current + 1);
}

void UtilitySession::previous_door() {
  load(current <= 1 ? doors.count() : current - 1);
}

void UtilitySession::list_doors() {
  terminal::clear_screen(b, b.user.clear_screens);
  new_line(b);
  print_line(b, "#   Program/door name         Sec. Lvl  Restr  ANSI?  Batchfile");
  print_line(b, std::string(79, '-'));
  int16_t lines = 0;
  // The line counter is handed to paged_line, and the loop stops once it has become negative,
  // which is how an abort at the pager ends the list early.
  for (int k = 1; k <= doors.count() && lines >= 0; ++k) {
    // Read into a record of its own, so listing leaves the session's current door as it was.
    const store::DoorRecord d = doors.read(k);
    // The current door's number is marked with colour 9, and colour 2 marks a local-only door as
    // it does in the prompt. Numbers are padded, so door 3 shows as 03.
    const std::string text = (k == current ? colour(9) : "") + store::ZeroPad(k, 2) +
                             colour(d.local_only != 0 ? 2 : 5) + "  " + d.name.str().substr(0, 25) +
                             colour(0) + "    " + store::ZeroPad(d.security_level, 2) + "      [" +
                             d.restriction.str() + "]    " + (d.needs_ansi != 0 ? "Yes" : "No.") +
                             "   " + d.batch_file.str().substr(0, 25);
    terminal::paged_line(b, text, terminal::kMayAbort, false, lines);
  }
  terminal::print_text(b, colour(0));
}

void door_utility(board::Board& board, store::DoorFile& doors) {
  // The menu's handlers hold references to this local session, so it has to outlive run_menu,
  // which it does as both are in this function.
  UtilitySession s{board, doors, 1, {}, false};
  s.load(1);
  terminal::clear_screen(board, board.user.clear_screens);
  new_line(board);
  terminal::centred_line(board, " Tarnwick Door Utility ", 9);
  new_line(board);

  // Every command's answer is followed by a line end; a command acts on the current door.
  const auto act = [&s](void (UtilitySession::*command)()) {
    // The session is captured by reference, as it is shared by the handlers, but the member
    // pointer by value, because act's parameter is gone by the time the command runs.
    return [&s, command](board::Board& b) {
      new_line(b);
      (s.*command)();
      return s.done ? Flow::kLeave : Flow::kStay;
    };
  };
  const auto change = [&s](bool (UtilitySession::*dialogue)()) {
    return [&s, dialogue](board::Board& b) {
      new_line(b);
      field(s, dialogue);
    };
  };
  terminal::Menu menu{.prompt = [&s](board::Board&) { prompt(s); }};
  menu.key_mode = terminal::KeyMode::kNumbered;
  menu.log_answers = false;
  menu.number = [&s](board::Board& b, int32_t number) {
    new_line(b);
    // A number outside the list is ignored and the current door stays: with 4 doors, 0 and 5 both
    // do nothing.
    if (number >= 1 && number <= s.doors.count()) s.load(number);
    return Flow::kStay;
  };
  // R goes through act although it changes a field, because change_restriction returns nothing
  // that field could test. The act wrapper itself writes no door afterwards.
  menu.commands = {
      {.keys = "?", .run = act(&UtilitySession::show_settings)},
      {.keys = "A", .run = act(&UtilitySession::ask_ansi)},
      {.keys = "S", .run = act(&UtilitySession::set_local_only)},
      {.keys = "E", .run = act(&UtilitySession::edit_batch_file)},
      {.keys = "F", .run = change(&UtilitySession::change_drop_file)},
      {.keys = "N", .run = change(&UtilitySession::change_name)},
      {.keys = "\\", .run = change(&UtilitySession::change_batch_file)},
      {.keys = "L", .run = change(&UtilitySession::change_level)},
      {.keys = "R", .run = act(&UtilitySession::change_restriction)},
      {.keys = "K", .run = act(&UtilitySession::kill_door)},
      {.keys = "I", .run = act(&UtilitySession::insert_door)},
      {.keys = "+>.]", .run = act(&UtilitySession::next_door)},
      {.keys = "-<,[", .run = act(&UtilitySession::previous_door)},
      {.keys = "*", .run = act(&UtilitySession::list_doors)},
      {.keys = "Q",
       .run =
           [](board::Board& b) {
             new_line(b);
             return Flow::kLeave;
           }},
  };
  // Takes the answers that match no command: an abort leaves the utility like Q, anything else
  // just brings the prompt back.
  menu.otherwise = [](board::Board& b, std::string_view answer) {
    new_line(b);
    return terminal::is_abort(answer) ? Flow::kLeave : Flow::kStay;
  };
  terminal::run_menu(board, menu);
  // On Q and at the call's end the current door is written once more; a removed one is gone.
  if (!s.done) s.write_door();
}

}  // namespace tw::doors
