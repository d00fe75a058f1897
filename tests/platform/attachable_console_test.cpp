// The console a headless board offers on its socket: the frames, who may attach, and what a
// client that is not a console, or goes away mid-key, can do to the board (nothing).

#include "platform/console/attachable_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/console/console_wire.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

// Checks the console protocol first as plain bytes and then over a real socket in a temporary
// directory. On the socket, a client connects and sends its hello, serve() lets the board accept,
// read and answer, and received() collects the frames that came back. The board does nothing until
// serve() runs, so tests call it after each thing a client sends and before looking at keys or
// replies. Screen and key buffer belong to the fixture and stand for the board's own.
TEST(ConsoleWire, FramesComeOutWholeHoweverTheBytesAreSplit) {
  // The key's payload begins with a zero byte, so its length is given explicitly; a plain literal
  // would end there and be empty.
  const std::string stream = encode_hello(HelloRole::kTakeOver) +
                             encode_frame(WireKind::kKey, std::string("\0;", 2)) +
                             encode_frame(WireKind::kBell, {});
  // One byte at a time splits every frame, three bytes make pieces that can straddle two frames,
  // and the full size delivers all of them at once.
  for (size_t step : {size_t{1}, size_t{3}, stream.size()}) {
    WireReader reader;
    for (size_t i = 0; i < stream.size(); i += step)
      reader.feed(std::string_view(stream).substr(i, step));
    const auto frames = reader.take_frames();
    ASSERT_EQ(frames.size(), 3u) << step;
    // Starts at a different role, so the check below proves that read_hello() wrote the result.
    HelloRole role = HelloRole::kAttach;
    EXPECT_TRUE(read_hello(frames[0], role));
    EXPECT_EQ(role, HelloRole::kTakeOver);
    EXPECT_TRUE(sound_key(frames[1].payload));
    EXPECT_EQ(frames[2].kind, WireKind::kBell);
    EXPECT_FALSE(reader.mid_frame());
  }
}

TEST(ConsoleWire, WhatNoConsoleSendsBreaksTheReader) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an unknown kind", "GET / HTTP/1.1\r\n"},
      {"a length past the limit", std::string("K\xff\xff\xff\x7f", 5)},
  };
  for (const auto& c : cases) {
    WireReader reader;
    reader.feed(c.bytes);
    EXPECT_TRUE(reader.broken()) << c.what;
    EXPECT_TRUE(reader.take_frames().empty()) << c.what;
  }
  HelloRole role = HelloRole::kAttach;
  // The first hello has the right kind but another version in its text; the second has the right
  // text under the wrong kind. Either one is enough to refuse it.
  EXPECT_FALSE(read_hello(WireFrame{WireKind::kHello, "tarnwick console 2\x01"}, role));
  EXPECT_FALSE(read_hello(WireFrame{WireKind::kKey, "tarnwick console 1\x01"}, role));
  // Two bytes make a key only as an extended one with a leading zero byte, so two letters in one
  // frame are refused.
  EXPECT_FALSE(sound_key("ab"));
  EXPECT_FALSE(sound_key(""));
}

TEST(ConsoleWire, AScreenArrivesCellForCellWithTheHostLine) {
  Screen board(43);
  board.color(14, 1);
  // Row 40 exists only on the taller screen, so a decoder that assumed 25 rows would fail here.
  board.locate(40, 70);
  board.print("\xC9\xCD ok");
  board.set_cursor_visible(false);
  HostStatus status{true, "COM1 call from 10.0.0.5", {"COM1 SSH key SHA256:x"}};
  const std::string payload = encode_screen(board, status);
  // The height can be read from the payload before decoding, which a receiver needs because its
  // Screen must match it.
  EXPECT_EQ(screen_payload_rows(payload), 43);

  Screen shown(43);
  HostStatus got;
  ASSERT_TRUE(decode_screen(payload, shown, got));
  EXPECT_EQ(shown.cells(), board.cells());
  EXPECT_EQ(shown.cursor_row(), board.cursor_row());
  EXPECT_EQ(shown.cursor_column(), board.cursor_column());
  EXPECT_FALSE(shown.cursor_visible());
  EXPECT_EQ(got, status);
  // The same screen again changes nothing, so the terminal draws nothing.
  const uint64_t version = shown.version();
  ASSERT_TRUE(decode_screen(payload, shown, got));
  EXPECT_EQ(shown.version(), version);
  // Cut short, or for another height, it is refused and draws nothing.
  Screen other(25);
  EXPECT_FALSE(decode_screen(payload, other, got));
  EXPECT_FALSE(decode_screen(payload.substr(0, payload.size() - 1), shown, got));
}

