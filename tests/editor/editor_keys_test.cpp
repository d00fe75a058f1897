// The full-screen editor's keys: control bytes, the local keyboard's scan codes, and what a
// caller's terminal sends, decoded a byte at a time.
#include "editor/editor_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/slash_commands.h"
#include "platform/console/keyboard.h"

namespace tw::editor {
namespace {

using namespace std::string_view_literals;

// Runs the bytes through one decoder, so a sequence begun by one byte is carried on by the next. A
// byte that yields no key adds nothing to the result, whether it was dropped or is still part of a
// sequence, so the two look the same here.
std::vector<EditorInput> decode(std::string_view bytes, DelByte del = DelByte::kDeleteUnderCursor) {
  KeyDecoder decoder(del);
  std::vector<EditorInput> keys;
  for (const char c : bytes) {
    if (std::optional<EditorInput> key = decoder.feed(c)) keys.push_back(*key);
  }
  return keys;
}

// The character must be 0 for a key that is not text: the tests compare whole EditorInput values,
// so a decoder that left the raw byte in it would fail them.
EditorInput k(EditorKey key) {
  return {key, 0};
}
EditorInput typed(char c) {
  return {EditorKey::kType, c};
}

TEST(EditorKeys, CallerSequencesBecomeKeysAndNeverText) {
  // The sv suffix keeps the full length of a literal. The last row needs it: its first byte is
  // NUL, and a view made from a plain char pointer would end there and check nothing.
  const struct {
    std::string_view bytes;
    std::vector<EditorInput> keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D"sv,
       {k(EditorKey::kUp), k(EditorKey::kDown), k(EditorKey::kRight), k(EditorKey::kLeft)}},
      {"\x1b[H\x1b[K\x1b[F"sv, {k(EditorKey::kHome), k(EditorKey::kEnd), k(EditorKey::kEnd)}},
      {"\x1bOA\x1bOH"sv, {k(EditorKey::kUp), k(EditorKey::kHome)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~"sv,
       {k(EditorKey::kToggleInsert), k(EditorKey::kDeleteChar), k(EditorKey::kPageUp),
        k(EditorKey::kPageDown), k(EditorKey::kHome), k(EditorKey::kEnd)}},
      {"\x1b[1;5C"sv, {k(EditorKey::kRight)}},  // with a modifier
      {"\x1b[3;5~x"sv, {k(EditorKey::kDeleteChar), typed('x')}},
      // Function keys and sequences that mean nothing here are dropped whole.
      {"\x1bOP\x1b[15~\x1b[?1;2c\x1b[200~a"sv, {typed('a')}},
      {"\x1b[11111111111111111111111111111111111111111111111111;2Hb"sv,
       {k(EditorKey::kHome), typed('b')}},
      // ESC and a character that starts no sequence: both dropped, as is a doubled ESC's first.
      {"\x1bxy"sv, {typed('y')}},
      {"\x1b\x1b[A"sv, {k(EditorKey::kUp)}},
      // A control byte inside a sequence breaks it and counts on its own.
      {"\x1b[1\rz"sv, {k(EditorKey::kEnter), typed('z')}},
      // Code page 437 text above 127 is typed; DEL is a key.
      {"\x82\xff\x7f"sv, {typed('\x82'), typed('\xff'), k(EditorKey::kDeleteChar)}},
      {"\x00\x0f\x1c"sv, {}},
  };
  // decode() builds a new decoder for each row, so a sequence left open by one row cannot swallow
  // the start of the next.
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
  // feed() gives nothing both for a dropped byte and for one that may open a sequence; pending()
  // is what tells the two apart.
  KeyDecoder lone(DelByte::kBackspace);
  EXPECT_FALSE(lone.feed('\x1b'));
  EXPECT_TRUE(lone.pending()) << "a lone ESC waits for what follows";
}

// The match ignores case but is not a plain prefix test: "ansi-bbs" and "ansi.sys" count as BBS
// terminals, "ansiterm" does not. An empty name, from a caller whose terminal gave none, falls to
// Backspace.
TEST(EditorKeys, DelIsBackspaceUnlessTheTerminalIsABbsOne) {
  const struct {
    std::string_view terminal_type;
    DelByte del;
  } types[] = {
      {"xterm-256color", DelByte::kBackspace},
      {"PuTTY", DelByte::kBackspace},
      {"linux", DelByte::kBackspace},
      {"tmux-256color", DelByte::kBackspace},
      {"", DelByte::kBackspace},
      {"vt320", DelByte::kBackspace},
      {"syncterm", DelByte::kDeleteUnderCursor},
      {"ANSI", DelByte::kDeleteUnderCursor},
      {"ansi-bbs", DelByte::kDeleteUnderCursor},
      {"PCANSI", DelByte::kDeleteUnderCursor},
      {"ansi.sys", DelByte::kDeleteUnderCursor},
      {"ansiterm", DelByte::kBackspace},
  };
  for (const auto& t : types)
    EXPECT_EQ(del_byte_for_terminal(t.terminal_type), t.del) << t.terminal_type;

  // BS is Backspace and ESC [3~ deletes under the cursor whatever DEL means.
  const std::vector<EditorInput> modern{k(EditorKey::kBackspace), k(EditorKey::kBackspace),
                                        k(EditorKey::kDeleteChar)};
  // Six bytes make three keys: 7F, 08, and the four of ESC [3~. Between the two runs the first key
  // alone may differ.
  EXPECT_EQ(decode("\x7f\b\x1b[3~", DelByte::kBackspace), modern);
  const std::vector<EditorInput> bbs{k(EditorKey::kDeleteChar), k(EditorKey::kBackspace),
                                     k(EditorKey::kDeleteChar)};
  EXPECT_EQ(decode("\x7f\b\x1b[3~", DelByte::kDeleteUnderCursor), bbs);
}

// A control byte is its letter's place in the alphabet, so 21 is CTRL-U and 5 is CTRL-E. Four of
// them are also keys in their own right: 8 is BS, 9 TAB, 10 LF and 13 CR.
TEST(EditorKeys, ControlBytesAndScanCodes) {
  const struct {
    char byte;
    EditorKey key;
  } bytes[] = {
      {21, EditorKey::kUp},           {14, EditorKey::kDown},
      {4, EditorKey::kRight},         {19, EditorKey::kLeft},
      {1, EditorKey::kWordLeft},      {6, EditorKey::kWordRight},
      {17, EditorKey::kPageUp},       {26, EditorKey::kPageDown},
      {7, EditorKey::kDeleteChar},    {8, EditorKey::kBackspace},
      {20, EditorKey::kDeleteWord},   {24, EditorKey::kBlankLine},
      {25, EditorKey::kDeleteLine},   {2, EditorKey::kInsertLine},
      {11, EditorKey::kUndeleteLine}, {3, EditorKey::kCentre},
      {9, EditorKey::kTab},           {16, EditorKey::kColour},
      {22, EditorKey::kToggleInsert}, {10, EditorKey::kToggleReflow},
      {5, EditorKey::kMacro1},        {18, EditorKey::kMacro2},
      {12, EditorKey::kRedraw},       {13, EditorKey::kEnter},
  };
  for (const auto& b : bytes)
    EXPECT_EQ(key_for_byte(b.byte), k(b.key)) << int{b.byte};
  // key_for_byte() sees one byte and keeps no state, so it cannot start a sequence; that is the
  // work of KeyDecoder.
  EXPECT_FALSE(key_for_byte(27)) << "a local ESC is no key";

  namespace scan = platform::scan;
  // The local keys give the same EditorKey values as a caller's ESC [5~, ESC [3~ and ESC [2~. No
  // DelByte comes into it, so the local Del key deletes under the cursor whatever the caller's
  // terminal is.
  EXPECT_EQ(key_for_scan_code(scan::kPgUp), k(EditorKey::kPageUp));
  EXPECT_EQ(key_for_scan_code(scan::kDel), k(EditorKey::kDeleteChar));
  EXPECT_EQ(key_for_scan_code(scan::kIns), k(EditorKey::kToggleInsert));
  EXPECT_FALSE(key_for_scan_code(scan::kF5)) << "function keys type nothing";
}

// A command has to be the whole line. Spaces may follow it but not come before it, and a near miss
// such as "/save" or the four-digit "/q1234" gives nullopt.
TEST(SlashCommands, WholeLinesInAnyCase) {
  const struct {
    const char* line;
    std::optional<ParsedCommand> command;
  } cases[] = {
      {"/s", ParsedCommand{SlashCommand::kSave}},
      {"/ES  ", ParsedCommand{SlashCommand::kSave}},
      {"/abt", ParsedCommand{SlashCommand::kAbort}},
      {"/Q12", ParsedCommand{SlashCommand::kQuote, 12}},
      {"/q 3", ParsedCommand{SlashCommand::kQuote, 3}},
      {"/q", ParsedCommand{SlashCommand::kQuoteList}},
      {"/QL", ParsedCommand{SlashCommand::kQuoteList}},
      {"/New", ParsedCommand{SlashCommand::kClear}},
      {"/?", ParsedCommand{SlashCommand::kHelp}},
      {"/li", ParsedCommand{SlashCommand::kList}},
      {"//upload", ParsedCommand{SlashCommand::kUpload}},
      {"/c", ParsedCommand{SlashCommand::kColour}},
      {" /s", std::nullopt},
      {"/save", std::nullopt},
      {"/q1234", std::nullopt},
      {"/qx", std::nullopt},
      {"hello /s", std::nullopt},
  };
  // The number is compared along with the command. Rows that name no number expect the default
  // one, so the parser must not leave a stray value there.
  for (const auto& c : cases)
    EXPECT_EQ(parse_slash_command(c.line), c.command) << c.line;
}

}  // namespace
}  // namespace tw::editor
