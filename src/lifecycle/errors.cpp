#include "lifecycle/errors.h"

#include <new>

#include "board/board.h"
#include "board/number_text.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/start_up.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;

// The start-up's way out: a clear screen, every file closed, the message centred at row 10.
platform::ProgramEnd stop_at_start(board::Board& b, std::string_view message) {
  b.pc.screen().cls();
  b.open.close_all();
  b.pc.screen().locate(10, 1);
  b.user.ansi = 1;
  terminal::centred_line(b, message, 8);
  terminal::new_line(b);
  terminal::new_line(b);
  return platform::ProgramEnd::exit(1);
}

void log(board::Board& b, const std::string& entry) {
  b.activity.append(entry);
}

}  // namespace

platform::ProgramEnd start_up_failed(board::Board& b) {
  platform::DosFileSystem& dos = b.pc.dos();
  const std::string unload = b.files[board::FileNameTable::kBatch] + "UNLOAD.@SC";
  // Deleting is best effort: the message matters more than a file that will not go.
  const auto remove = [&dos](const std::string& path) {
    try {
      dos.delete_if_present(path);
    } catch (const platform::RuntimeError&) {
    }
  };
  bool reload = false;
  try {
    reload = dos.file_size(unload) > 0;
  } catch (const platform::RuntimeError&) {
  }
  if (!reload) return stop_at_start(b, " You have a bad or missing configuration! ");
  platform::ProgramEnd end = stop_at_start(b, " BBS Failed to Reload -- Please try it again. ");
  remove(unload);
  for (const std::string_view drop : kDropFiles)
    remove(b.system_directory + std::string(drop));
  return end;
}

platform::ProgramEnd resp_missing(board::Board& b) {
  return stop_at_start(b, " The  RESP.EXE  file is missing from the system! ");
}

void report_call_failure(board::Board& b, int number) {
  b.call.end_call(board::CallEnd::kRuntimeError);
  terminal::new_line(b);
  terminal::new_line(b);
  const auto say = [&b](int c, std::string_view text) {
    terminal::print_line(b, colour(c) + std::string(text) + colour(0));
  };
  switch (number) {
    case kStringSpaceError:
      say(6, "Yikes!  You have corrupted my string space!");
      // There is no string heap of fixed size to measure: the memory ran out, so none is free.
      log(b, "\r" + colour(6) + "Memory Overflow!  FRE(0) =" + board::signed_form(0) + colour(0));
      break;
    case kOverflowError:
    case kTypeMismatchError:
      say(6, "Numerical overflow attempted.  Nice try.");
      log(b, "\r" + colour(6) + "Numerical overflow attempt!" + colour(0));
      break;
    case kPathNotFoundError:
      say(6, "Yikes!  Hunks of me have disappeared!!  Gotta go!");
      log(b, "\r" + colour(9) + " PATHNAME CORRUPTION!  (SUBS? FILES?) " + colour(0));
      break;
    default:
      say(8, " Help me!  Irrecoverable BBS error!  Gotta save myself!  Ahh! ");
      log(b, "\r" + colour(9) + " BBS ERROR #" + board::signed_form(number) + "! " + colour(0));
      break;
  }
}

void call_error_handler(board::Board& board, const platform::RuntimeError& error) {
  report_call_failure(board, error.code());
}

platform::ProgramEnd end_of_call_failed(board::Board& b, int number) {
  platform::Screen& screen = b.pc.screen();
  screen.color(7, 0);
  screen.print("Error!  Error #" + board::signed_form(number));
  screen.new_line();
  screen.new_line();
  if (number == kDiskFullError) {
    screen.print("FREE UP SOME SPACE ON YOUR HARDDISK, MAN!");
    screen.new_line();
  } else if (number == kTooManyFilesError) {
    screen.print("There are 'TOO MANY FILES..'  Edit your CONFIG.SYS");
    screen.new_line();
    screen.print("file, and push FILES to 20.  (FILES=20)..");
    screen.new_line();
  }
  b.open.close_all();
  return platform::ProgramEnd::exit(1);
}

platform::ProgramEnd run_call(board::Board& b, const CallBody& body) {
  std::optional<int> failure;
  try {
    if (std::optional<platform::ProgramEnd> end = body()) return *end;
  } catch (const platform::RuntimeError& e) {
    failure = e.code();
  } catch (const std::bad_alloc&) {
    failure = kStringSpaceError;
  }
  if (failure) {
    // A failure inside the handler itself is not retried: it stops the program.
    try {
      report_call_failure(b, *failure);
    } catch (const platform::RuntimeError& e) {
      return end_of_call_failed(b, e.code());
    } catch (const std::bad_alloc&) {
      return end_of_call_failed(b, kStringSpaceError);
    }
  }
  return end_of_call(b);
}

}  // namespace tw::lifecycle