// A board's side of the socket, and clients of it.
class Socket : public ::testing::Test {
 protected:
  // The console refuses a directory that others may enter, so it is closed to all but the owner
  // before a test opens one.
  Socket() { fs::permissions(tmp.path(), fs::perms::owner_all); }

  // Passing another owner makes this process the foreign user, with no need to change its own id.
  // On failure it records the error and returns null, so callers check the pointer before using
  // it.
  std::unique_ptr<ConsoleRenderer> open(uid_t owner = ::geteuid()) {
    auto opened = open_attachable_console(tmp.path(), owner);
    if (auto* error = std::get_if<std::string>(&opened)) ADD_FAILURE() << *error;
    return std::get_if<std::string>(&opened) ? nullptr : std::move(std::get<0>(opened));
  }
  int client() {
    std::string error;
    const int fd = connect_console(tmp.path(), error);
    // An ASSERT cannot be used in a function that returns a value, so a failed connection is
    // recorded and the bad descriptor handed back.
    EXPECT_GE(fd, 0) << error;
    return fd;
  }
  static void send(int fd, const std::string& bytes) {
    // Without MSG_NOSIGNAL, writing to a connection the board has closed would raise SIGPIPE and
    // end the whole test program.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // What the board does with its connections: accept, read, answer.
  void serve(ConsoleRenderer& console) {
    // One descriptor signals both new connections and incoming bytes. Reading goes on until 50 ms
    // pass in silence, so a single call can take in a connection, its hello and its keys.
    pollfd p{console.key_fd(), POLLIN, 0};
    while (::poll(&p, 1, 50) > 0)
      console.read_keys(keys);
    console.present(screen, HostStatus{});
  }
  // The frames a client has been sent (waiting a moment for the first).
  static std::vector<WireFrame> received(int fd, WireReader& reader) {
    pollfd p{fd, POLLIN, 0};
    char buffer[65536];
    // Stops after 200 ms of silence or at the end of the connection. The reader belongs to the
    // caller, so a frame cut in two by one call can be completed by the next.
    while (::poll(&p, 1, 200) > 0) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      reader.feed(std::string_view(buffer, static_cast<size_t>(got)));
      p.revents = 0;
    }
    return reader.take_frames();
  }
  static bool closed(int fd) {
    char byte;
    pollfd p{fd, POLLIN, 0};
    // Bytes still waiting make this false, so read the expected frames before asking whether the
    // board hung up.
    return ::poll(&p, 1, 500) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;  // an end or a reset
  }

  testing::TempDir tmp;
  Screen screen;
  KeyBuffer keys;
};

TEST_F(Socket, AnAttachedConsoleGetsTheScreenAndItsKeysReachTheBoard) {
  auto console = open();
  ASSERT_TRUE(console);
  struct stat info {};
  ASSERT_EQ(::stat((tmp.path() / kConsoleSocketFile).c_str(), &info), 0);
  // Only the owner may read or write the socket file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  screen.print("Modem - COM1: [SPACE] = commands");
  const int fd = client();
  send(fd, encode_hello(HelloRole::kAttach));
  serve(*console);
  WireReader reader;
  auto frames = received(fd, reader);
  ASSERT_EQ(frames.size(), 1u);
  Screen shown;
  HostStatus status;
  ASSERT_TRUE(decode_screen(frames[0].payload, shown, status));
  EXPECT_EQ(shown.row_text(1).substr(0, 12), "Modem - COM1");

  send(fd, encode_frame(WireKind::kKey, "T") + encode_frame(WireKind::kKey, std::string("\0;", 2)));
  serve(*console);
  EXPECT_EQ(keys.inkey(), "T");
  EXPECT_EQ(keys.inkey(), std::string("\0;", 2));
  // Nothing changed: nothing more is sent.
  serve(*console);
  // serve() presents the screen again, but an unchanged one must cost no frame.
  EXPECT_TRUE(received(fd, reader).empty());
  ::close(fd);
}

TEST_F(Socket, OnlyAConsoleOfTheBoardsUserGetsIn) {
  const struct {
    const char* what;
    bool foreign;
    std::string bytes;
  } cases[] = {
      {"another user", true, encode_hello(HelloRole::kAttach) + encode_frame(WireKind::kKey, "X")},
      {"garbage", false, "X\r\nX\r\n"},
      {"a key before the hello", false, encode_frame(WireKind::kKey, "X")},
      {"a hello cut off mid-frame", false, encode_hello(HelloRole::kAttach).substr(0, 8)},
  };
  for (const auto& c : cases) {
    // For the foreign case the board expects the next user id up, which this process does not
    // have.
    auto console = open(c.foreign ? ::geteuid() + 1 : ::geteuid());
    ASSERT_TRUE(console);
    const int fd = client();
    ::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
    // Ends the sending side only. The descriptor stays open for reading, so closed() can still see
    // the board hang up.
    if (std::string_view(c.what).find("cut off") != std::string_view::npos) ::shutdown(fd, SHUT_WR);
    serve(*console);
    EXPECT_TRUE(keys.empty()) << c.what;
    EXPECT_TRUE(closed(fd)) << c.what;
    ::close(fd);
    console.reset();
  }
}

