// SSH callers on the virtual modem's line, beside telnet: libssh's client on a loopback socket,
// stepped between the line's waits on the virtual clock.
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/line_fixture.h"
#include "platform/modem/ssh_connection.h"
#include "support/host_line.h"

namespace tw::platform::testing {
namespace {

std::string every_byte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    bytes.push_back(static_cast<char>(b));
  return bytes;
}

const SshSession& ssh_session_of(CallerConnection* connection) {
  return dynamic_cast<SshConnection&>(*connection).session();
}

TEST_F(LineTest, AnSshCallFromArrivalToTheCallerLeaving) {
  open_with_ssh();
  const std::string listening = " on telnet 127.0.0.1:" + std::to_string(line->port()) +
                                " ssh 127.0.0.1:" + std::to_string(line->ssh_port());
  EXPECT_EQ(line->describe(), "idle" + listening);

  auto client = ssh_client("joe");
  ASSERT_TRUE(client->start("ansi"));
  ASSERT_TRUE(client_gets(*client, kPrompt));
  EXPECT_EQ(client->got(), kPrompt);  // nothing of telnet's negotiation
  client->send("\r");
  ASSERT_TRUE(board_gets("\r\nRING\r\n"));
  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("\r\nCONNECT 19200\r\n"));
  EXPECT_TRUE(line->carrier());
  board.clear();
  client->got().clear();

  // Bytes both ways as they are: no IAC doubling, no line-end folding, and code page 437
  // unchanged for an ANSI terminal.
  const std::string raw("hi\xFF\xC4\r\n\r\0", 9);
  client->send(raw);
  ASSERT_TRUE(board_gets(raw));
  EXPECT_EQ(board, raw);
  board_sends(raw);
  ASSERT_TRUE(client_gets(*client, raw));
  EXPECT_EQ(client->got(), raw);

  client->close();
  ASSERT_TRUE(board_gets("\r\nNO CARRIER\r\n"));
  EXPECT_FALSE(line->carrier());
  EXPECT_EQ(statuses, (std::vector<std::string>{"ringing for 127.0.0.1 over ssh as joe" + listening,
                                                "call from 127.0.0.1 over ssh as joe" + listening,
                                                "idle" + listening}));
}

