#pragma once
// tarnwick init: lays down a new board whose configuration the start-up accepts.

#include <filesystem>
#include <optional>
#include <string>

namespace tw::host {

// The programs of the build that init copies into a board: the response builder, installed as
// RESP.EXE, the sample Linux door, as DOORS\NUMHUNT, the DOSBox door runner, as DOORS\DOSDOOR,
// the transfer helper the protocol batch files run, as XFER.EXE, and the offline-mail door, as
// DOORS\QWK. Each is the file to copy (nullopt: none found).
struct BoardPrograms {
  std::optional<std::filesystem::path> resp;
  std::optional<std::filesystem::path> numhunt;
  std::optional<std::filesystem::path> dosdoor;
  std::optional<std::filesystem::path> xfer;
  std::optional<std::filesystem::path> qwk;
};

// Lays down a board in dir (created if missing): dir is drive C: and the board lives in
// dir/TWBBS: CONFIG.@SC, BBSDATA.@SC, the board's directories, the default content built into
// the program (RESPONSE.TXT and the rest, each in its place under TWBBS), RESPONSE.@SC built
// from RESPONSE.TXT, the door list DOORDATA.@SC with the two sample doors and the offline-mail
// door, the file section's two directories (DIRDATA.@SC, DIR.1 and DIR.2, the welcome file's record
// in DIR.2), and the programs above. Returns a message when it cannot, in particular when dir
// already holds a board, a file it would write is there already, or a program cannot be found;
// nothing that exists is overwritten.
[[nodiscard]] std::optional<std::string> init_board(const std::filesystem::path& dir);
// The same with the programs to install given.
[[nodiscard]] std::optional<std::string> init_board(const std::filesystem::path& dir,
                                                    const BoardPrograms& programs);

// The programs beside the running tarnwick, those that are there.
[[nodiscard]] BoardPrograms programs_beside_this_program();

// The CONFIG.@SC and BBSDATA.@SC a new board gets.
[[nodiscard]] std::string default_config_text();
[[nodiscard]] std::string default_counters_text();

}  // namespace tw::host
