/*
 * Checks how an SSH session cleans up what the client says of itself and which character set it
 * uses between caller and board. The user name and pty request come first, begin() then fixes the
 * terminal, and only the window size may change later. to_caller() and from_caller() convert the
 * bytes and append to the string they are given.
 */
#include "platform/modem/ssh_session.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::platform {
namespace {

TEST(SshSession, WhatTheClientSaysOfItselfIsKeptPrintableAndShort) {
  SshSession s(CharsetMode::kAuto);
  // The escape byte and the spaces are dropped, leaving the 12 characters Joe[2JBloggs; x's fill
  // the rest up to the limit.
  s.set_user("Joe\x1b[2J Bloggs " + std::string(40, 'x'));
  EXPECT_EQ(s.user(), "Joe[2JBloggs" + std::string(SshSession::kMaxUserName - 12, 'x'));
  // Without the bell and the space the name is 14 characters. Window sides are clamped: 100000
  // becomes the maximum, -3 becomes 0.
  ASSERT_TRUE(s.request_pty("xterm\a-256color " + std::string(100, 'y'), 100000, -3));
  EXPECT_EQ(s.terminal_type(),
            "xterm-256color" + std::string(SshSession::kMaxTerminalType - 14, 'y'));
  EXPECT_EQ(s.columns(), SshSession::kMaxWindowSide);
  EXPECT_EQ(s.rows(), 0);
  EXPECT_TRUE(s.utf8());

  // The session begins once; the terminal it began with stays.
  ASSERT_TRUE(s.begin());
  EXPECT_FALSE(s.begin());
  EXPECT_FALSE(s.request_pty("ansi", 80, 24));
  EXPECT_TRUE(s.terminal_type().starts_with("xterm"));
  s.change_window(80, 25);
  EXPECT_EQ(s.columns(), 80);
  EXPECT_EQ(s.rows(), 25);
}

TEST(SshSession, TheCharsetFollowsThePtyRequestOrTheSetting) {
  const struct {
    CharsetMode mode;
    const char* terminal;  // null: no pty request
    bool utf8;
  } cases[] = {
      {CharsetMode::kAuto, "xterm-256color", true},   {CharsetMode::kAuto, "syncterm", false},
      {CharsetMode::kAuto, nullptr, false},           {CharsetMode::kUtf8, "ansi-bbs", true},
      {CharsetMode::kCp437, "xterm-256color", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal ? c.terminal : "no pty");
    SshSession s(c.mode);
    if (c.terminal) {
      ASSERT_TRUE(s.request_pty(c.terminal, 80, 24));
    }
    ASSERT_TRUE(s.begin());
    EXPECT_EQ(s.utf8(), c.utf8);
    std::string wire;
    s.to_caller("\xC4\x1b[0m\r\n", wire);
    EXPECT_EQ(wire, c.utf8 ? "\xE2\x94\x80\x1b[0m\r\n" : "\xC4\x1b[0m\r\n");
    // Typed UTF-8 cut across two reads is one code page 437 byte.
    std::string board;
    // In the UTF-8 case the first read ends inside a three-byte character, so E2 94 must wait in
    // the session until 80 arrives.
    s.from_caller(c.utf8 ? "a\xE2\x94" : "a\xC4", board);
    s.from_caller(c.utf8 ? "\x80\r" : "\r", board);
    EXPECT_EQ(board, "a\xC4\r");

    // A child program on the line gets every byte unchanged.
    s.set_transparent(true);
    wire.clear();
    board.clear();
    s.to_caller("\xC4\xFF", wire);
    s.from_caller("\xE2\x94\x80\xFF", board);
    EXPECT_EQ(wire, "\xC4\xFF");
    EXPECT_EQ(board, "\xE2\x94\x80\xFF");
  }
}

}  // namespace
}  // namespace tw::platform
