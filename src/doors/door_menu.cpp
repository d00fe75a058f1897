#include "doors/door_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "doors/door_access.h"
#include "doors/door_utility.h"
#include "doors/leave_for_door.h"
#include "platform/pc/pc.h"
#include "store/doors/door_file.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "users/sysop_password.h"

namespace tw::doors {

namespace {

using terminal::colour;
using terminal::Flow;

// Chooses between the caller's list and the utility once the file holds a door; with no door both
// go to no_doors.
enum class Mode { kCaller, kSysop };

constexpr int kLevelSeesMissingFile = 90;  // above it the caller is told which file is missing

void box(board::Board& b, std::string_view text) {
  terminal::boxed_title(b, text, 4, 0, terminal::BoxStyle::kWhole);
}

// A door open to the caller: its record number and its record as the list shows it.
struct OpenDoor {
  int number;
  store::DoorRecord door;
};

// The doors open to the caller, in record order.
std::vector<OpenDoor> open_doors(board::Board& b, const store::DoorFile& file) {
  std::vector<OpenDoor> open;
  for (int k = 1; k <= file.count(); ++k) {
    store::DoorRecord door = file.read(k);
    if (door_open_to(door, b.user, b.call.remote())) open.push_back({k, std::move(door)});
  }
  return open;
}

void list_doors(board::Board& b, const std::vector<OpenDoor>& open) {
  const bool ansi = b.user.ansi != 0;
  int16_t lines = 0;
  terminal::new_line(b);
  if (ansi) {
    for (const int n : {33, 34, 35}) {
      terminal::tab_to(b, 16);
      terminal::print_line(b, board::ResponseText(b, n));
    }
  } else {
    terminal::print_line(b, "  No  Door program name         Times used");
    terminal::print_line(b, "  --  -----------------         ----------");
  }
  for (size_t i = 0; i < open.size() && lines >= 0; ++i) {
    const store::DoorRecord& door = open[i].door;
    const std::string number = store::ZeroPad(static_cast<int64_t>(i + 1), 2);
    const std::string name = store::rtrim(door.name.view().substr(0, 25));
    const std::string used = store::ZeroPad(door.times_used, 4);
    if (ansi) {
      terminal::tab_to(b, 16);
      terminal::print_text(b, "\xB3" + colour(1) + " " + number + " " + colour(0) + "\xB3" +
                                  colour(door.local_only != 0 ? 2 : 5) + " " + name);
      terminal::tab_to(b, 49);
      terminal::paged_line(
          b, colour(0) + "\xB3" + colour(4) + "    " + used + "    " + colour(0) + "\xB3",
          terminal::kMayAbort, false, lines);
    } else {
      terminal::print_text(b, "  " + number + "  " + name);
      terminal::tab_to(b, 36);
      terminal::paged_line(b, used, terminal::kMayAbort, false, lines);
    }
  }
  if (ansi && lines >= 0) {
    terminal::tab_to(b, 16);
    terminal::paged_line(b, board::ResponseText(b, 36), terminal::kMayAbort, false, lines);
  }
}

// The door chosen from the list: its checks, then the call leaves for it. True when the call
// has left (or is ending).
bool run_door(board::Board& b, store::DoorFile& file, int number) {
  store::DoorRecord door = file.read(number);
  const std::string name = door.name.trimmed();
  const std::string batch = door.batch_file.trimmed();
  const auto out_of_service = [&b, &name] {
    b.activity.append("\r" + colour(8) + "_Door '" + name + "' out of service!_" + colour(0));
    box(b, "That door is out of service for now.");
  };
  if (!batch_file_exists(b, batch)) {
    if (b.user.security_level > kLevelSeesMissingFile) {
      box(b, "Filename --> " + batch + " not found!");
    } else {
      out_of_service();
    }
    return false;
  }
  if (b.user.ansi == 0 && door.needs_ansi != 0) {
    box(b, board::ResponseText(b, 150));
    return false;
  }
  if (local_only_refused(door, b.user, b.call.remote())) {
    box(b, board::ResponseText(b, 241));
    return false;
  }
  // A local logon's door runs at the console, and an attached console has no terminal to lend.
  if (!b.call.remote() && !b.pc.console_lends_terminal()) {
    box(b, "Doors at a local logon need the board's own console, not an attached one.");
    return false;
  }
  if (door.times_used < INT32_MAX) ++door.times_used;
  file.write(number, door);
  b.activity.append("\r" + colour(5) + "Ran Door --> " + name + colour(0));
  b.pc.screen().view_print(1, b.call.text_rows);
  b.pc.screen().cls();
  terminal::clear_screen(b, b.user.clear_screens);
  terminal::new_line(b);
  terminal::centred_line(b, " Please wait .. Loading " + name + " ", 8);
  if (DropFileWriter(b, batch, door.drop_file_type()) == DoorLeave::kLeft) return true;
  out_of_service();
  return b.call.ending();
}

// The prompt under the list, until the caller picks a door that runs, quits, or asks for the
// list again (then true).
bool prompt_loop(board::Board& b, store::DoorFile& file, const std::vector<OpenDoor>& open) {
  const std::string last = std::to_string(open.size());
  bool list_again = false;
  terminal::Menu menu{.prompt = [&last](board::Board& board) {
    terminal::new_line(board);
    terminal::print_text(
        board, colour(3) + "Enter door number [1-" + last + "], (?), (Q)uit:" + colour(0) + " ");
  }};
  menu.key_mode = terminal::KeyMode::kNumbered;
  menu.log_answers = false;
  menu.number = [&](board::Board& board, int32_t choice) {
    terminal::new_line(board);
    if (choice < 1 || choice > static_cast<int32_t>(open.size())) return Flow::kStay;
    return run_door(board, file, open[static_cast<size_t>(choice - 1)].number) ? Flow::kLeave
                                                                               : Flow::kStay;
  };
  menu.commands = {
      {.keys = "?*",
       .run =
           [&list_again](board::Board& board) {
             terminal::new_line(board);
             list_again = true;
             return Flow::kLeave;
           }},
      {.keys = "Q",
       .run =
           [](board::Board& board) {
             terminal::new_line(board);
             return Flow::kLeave;
           }},
      {.keys = "!",
       .run =
           [&](board::Board& board) {
             terminal::new_line(board);
             if (users::sysop_password_check(board)) door_utility(board, file);
             list_again = file.count() > 0;
             return Flow::kLeave;
           }},
  };
  menu.otherwise = [](board::Board& board, std::string_view answer) {
    terminal::new_line(board);
    return terminal::is_abort(answer) ? Flow::kLeave : Flow::kStay;
  };
  terminal::run_menu(b, menu);
  return list_again && !b.call.ending();
}

// Lists the doors open to the caller and prompts under the list, until the prompt leaves without
// asking for the list again or no door is open any more.
void list_loop(board::Board& b, store::DoorFile& file, std::vector<OpenDoor> open) {
  while (true) {
    list_doors(b, open);
    if (open.empty() || !prompt_loop(b, file, open)) return;
    open = open_doors(b, file);
  }
}

// No door at all: the sysop may create the first one and go on to the utility.
void no_doors(board::Board& b, store::DoorFile& file) {
  box(b, "There are no external programs available!");
  if (!store::is_sysop(b.user)) return;
  if (!terminal::ask_yes_no(b, "Create a new DOOR-area?", terminal::Answer::kNo)) return;
  if (!users::sysop_password_check(b)) return;
  file.create_first(store::new_door_record(b.files[store::FileNameTable::kBatch],
                                           store::DateStamp(b.pc.clock())));
  door_utility(b, file);
}

void door_menu(board::Board& b, Mode mode) {
  store::DoorFile file(stores(b));
  if (file.count() == 0) {
    no_doors(b, file);
  } else if (mode == Mode::kSysop) {
    door_utility(b, file);
  } else if (std::vector<OpenDoor> open = open_doors(b, file); open.empty()) {
    box(b, "There are no external programs available!");
  } else {
    list_loop(b, file, std::move(open));
  }
}

}  // namespace

void door_menu(board::Board& board) {
  door_menu(board, Mode::kCaller);
}

// This path asks for no password when doors exist; with none, no_doors asks for it before creating
// the first.
void door_maintenance(board::Board& board) {
  door_menu(board, Mode::kSysop);
}

}  // namespace tw::doors
