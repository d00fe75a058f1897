#pragma once
// The message base: the entries the rest of the board calls.

namespace tw::board {
struct Board;
}

namespace tw::msgbase {

// How the message base is entered.
enum class Entry {
  kMenu,           // the caller's visit: the message base menu until Q, T or the end of the call
  kGlobalNewscan,  // the global newscan once, then back (the main menu's G, the logon)
  kSubUtility,     // the sysop's sub-board utility once, then back (the sysop module)
};

// What the caller asked for on leaving.
enum class Leave {
  kBack,         // back to where the caller came from
  kFileSection,  // T: straight on to the file section
};

// Runs the message base. Works on the board's sub table, the caller's record (read mark, newscan
// flags, posts) and the caller's sub position, which lasts for the call.
Leave message_base(board::Board& board, Entry entry);

// The sysop's sub-board utility, as the sysop module reaches it: the same as
// message_base(board, Entry::kSubUtility).
void sub_board_utility(board::Board& board);

// The global newscan, as the main menu's G and the logon run it.
void global_message_newscan(board::Board& board);

}  // namespace tw::msgbase
