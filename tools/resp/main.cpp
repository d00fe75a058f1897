// resp: the response-file builder (RESP.EXE on the board).

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "resp/resp_command.h"

// Passes the arguments after the program name, the drive list and the current directory to
// run_resp, whose result becomes the exit code; an unreadable current directory ends it with 1.
int main(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "resp: cannot find the current directory: " << ec.message() << "\n";
    return 1;
  }
  return tw::resp::run_resp(std::vector<std::string>(argv + 1, argv + argc),
                            std::getenv("TWBBS_DRIVES"), here, std::cout, std::cerr);
}
