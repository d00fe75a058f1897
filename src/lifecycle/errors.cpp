#include "lifecycle/errors.h"
#include "board/call_time.h"

#include <new>

#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/start_up.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;

// The message without the blanks that centre it, and what caused it.
std::string refusal(std::string_view message, std::string_view cause) {
  const size_t first = message.find_first_not_of(' ');
  const size_t last = message.find_last_not_of(' ');
  std::string text(first == std::string_view::npos ? std::string_view()
                                                   : message.substr(first, last - first + 1));
  if (!cause.empty()) text += " (" + std::string(cause) + ")";
  return text;
}

// The start-up's way out: a clear screen, every file closed, the message centred at row 10; the
// sysop is also told why on standard error.
platform::ProgramEnd stop_at_start(board::Board& b, std::string_view message,
                                   std::string_view cause) {
  b.pc.screen().cls();
  b.open.close_all();
  b.pc.screen().locate(10, 1);
  b.user.ansi = 1;
  terminal::centred_line(b, message, 8);
  terminal::new_line(b);
  terminal::new_line(b);
  return platform::ProgramEnd::exit(1, refusal(message, cause));
}

void log(board::Board& b, const std::string& entry) {
  b.activity.append(entry);
}

// A caller whose call cannot be resumed is not left on a line nobody answers: DTR drops, which
// hangs up the modem. Nothing when the configuration never said which port the modem is on.
void drop_caller(board::Board& b) {
  if (b.config.port_speed == 0 || b.config.com_port < 1 || b.config.com_port > 4) return;
  try {
    open_port(b, b.config.port_speed);
    b.port.PortSetDtr(0);
    board::WaitSeconds(b.pc, 2);
  } catch (const platform::RuntimeError&) {
  }
}

}  // namespace

platform::ProgramEnd start_up_failed(board::Board& b, std::string_view cause) {
  platform::DosFileSystem& dos = b.pc.dos();
  const std::string unload = b.files[store::FileNameTable::kBatch] + "UNLOAD.@SC";
  const auto exists = [&dos](const std::string& path) {
    try {
      return dos.file_size(path) > 0;
    } catch (const platform::RuntimeError&) {
      return false;
    }
  };
  // Deleting is best effort: the message matters more than a file that will not go.
  const auto remove = [&dos](const std::string& path) {
    try {
      dos.delete_if_present(path);
    } catch (const platform::RuntimeError&) {
    }
  };
  if (!exists(unload)) return stop_at_start(b, " You have a bad or missing configuration! ", cause);
  platform::ProgramEnd end =
      stop_at_start(b, " BBS Failed to Reload -- Please try it again. ", cause);
  remove(unload);
  remove_drop_files(b);
  drop_caller(b);
  // With UNLOAD.@SC gone the next start is a normal one, at the wait screen; were it still there,
  // every start would only fail the same way.
  if (!exists(unload)) return platform::ProgramEnd::restart(end.reason);
  return end;
}

platform::ProgramEnd resp_missing(board::Board& b) {
  return stop_at_start(b, " The  RESP.EXE  file is missing from the system! ",
                       "RESPONSE.@SC needs building, and " + b.pc.dos().current_path() +
                           " holds no RESP.EXE larger than 20000 bytes to build it");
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
      log(b, "\r" + colour(6) + "Memory Overflow!  FRE(0) =" + store::signed_form(0) + colour(0));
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
      log(b, "\r" + colour(9) + " BBS ERROR #" + store::signed_form(number) + "! " + colour(0));
      break;
  }
}

void call_error_handler(board::Board& board, const platform::RuntimeError& error) {
  report_call_failure(board, error.code());
}

platform::ProgramEnd end_of_call_failed(board::Board& b, int number, std::string_view cause) {
  platform::Screen& screen = b.pc.screen();
  std::string reason = "Error!  Error #" + store::signed_form(number);
  screen.color(7, 0);
  screen.print(reason);
  screen.new_line();
  screen.new_line();
  const auto advice = [&](std::string_view line) {
    screen.print(line);
    screen.new_line();
    reason += " ";
    reason += line;
  };
  if (number == kDiskFullError) {
    advice("FREE UP SOME SPACE ON YOUR HARDDISK, MAN!");
  } else if (number == kTooManyFilesError) {
    advice("There are 'TOO MANY FILES..'  Edit your CONFIG.SYS");
    advice("file, and push FILES to 20.  (FILES=20)..");
  }
  b.open.close_all();
  return platform::ProgramEnd::exit(
      1, refusal(reason, "at the end of a call" +
                             (cause.empty() ? std::string() : ": " + std::string(cause))));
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
  // The call left for a door: it is not over, so there is no end of call; the host runs GO.BAT
  // and the next run picks the call up again.
  if (b.departure && b.call.end_reason() == board::CallEnd::kLeftForDoor) {
    const board::Departure& d = *b.departure;
    return platform::ProgramEnd::left_for_door(d.go_bat, d.unload, d.time_limit_seconds);
  }
  if (failure) {
    // A failure inside the handler itself is not retried: it stops the program.
    try {
      report_call_failure(b, *failure);
    } catch (const platform::RuntimeError& e) {
      return end_of_call_failed(b, e.code(), e.what());
    } catch (const std::bad_alloc&) {
      return end_of_call_failed(b, kStringSpaceError, kOutOfMemory);
    }
  }
  return end_of_call(b);
}

}  // namespace tw::lifecycle
