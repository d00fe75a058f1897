// The door utility's dialogues that change one field of the current door: its drop file, name,
// batch file, level and restriction character.
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "doors/utility_session.h"
#include "editor/editor.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/doors/door_record.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "users/typed_text.h"

namespace tw::doors {

namespace {

using terminal::Answer;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;

constexpr size_t kBatchFileWidth = decltype(store::DoorRecord::batch_file)::kWidth;

void box(board::Board& b, std::string_view text) {
  terminal::boxed_title(b, text, 4, 0, terminal::BoxStyle::kWhole);
}

// Writes the template for a batch file that is not there yet; false (after saying why) when the
// file cannot be made, for a directory that does not exist or a name DOS cannot hold.
bool create_from_template(board::Board& b, const std::string& path, std::string_view door_name) {
  platform::DosFileSystem& dos = b.pc.dos();
  try {
    dos.write_file_atomically(path,
                              batch_template(b.system_directory, dos.current_drive(), door_name));
    return true;
  } catch (const platform::RuntimeError&) {
    box(b, "Can not create " + platform::dos_name::lower(path) + " there!");
    return false;
  }
}

}  // namespace

bool UtilitySession::change_drop_file() {
  for (const int n : {209, 210, 211, 212, 213, 214, 216, 217, 218})
    print_line(b, board::ResponseText(b, n));
  new_line(b);
  terminal::print_text(b, colour(3) + "Choose door format: [CR=No change]" + colour(0) + ": ");
  const std::string key = terminal::get_key(b, terminal::KeyMode::kHot);
  new_line(b);
  store::DropFileType type = door.drop_file_type();
  if (key == "1") {
    type = store::DropFileType::kChainTxt;
  } else if (key == "2") {
    type = store::DropFileType::kDorinfo;
  } else if (key == "3") {
    type = store::DropFileType::kDoorSys;
  } else if (key == "N") {
    type = store::DropFileType::kNone;
  } else {
    return false;
  }
  door.drop_file = static_cast<int16_t>(type);
  return true;
}

bool UtilitySession::change_name() {
  print_line(b, "Enter a new name for this door program.");
  const std::string name = door.name.trimmed();
  const std::string entry = terminal::get_line(
      b, {.max_length = 30, .keep_case = true, .line_break = true, .initial_text = name});
  // Three characters make the shortest name taken; a shorter entry, the empty one included, leaves
  // the old name.
  if (terminal::is_abort(entry) || entry.size() <= 2) return false;
  door.name = entry;
  return true;
}

// Which file a door runs decides what GO.BAT holds: a remote call changes it only when the host
// settings allow remote batch editing.
bool UtilitySession::change_batch_file() {
  if (!may_change_batch_files(b)) return false;
  print_line(b, "Enter the name of the " + colour(4) + "batch file" + colour(0) +
                    " to start the door.  (" + colour(8) + " FULL PATHNAMES! " + colour(0) + ")");
  const std::string& batch_directory = b.files[store::FileNameTable::kBatch];
  const std::string offered = platform::dos_name::lower(batch_directory);
  std::string entry = terminal::get_line(b, {.max_length = static_cast<int>(offered.size()) + 12,
                                             .line_break = true,
                                             .initial_text = offered});
  if (terminal::is_abort(entry) || entry.size() <= 1 || entry.back() == '\\') return false;
  if (entry.find(".BAT") == std::string::npos) entry += ".BAT";
  if (entry.find("GENERIC.BAT") != std::string::npos) {
    box(b, "You can not use 'GENERIC' as the name of your batch file.");
    return false;
  }
  if (entry == door.batch_file.trimmed()) return false;
  // The record holds 40 characters: a longer path would be cut into another file's name.
  if (entry.size() > kBatchFileWidth) {
    box(b, "A batch file's full name may have 40 characters at most.");
    return false;
  }
  const std::string shown = platform::dos_name::lower(entry);
  if (!terminal::ask_yes_no(b, "-->  [" + shown + "]? Is this OK?", Answer::kNo)) return false;
  if (batch_file_exists(b, entry)) {
    box(b, "Batchfile name changed.  (That .BAT file exists)");
  } else {
    if (!create_from_template(b, entry, door.name.view())) return false;
    terminal::boxed_pair(b, board::ResponseText(b, 148), board::ResponseText(b, 149), 4);
    if (terminal::ask_yes_no(b, "Would you like to edit the batch file now?", Answer::kNo)) {
      editor::edit_text_file(b, entry);
    }
  }
  door.batch_file = entry;
  return true;
}

bool UtilitySession::change_level() {
  print_line(b, "Enter the security level needed to run this door program.");
  const std::string entry = terminal::get_line(b, {.max_length = 2, .line_break = true});
  if (terminal::is_abort(entry)) return false;
  const long level = users::numeric_value_rounded(entry);
  // Zero counts as no change, so this dialogue cannot set level 0. Two characters at most keep the
  // value well inside int16_t.
  if (level == 0) return false;
  door.security_level = static_cast<int16_t>(level);
  return true;
}

// Unlike the other dialogues this one returns nothing and writes the record itself, also when the
// entry was refused and the character stayed the same.
void UtilitySession::change_restriction() {
  new_line(b);
  print_line(b, colour(7) + "[return]" + colour(0) + " = " + colour(4) +
                    "No restriction character." + colour(0));
  new_line(b);
  print_line(b, "Enter a new 'restriction character' for this door program.");
  const std::string entry = terminal::get_line(b, {.max_length = 1, .line_break = true});
  if (entry.empty()) {
    // A blank is the stored form of no restriction, which door_open_to tests with blank().
    door.restriction = " ";
  } else if (!terminal::is_abort(entry) && static_cast<unsigned char>(entry[0]) > 27) {
    door.restriction = entry.substr(0, 1);
  }
  new_line(b);
  terminal::centred_line(b, " Door restriction character is now: [" + door.restriction.str() + "] ",
                         8);
  write_door();
}

}  // namespace tw::doors
