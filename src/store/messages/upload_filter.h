#pragma once
// What of an uploaded message or letter may reach a reader's terminal. Text passes (a bell
// becomes "!"), and so do colour and the cursor moves and erases the board's own screens use:
// ESC "[" with digits, ";" and ":" ending in one of A B C D H f J K m s u. Everything else that
// acts on a terminal is dropped whole:
// - strings for the terminal (ESC "]" window titles and clipboard writes, ESC "P", "X", "^",
//   "_"), up to the ESC "\" that ends them, or the bell that also ends ESC "]";
// - every other control sequence: the reports a terminal answers into the reader's own session
//   (ESC "[6n", ESC "[c", ESC "[21t"), window operations, modes (ESC "[?25l", ESC "[=7h"),
//   scroll regions, and the like;
// - every other escape (character sets, keypad modes, ESC "c" resetting the terminal);
// - the answerback request ENQ and the character-set shifts SO and SI.
// A sequence that would redefine the reader's keys (ESC "[" with a double quote in it, or
// ending in "p") is a bomb: the caller of the filter gives up the line it is found in.
//
// A byte-at-a-time state machine without I/O. Its state runs on from one line of the upload to
// the next, so a sequence cut between two lines (by the line splitter, or by a CR inside it,
// where a terminal would go on with the sequence) is judged whole: its bytes are held back
// until it ends and come out at the start of the line it ends in, or not at all. What is held
// when the upload ends is dropped. Every line that comes out thus starts and ends outside any
// sequence, and any ESC in it begins a whole sequence of the kept kinds.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::store {

class UploadFilter {
 public:
  struct Line {
    std::string text;
    bool bomb = false;  // a key redefinition was found in this line
  };

  // One byte of the upload.
  void put(char byte);
  // What came out of the bytes put since the last line; a sequence still open stays held.
  [[nodiscard]] Line take_line();
  // One line of the upload through the filter.
  [[nodiscard]] Line filter_line(std::string_view line);

 private:
  enum class State : uint8_t {
    kText,
    kEscape,              // after ESC
    kEscapeIntermediate,  // ESC and bytes 0x20 to 0x2F: waiting for the final byte
    kSequence,            // after ESC "["
    kString,              // a string for the terminal, up to its end
    kRedefinition,        // the rest of a key redefinition, its quoted strings included
  };

  void in_text(char byte);
  void in_sequence(char byte);
  void in_redefinition(char byte);
  // A byte that ends or breaks into any sequence the same way wherever it comes (ESC, CAN,
  // SUB, the other controls); false when the byte is the state's own to read.
  bool interrupts(char byte);
  void begin_escape();
  void end_sequence(bool keep, char final_byte);
  void found_bomb();

  State state_ = State::kText;
  std::string held_;           // the sequence read so far, while it may still be kept
  bool keepable_ = true;       // nothing in the sequence so far rules it out
  bool ends_on_bell_ = false;  // the string being dropped is ESC "]"
  bool in_quotes_ = false;     // inside a quoted string of a key redefinition
  Line line_;
};

}  // namespace tw::store
