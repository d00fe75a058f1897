// xfer: the board's transfer helper (see xfer_command.h). It speaks no protocol itself: sz and
// rz do, on the caller's line that the board lends it as standard input and output.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xfer/child_run.h"
#include "xfer/xfer_command.h"

int main(int argc, char** argv) {
  tw::xfer::watch_stop_signals();
  tw::xfer::Environment env;
  env.drives = ::getenv("TWBBS_DRIVES");
  env.upload_limit = ::getenv("TWBBS_UPLOAD_LIMIT");
  std::error_code ec;
  env.current_directory = std::filesystem::current_path(ec);
  return tw::xfer::run_xfer(std::vector<std::string>(argv + 1, argv + argc), env);
}
