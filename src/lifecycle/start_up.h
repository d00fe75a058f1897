#pragma once
// The pieces of the start-up, for the lifecycle's own files and their tests.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}
namespace tw::platform {
class Screen;
}

namespace tw::lifecycle {

// The largest CONFIG.@SC, BBSDATA.@SC or UNLOAD.@SC read. A real one is a few kilobytes; a
// larger file is refused as a bad file instead of being taken into memory.
inline constexpr int64_t kStateFileCap = 1 << 20;

// The drop files a door leaves in the system directory.
inline constexpr std::string_view kDropFiles[] = {"GO.BAT", "CHAIN.TXT", "DORINFO1.DEF",
                                                  "DOOR.SYS"};
// Deletes them, as far as they will go: a file that stays is no reason to stop.
void remove_drop_files(board::Board& board);

// Sizes the screen: 26 carriage returns from row 24 tell how many rows it has. Sets the text
// rows (24, 42 or 49) and leaves the text window on rows 1 .. text rows, the row below blank.
void size_screen(board::Board& board);

// The system directory and the two files read from it before the configuration is known.
void set_start_paths(board::Board& board);

// Where the start-up goes once the board is loaded.
enum class Road { kFirstUser, kReload, kWaitScreen };
// What the start-up does from reading CONFIG.@SC to choosing the road: the configuration, the
// file name table, the shared files, the response file, the counters, the user and mail files
// and the index, and the current user record made ready for a caller. RuntimeError on a bad or
// missing file; kRespMissing is returned in place of a road when RESPONSE.@SC needs building
// and RESP.EXE cannot do it.
enum class LoadResult { kLoaded, kRespMissing };
[[nodiscard]] LoadResult load_board(board::Board& board);
[[nodiscard]] Road choose_road(board::Board& board);

// A small sequential state file, whole. RuntimeError: file not found (53) when it is missing,
// out of string space (14) when it is larger than kStateFileCap.
[[nodiscard]] std::string read_state_file(board::Board& board, std::string_view dos_path);

// Reads UNLOAD.@SC back into the call state and the activity log, deletes it and the drop files,
// reopens the port when the call was remote and reads the account's record. RuntimeError when
// UNLOAD.@SC cannot be read.
void reload_call(board::Board& board);
// The end of the reload road, under the call's error handler: the screen, the status area and
// the "Now Back To" line. door_failure: why the door's batch file failed ("" when it did not),
// shown to the sysop on the local screen and logged.
void resume_call(board::Board& board, std::string_view door_failure = {});

// The first-user road's question; false when the sysop says no.
[[nodiscard]] bool first_user_proceeds(board::Board& board);

// Opens the port for a call, N81 with the board's rings, and sets the rate.
void open_port(board::Board& board, int32_t rate);

// Takes the terminal type the caller's client named to the board's line into the call's state
// ("" when the line knows none), for what depends on the caller's terminal.
void note_terminal_type(board::Board& board);

}  // namespace tw::lifecycle