TEST_F(LineTest, AnyNameIsLetInWithoutAPasswordOrAQuestionAndIsOnlyAHint) {
  open_with_ssh();
  const struct {
    const char* method;
    const char* user;
    std::function<int(ssh_session)> authenticate;
    const char* hint;
  } cases[] = {
      {"none", "guest", [](ssh_session s) { return ssh_userauth_none(s, nullptr); }, "guest"},
      {"a password", "root", [](ssh_session s) { return ssh_userauth_password(s, nullptr, "x"); },
       "root"},
      {"keyboard-interactive", "Joe \x1b[2JBloggs",
       [](ssh_session s) { return ssh_userauth_kbdint(s, nullptr, nullptr); }, "Joe[2JBloggs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto client = ssh_client(c.user);
    ASSERT_EQ(client->connect(), SSH_OK);
    ASSERT_EQ(client->until([&] { return c.authenticate(client->session()); }), SSH_AUTH_SUCCESS);
    ASSERT_TRUE(client->open_channel());
    ASSERT_EQ(client->until([&] { return ssh_channel_request_shell(client->channel()); }), SSH_OK);
    ASSERT_TRUE(client_gets(*client, kPrompt));
    client->send("\r");
    ASSERT_TRUE(board_gets("RING"));
    EXPECT_TRUE(line->describe().starts_with(std::string("ringing for 127.0.0.1 over ssh as ") +
                                             c.hint + " on "));
    client->close();
    ASSERT_TRUE(pump_until([&] { return line->modem().accepting_calls(); }));
    board.clear();
  }
}

TEST_F(LineTest, NothingButTheTerminalSessionIsEverGranted) {
  open_with_ssh();
  auto client = ssh_client();
  ASSERT_EQ(client->connect(), SSH_OK);
  ASSERT_EQ(client->until([&] { return ssh_userauth_none(client->session(), nullptr); }),
            SSH_AUTH_SUCCESS);
  ASSERT_TRUE(client->open_channel());
  ssh_channel session_channel = client->channel();
  const auto on_channel = [&](std::function<int(ssh_channel)> request) {
    return [&client, session_channel, request] {
      return client->until([&] { return request(session_channel); });
    };
  };
  ssh_channel other = nullptr;
  const struct {
    const char* what;
    std::function<int()> request;
  } refused[] = {
      {"a command", on_channel([](ssh_channel ch) { return ssh_channel_request_exec(ch, "id"); })},
      {"a subsystem (sftp)",
       on_channel([](ssh_channel ch) { return ssh_channel_request_subsystem(ch, "sftp"); })},
      {"an environment variable",
       on_channel([](ssh_channel ch) { return ssh_channel_request_env(ch, "LD_PRELOAD", "x"); })},
      {"X11 forwarding", on_channel([](ssh_channel ch) {
         return ssh_channel_request_x11(ch, 0, nullptr, nullptr, 0);
       })},
      {"a forwarded port on the board's side",
       [&] {
         return client->until([&] {
           return ssh_channel_listen_forward(client->session(), "127.0.0.1", 0, nullptr);
         });
       }},
      {"a connection from the board's side to a port",
       [&] {
         other = ssh_channel_new(client->session());
         return client->until(
             [&] { return ssh_channel_open_forward(other, "127.0.0.1", 22, "127.0.0.1", 4000); });
       }},
      {"a second session",
       [&] {
         other = ssh_channel_new(client->session());
         return client->until([&] { return ssh_channel_open_session(other); });
       }},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(r.request(), SSH_ERROR) << r.what;
    if (other) ssh_channel_free(other);
    other = nullptr;
  }
  // Agent forwarding asks for no answer; the board has no agent to lend, and nothing of the
  // request is kept.
  EXPECT_EQ(ssh_channel_request_auth_agent(session_channel), SSH_OK);

  // After all that the shell request still begins the caller's session, once.
  ASSERT_EQ(client->until([&] { return ssh_channel_request_shell(session_channel); }), SSH_OK);
  EXPECT_EQ(client->until([&] { return ssh_channel_request_shell(session_channel); }), SSH_ERROR);
  EXPECT_EQ(
      client->until([&] { return ssh_channel_request_pty_size(session_channel, "xterm", 80, 24); }),
      SSH_ERROR);
  ASSERT_TRUE(client_gets(*client, kPrompt));
  client->send("\r");
  EXPECT_TRUE(board_gets("RING"));
}

TEST_F(LineTest, TheSshPtyRequestGivesTheTerminalTypeTheWindowAndTheCharset) {
  const struct {
    const char* terminal;  // null: no pty request
    int columns, rows;
    bool utf8;
  } cases[] = {
      {"xterm-256color", 132, 50, true},
      {"syncterm", 80, 25, false},
      {nullptr, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal ? c.terminal : "no pty");
    open_with_ssh();
    auto client = ssh_client();
    ASSERT_TRUE(client->start(c.terminal, c.columns, c.rows));
    ASSERT_TRUE(client_gets(*client, kPrompt));
    client->send("\r");
    ASSERT_TRUE(board_gets("RING"));
    board_sends("ATA\r");
    ASSERT_TRUE(board_gets("CONNECT"));
    board.clear();
    client->got().clear();
    const SshSession& session = ssh_session_of(line->call());
    EXPECT_EQ(session.terminal_type(), c.terminal ? c.terminal : "");
    EXPECT_EQ(line->caller_terminal_type(), c.terminal ? c.terminal : "") << "told to the board";
    EXPECT_EQ(session.columns(), c.columns);
    EXPECT_EQ(session.rows(), c.rows);
    EXPECT_EQ(line->call()->utf8(), c.utf8);

    // A box-drawing line both ways: its UTF-8 form for a UTF-8 terminal, the byte otherwise.
    const std::string shown = c.utf8 ? "\xE2\x94\x80" : "\xC4";
    board_sends("\xC4");
    ASSERT_TRUE(client_gets(*client, shown));
    client->send(shown);
    ASSERT_TRUE(board_gets("\xC4"));
    EXPECT_EQ(board, "\xC4");

    if (c.terminal) {
      ASSERT_EQ(ssh_channel_change_pty_size(client->channel(), 100, 30), SSH_OK);
      ASSERT_TRUE(pump_until([&] {
        client->read();  // the client's side sends what it holds
        return session.columns() == 100;
      }));
      EXPECT_EQ(session.rows(), 30);
    }
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, CallersOfEitherKindHearTheBusyTextDuringACallOfEitherKind) {
  const struct {
    const char* name;
    bool call_over_ssh;
    bool late_over_ssh;
  } cases[] = {
      {"ssh during ssh", true, true},
      {"ssh during telnet", false, true},
      {"telnet during ssh", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_with_ssh();
    std::unique_ptr<SshTestClient> ssh_call;
    std::unique_ptr<TestClient> telnet_call;
    if (c.call_over_ssh) {
      ssh_call = answered_ssh_caller();
    } else {
      telnet_call = answered_caller();
    }
    if (c.late_over_ssh) {
      auto late = ssh_client();
      ASSERT_TRUE(late->start());
      ASSERT_TRUE(client_closed(*late));
      EXPECT_EQ(late->got(), kBusy);
    } else {
      TestClient late(line->port());
      late.send("let me in\r");
      ASSERT_TRUE(client_closed(late));
      EXPECT_EQ(late.got(), kBusy);
    }
    pump();
    board_reads();
    EXPECT_EQ(board, "");  // the call in progress never sees the newcomer
    EXPECT_TRUE(line->carrier());
    board_sends("still here");
    if (ssh_call) {
      EXPECT_TRUE(client_gets(*ssh_call, "still here"));
    }
    if (telnet_call) {
      EXPECT_TRUE(client_gets(*telnet_call, "still here"));
    }
    TearDown();
    line.reset();
  }
}

// Garbage, greetings and handshakes that stop halfway, connections that say nothing and SSH
// sessions that never read, two hundred of them, sixteen at a time (the listener's queue is
// short and the test is also the line's only thread): during a call, and at the wait, where a
// person must still get through.
TEST_F(LineTest, AFloodOfBadSshConnectionsNeverDisturbsTheLine) {
  for (const bool during_a_call : {true, false}) {
    SCOPED_TRACE(during_a_call ? "during a call" : "at the wait");
    open_with_ssh();
    std::unique_ptr<SshTestClient> call;
    if (during_a_call) call = answered_ssh_caller();
    const size_t before = open_descriptors();

    std::vector<std::unique_ptr<TestClient>> garbage;
    std::vector<std::unique_ptr<TestClient>> stalled;
    std::vector<std::unique_ptr<SshTestClient>> deaf;
    for (int i = 0; i < 200; ++i) {
      switch (i % 5) {
        case 0:
          garbage.push_back(std::make_unique<TestClient>(line->ssh_port()));
          garbage.back()->send("GET / HTTP/1.0\r\n\r\n");
          break;
        case 1:
        case 2:
          stalled.push_back(std::make_unique<TestClient>(line->ssh_port()));
          // A greeting, and then (every other one) the first bytes of a packet, and no more.
          stalled.back()->send(i % 5 == 1 ? "SSH-2.0-bot\r\n"
                                          : std::string("SSH-2.0-bot\r\n\0\0\x05\xDC\x08\x14", 19));
          break;
        case 3:
          stalled.push_back(std::make_unique<TestClient>(line->ssh_port()));
          break;
        default:
          deaf.push_back(ssh_client());
          // The session begins, and the client never reads what the line sends.
          EXPECT_TRUE(deaf.back()->start());
          break;
      }
      if (i % 16 == 15) pump();
    }
    pump();
    EXPECT_LE(line->visitors(), ModemLine::kMaxVisitors);
    EXPECT_LE(line->departures(), ModemLine::kMaxDepartures);
    for (auto& g : garbage)
      EXPECT_TRUE(client_closed(*g));  // dropped at once

    if (during_a_call) {
      board_reads();
      EXPECT_EQ(board, "");
      board_sends("still here");
      EXPECT_TRUE(client_gets(*call, "still here"));
      call->send("me too");
      EXPECT_TRUE(board_gets("me too"));
    } else {
      auto person = ssh_client();
      ASSERT_TRUE(person->start());
      ASSERT_TRUE(client_gets(*person, kPrompt));
      person->send("\x1b\x1b");
      EXPECT_TRUE(board_gets("RING"));
      person->close();
      ASSERT_TRUE(pump_until([&] { return line->modem().accepting_calls(); }));
    }

    // Within the gate's time every one of them is let go, and nothing is left open.
    advance_ms(int64_t{ModemSettings{}.esc_gate_seconds} * 1000);
    advance_ms(ModemLine::kDepartureMs);
    EXPECT_EQ(line->visitors(), 0u);
    EXPECT_EQ(line->departures(), 0u);
    for (auto& s : stalled)
      EXPECT_TRUE(client_closed(*s));
    garbage.clear();
    stalled.clear();
    deaf.clear();
    pump();
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(line->carrier(), during_a_call);
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, AnSshHandshakeThatStopsHalfwayLetsTheLineSleepUntilTheGatesTime) {
  for (const bool gate : {true, false}) {
    SCOPED_TRACE(gate ? "with the gate" : "without the gate");
    ModemSettings settings;
    settings.esc_gate = gate;
    open_with_ssh(settings);
    TestClient half(line->ssh_port());
    half.send("SSH-2.0-bot\r\n");
    ASSERT_TRUE(client_gets(half, "SSH-2.0-"));  // the line's greeting
    pump();
    const int64_t arrived = clock.monotonic_ms();
    const int64_t gate_ms = int64_t{settings.esc_gate_seconds} * 1000;
    EXPECT_FALSE(loop.wait(0));  // nothing to do until then
    loop.prepare();
    EXPECT_EQ(loop.ms_to_deadline(), gate_ms);
    clock.advance_ms(arrived + gate_ms - clock.monotonic_ms());
    ASSERT_TRUE(client_closed(half));
    EXPECT_EQ(line->visitors(), 0u);
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, AnSshCallerWhoStopsReadingHoldsTheBoardBackButLosesNothing) {
  open_with_ssh();
  auto client = answered_ssh_caller();
  // The board writes far more than the line holds for a caller who reads nothing: the UART is
  // told to wait, and the line's queue stays within its bounds.
  std::string sent;
  for (int i = 0; sent.size() < (2 << 20); ++i)
    sent += "line " + std::to_string(i) + "\r\n";
  const HeldBack held = write_until_held_back(sent);
  size_t offset = held.offset;
  EXPECT_LT(offset, sent.size());  // held back
  EXPECT_FALSE(line->can_transmit());
  EXPECT_LE(held.most_queued, ModemLine::kTransmitHighWater + SshConnection::kWriteChunk);

  // Once the caller reads again, everything arrives, in order.
  ASSERT_TRUE(pump_until([&] {
    client->read();
    while (offset < sent.size() && line->can_transmit())
      line->transmit(static_cast<uint8_t>(sent[offset++]));
    return client->got().size() == sent.size();
  }));
  EXPECT_TRUE(client->got() == sent);

  // The other way, a long paste reaches the board whole.
  const std::string paste(256 * 1024, 'p');
  size_t pasted = 0;
  std::string received;
  ASSERT_TRUE(pump_until([&] {
    if (pasted < paste.size()) pasted += client->send(std::string_view(paste).substr(pasted));
    while (const auto b = line->receive())
      received.push_back(static_cast<char>(*b));
    return received.size() == paste.size();
  }));
  EXPECT_TRUE(received == paste);
}

TEST_F(LineTest, TheSshCallLentToAChildPassesEveryByteUnchanged) {
  open_with_ssh();
  auto client = answered_ssh_caller("xterm");  // UTF-8 for the board, but not for the child
  const int pid = tw::testing::spawn_on(line->lend(), {"cat"});
  line->child_started(pid);
  const std::string bytes = every_byte() + every_byte();
  client->send(bytes);
  ASSERT_TRUE(client_gets(*client, bytes));
  EXPECT_TRUE(client->got() == bytes);
  board_reads();
  EXPECT_EQ(board, "");  // the board sees none of it
  ::kill(pid, SIGTERM);
  tw::testing::child_end(pid, true);
  line->take_back();
  client->send("back\r");
  ASSERT_TRUE(board_gets("back\r"));

  hang_up_during_a_child(*client);
}

}  // namespace
}  // namespace tw::platform::testing