TEST_F(Socket, AConsoleThatGoesMidKeyIsADetachAndTheNextMayAttach) {
  auto console = open();
  ASSERT_TRUE(console);
  int fd = client();
  // The hello is whole, but the key frame is cut after six bytes, before its end.
  send(fd, encode_hello(HelloRole::kAttach) +
               encode_frame(WireKind::kKey, std::string("\0;", 2)).substr(0, 6));
  ::close(fd);
  serve(*console);
  EXPECT_TRUE(keys.empty());

  // A plain attach is enough here, which shows that the vanished client no longer holds the
  // console.
  fd = client();
  send(fd, encode_hello(HelloRole::kAttach));
  serve(*console);
  WireReader reader;
  EXPECT_EQ(received(fd, reader).size(), 1u);  // attached: the screen
  ::close(fd);
}

TEST_F(Socket, ASecondConsoleIsRefusedUnlessItTakesOver) {
  auto console = open();
  ASSERT_TRUE(console);
  const int first = client();
  send(first, encode_hello(HelloRole::kAttach));
  serve(*console);
  WireReader first_reader;
  // Takes the first screen out of the way, so what this client receives later comes from the
  // takeover.
  ASSERT_EQ(received(first, first_reader).size(), 1u);

  const int second = client();
  send(second, encode_hello(HelloRole::kAttach));
  serve(*console);
  WireReader second_reader;
  auto frames = received(second, second_reader);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].kind, WireKind::kRefused);
  EXPECT_TRUE(closed(second));

  const int third = client();
  send(third, encode_hello(HelloRole::kTakeOver));
  serve(*console);
  frames = received(first, first_reader);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().kind, WireKind::kGoodbye);
  WireReader third_reader;
  frames = received(third, third_reader);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].kind, WireKind::kScreen);
  for (int fd : {first, second, third})
    ::close(fd);
}

TEST_F(Socket, AStaleSocketIsReplacedAndALiveOneRefused) {
  {
    // A socket nobody answers on, as a killed board leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (tmp.path() / kConsoleSocketFile).string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Bound but never listened on, then closed: the file stays in the directory while connections
    // to it fail.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  auto console = open();
  ASSERT_TRUE(console);
  // Calls the function directly, because the fixture's open() would count the expected error as a
  // failure.
  auto again = open_attachable_console(tmp.path(), ::geteuid());
  ASSERT_TRUE(std::holds_alternative<std::string>(again));
  EXPECT_NE(std::get<std::string>(again).find("already running"), std::string::npos);
  console->close(screen);
  EXPECT_FALSE(fs::exists(tmp.path() / kConsoleSocketFile));
}

TEST_F(Socket, ADirectoryOthersMayEnterIsRefusedWithTheChmodToRun) {
  // Permission to enter is enough for a refusal, even with no right to list or write.
  fs::permissions(tmp.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  auto opened = open_attachable_console(tmp.path(), ::geteuid());
  ASSERT_TRUE(std::holds_alternative<std::string>(opened));
  EXPECT_NE(std::get<std::string>(opened).find("chmod go-rwx " + tmp.path().string()),
            std::string::npos);
  EXPECT_FALSE(fs::exists(tmp.path() / kConsoleSocketFile));
}

TEST_F(Socket, AHoldKeepsTheBoardInItsWaitUntilTheCopyCloses) {
  auto console = open();
  ASSERT_TRUE(console);
  const int fd = client();
  send(fd, encode_hello(HelloRole::kHold));
  // Written by the board's thread and read by this one, so it has to be atomic.
  std::atomic<bool> waited{false};
  // serve() does not return while the hold lasts, so it needs a thread of its own.
  std::thread board([&] {
    serve(*console);
    waited = true;
  });
  WireReader reader;
  auto frames = received(fd, reader);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].kind, WireKind::kHeld);
  // Far longer than the 50 ms of silence that would otherwise end serve(), so a flag still false
  // means the hold is what keeps it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(waited);  // still held
  ::close(fd);
  // Returns only once serve() has finished, so a hold that outlived its client would hang the test
  // here.
  board.join();
  EXPECT_TRUE(waited);
}

}  // namespace
}  // namespace tw::platform
