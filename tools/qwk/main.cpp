// qwk: the board's offline-mail door (see qwk_door.h). A door batch file runs it with the drop
// file the board wrote:
//
//   QWK [--bbs-id ID] [--system C:\TWBBS\] C:\TWBBS\DOOR.SYS
//
// --bbs-id names the packets (ID.QWK, ID.REP; 1 to 8 letters or digits), by default the board's
// name; --system is the board's system directory. The board's drives come from TWBBS_DRIVES,
// which the board's command interpreter sets.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "drive_map/drive_map.h"
#include "platform/core/clock.h"
#include "platform/core/runtime_error.h"
#include "qwk/caller_line.h"
#include "qwk/door_board.h"
#include "qwk/door_programs.h"
#include "qwk/qwk_door.h"
#include "qwk/qwk_format.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qwk [--bbs-id ID] [--system C:\\TWBBS\\] DOOR.SYS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bbs_id;
  std::string system = "C:\\TWBBS\\";
  std::string drop_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--bbs-id" && i + 1 < argc) {
      bbs_id = argv[++i];
    } else if (arg == "--system" && i + 1 < argc) {
      system = argv[++i];
      if (system.empty() || system.back() != '\\') system += '\\';
    } else if (drop_path.empty() && arg.rfind("--", 0) != 0) {
      drop_path = arg;
    } else {
      return usage();
    }
  }
  if (drop_path.empty() || (!bbs_id.empty() && !tw::qwk::valid_bbs_id(bbs_id))) return usage();
  ::signal(SIGPIPE, SIG_IGN);

  std::ifstream in(drop_path, std::ios::binary);
  const std::string drop_bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  const std::optional<tw::qwk::DropFile> drop = tw::qwk::parse_door_sys(drop_bytes);
  if (!drop) {
    std::fprintf(stderr, "qwk: %s is no DOOR.SYS I can read\n", drop_path.c_str());
    return 2;
  }
  std::error_code ec;
  const auto drives =
      tw::tools::make_drive_map(std::getenv("TWBBS_DRIVES"), std::filesystem::current_path(ec));
  if (const auto* problem = std::get_if<std::string>(&drives)) {
    std::fprintf(stderr, "qwk: %s\n", problem->c_str());
    return 2;
  }
  try {
    tw::qwk::DoorBoard board(std::get<tw::tools::DriveMap>(drives).roots, system, drop->account);
    if (bbs_id.empty()) bbs_id = tw::qwk::default_bbs_id(board.config.board_name);
    for (char& c : bbs_id)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const tw::platform::SystemClock clock;
    tw::qwk::CallerLine line(drop->ansi,
                             tw::qwk::monotonic_now_ms() + int64_t{drop->seconds_left} * 1000);
    tw::qwk::QwkDoor door(board, line, *drop, {bbs_id}, clock);
    door.run();
  } catch (const tw::platform::RuntimeError& e) {
    std::fprintf(stderr, "qwk: %s\n", e.what());
    return 1;
  }
  return 0;
}
