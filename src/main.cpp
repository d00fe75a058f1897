// The tarnwick command: lays down a board, or runs one.

#include <exception>
#include <iostream>

#include "host/board_backup.h"
#include "host/board_check.h"
#include "host/board_init.h"
#include "host/command_line.h"
#include "host/console_client.h"
#include "host/run_board.h"

int main(int argc, char** argv) {
  using tw::host::Command;
  const auto parsed = tw::host::parse_command_line(argc, argv);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "tarnwick: " << *error << "\n";
    return 2;
  }
  const Command& command = std::get<Command>(parsed);
  switch (command.kind) {
    case Command::Kind::kHelp:
      std::cout << tw::host::usage();
      return 0;
    case Command::Kind::kInit:
      if (const auto error = tw::host::init_board(command.board)) {
        std::cerr << "tarnwick: " << *error << "\n";
        return 1;
      }
      std::cout << "A new board lies in " << command.board.string()
                << " (drive C:). Start it with: tarnwick run " << command.board.string() << "\n";
      return 0;
    case Command::Kind::kRun:
      // Anything the board's own handlers do not catch still unwinds, so the console gives the
      // terminal back before the message is shown.
      try {
        return tw::host::run_board(command.run);
      } catch (const std::exception& e) {
        std::cerr << "tarnwick: stopped by an unexpected error: " << e.what() << "\n";
        return 1;
      }
    case Command::Kind::kConsole:
      return tw::host::attach_console(command.board);
    case Command::Kind::kCheck:
      return tw::host::check_board(command.board, command.repair, std::cout, std::cerr);
    case Command::Kind::kBackup:
      return tw::host::backup_board(command.board, command.archive, std::cout, std::cerr);
  }
  return 2;
}
