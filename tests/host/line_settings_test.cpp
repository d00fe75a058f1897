/*
 * Follows the line and modem settings from text to open lines. Text from tarnwick.conf or the
 * command line is parsed into HostSettings, ModemSettings and LineSpec values, and open_lines
 * turns the specs into listening backends that attach_lines hands to the machine. The readers
 * return a variant holding either the value or an error text, so the tests check the alternative
 * and then often the exact message. Ports are kept in arrays of four indexed from 0, while
 * messages and the com member count from 1. Tests that open sockets use loopback with free ports,
 * or a port held on purpose to make a listen fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/host_settings.h"
#include "host/line_wiring.h"
#include "host/modem_settings_file.h"
#include "platform/modem/modem_line.h"
#include "platform/modem/tcp_listener.h"
#include "store/new_board.h"
#include "store/system/board_config.h"
#include "support/bare_pc.h"
#include "support/test_pc.h"

namespace tw::host {
namespace {

using platform::CharsetMode;
using platform::ModemSettings;

// A modem line on loopback; port 0 takes any free port, -1 leaves that side out.
LineSpec modem_line(int telnet_port, int ssh_port = -1, int web_port = -1) {
  LineSpec line;
  // Zero counts as a port here, so modem_line(0) has a telnet side on a free port. Text cannot ask
  // for that, since parse_line_spec refuses port 0.
  if (telnet_port >= 0) line.telnet = Endpoint{"127.0.0.1", telnet_port};
  if (ssh_port >= 0) line.ssh = Endpoint{"127.0.0.1", ssh_port};
  if (web_port >= 0) line.web = Endpoint{"127.0.0.1", web_port};
  return line;
}

// Builds settings in memory, so a test names just the keys it is about and the readers meet the
// others as absent.
HostSettings settings_of(std::initializer_list<std::pair<const char*, const char*>> values) {
  HostSettings settings;
  for (const auto& [key, value] : values)
    settings.set(key, value);
  return settings;
}

TEST(LineSettings, ANewBoardsFileGivesTheDefaults) {
  tw::testing::TempDir dir;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before load reads it.
  std::ofstream(dir.path() / kHostSettingsFile) << default_host_settings_text();
  auto loaded = HostSettings::load(dir.path() / kHostSettingsFile);
  ASSERT_TRUE(std::holds_alternative<HostSettings>(loaded)) << std::get<std::string>(loaded);
  const HostSettings& settings = std::get<HostSettings>(loaded);

  auto modem = read_modem_settings(settings);
  ASSERT_TRUE(std::holds_alternative<ModemSettings>(modem)) << std::get<std::string>(modem);
  // The default text and the defaults in ModemSettings are kept apart in the code, and this
  // comparison ties them together: changing one without the other fails here.
  EXPECT_EQ(std::get<ModemSettings>(modem), ModemSettings{});

  auto specs = line_specs(RunOptions{}, settings);
  // The extra parentheses are needed because the macro would otherwise take the commas in the
  // template arguments as separators between its own arguments.
  ASSERT_TRUE((std::holds_alternative<std::array<std::optional<LineSpec>, 4>>(specs)));
  const auto& ports = std::get<0>(specs);
  ASSERT_TRUE(ports[0]);
  EXPECT_EQ(describe(*ports[0]), "telnet:127.0.0.1:2323,ssh:127.0.0.1:2222,ws:127.0.0.1:8023");
  // A new board wires COM1 alone, and the other three entries stay empty.
  EXPECT_FALSE(ports[1] || ports[2] || ports[3]);

  auto allowed = read_host_allowances(settings);
  ASSERT_TRUE(std::holds_alternative<board::HostAllowances>(allowed));
  EXPECT_FALSE(std::get<board::HostAllowances>(allowed).remote_batch_editing)
      << "a new board writes remote_batch_editing = off";
  EXPECT_NE(default_host_settings_text().find("\nremote_batch_editing = off\n"), std::string::npos);
}

TEST(LineSettings, RemoteBatchEditingIsOffUnlessTurnedOn) {
  const auto remote_editing = [](HostSettings s) {
    return std::get<board::HostAllowances>(read_host_allowances(s)).remote_batch_editing;
  };
  // An absent key and an explicit "no" both read as off, while a word that is neither yes nor no
  // is an error and does not quietly fall back to off.
  EXPECT_FALSE(remote_editing(HostSettings{})) << "an older board's file has no such key";
  EXPECT_TRUE(remote_editing(settings_of({{"remote_batch_editing", "on"}})));
  EXPECT_FALSE(remote_editing(settings_of({{"remote_batch_editing", "no"}})));
  auto bad = read_host_allowances(settings_of({{"remote_batch_editing", "sometimes"}}));
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad),
            "remote_batch_editing must be on or off, not \"sometimes\"");
}

TEST(LineSettings, LineSpecsAndTheirErrors) {
  const std::pair<const char*, LineSpec> good[] = {
      {"telnet:127.0.0.1:2323", modem_line(2323)},
      {"ssh:127.0.0.1:2222", modem_line(-1, 2222)},
      {"ssh:127.0.0.1:2222,telnet:127.0.0.1:23", modem_line(23, 2222)},
      {"ws:127.0.0.1:8023", modem_line(-1, -1, 8023)},
      {"ws:127.0.0.1:80,telnet:127.0.0.1:23,ssh:127.0.0.1:22", modem_line(23, 22, 80)},
  };
  for (const auto& [text, expected] : good) {
    auto parsed = parse_line_spec(text);
    ASSERT_TRUE(std::holds_alternative<LineSpec>(parsed)) << text;
    EXPECT_EQ(std::get<LineSpec>(parsed), expected) << text;
  }
  // An empty host is legal and is kept empty. Brackets set an IPv6 address off from the port:
  // "[::1]:22" is stored as "::1" and 22, and describe puts the brackets back so that its output
  // can be parsed again.
  auto v6 = std::get<LineSpec>(parse_line_spec("telnet::2323,ssh:[::1]:22"));
  EXPECT_EQ(v6.telnet, (Endpoint{"", 2323}));
  EXPECT_EQ(v6.ssh, (Endpoint{"::1", 22}));
  EXPECT_EQ(describe(v6), "telnet::2323,ssh:[::1]:22");

  // A missing part, a port out of range, a repeated kind and an empty piece after a trailing comma
  // each have their own message. The last two quote the whole line, as the mistake is not in one
  // part alone.
  const std::pair<const char*, const char*> bad[] = {
      {"ssh:127.0.0.1", "expected ssh:HOST:PORT, got \"ssh:127.0.0.1\""},
      {"ssh:127.0.0.1:0", "the port in \"ssh:127.0.0.1:0\" must be a number from 1 to 65535"},
      {"telnet::23,telnet::24", "\"telnet::23,telnet::24\" names telnet twice"},
      {"ws::80,ws::81", "\"ws::80,ws::81\" names ws twice"},
      {"ws:80", "expected ws:HOST:PORT, got \"ws:80\""},
      {"telnet::23,",
       "a line is telnet:HOST:PORT, ssh:HOST:PORT, ws:HOST:PORT, several with commas between, "
       "or a device path such as /dev/ttyS0, not \"telnet::23,\""},
  };
  for (const auto& [text, message] : bad) {
    auto parsed = parse_line_spec(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
}

TEST(LineSettings, ValuesAndTheirErrors) {
  const auto read = [](HostSettings s) { return read_modem_settings(s); };
  // Starts from the defaults, so the comparison also shows that keys left out of the settings keep
  // their default values.
  ModemSettings expected;
  expected.connect_speed = 38400;
  expected.esc_gate = false;
  expected.charset = CharsetMode::kUtf8;
  expected.limit_calls = 10;
  expected.busy_text = "Busy, try later";
  EXPECT_EQ(std::get<ModemSettings>(read(settings_of({{"modem_connect_speed", "38400"},
                                                      {"modem_esc_gate", "off"},
                                                      {"modem_charset", "utf8"},
                                                      {"modem_limit_calls", "10"},
                                                      {"modem_busy_text", "Busy, try later"}}))),
            expected);

  // A number out of range gets the same message as text that is no number: "0" for the gate
  // seconds is refused because the range starts at 1.
  const std::pair<HostSettings, std::string> errors[] = {
      {settings_of({{"modem_connect_speed", "fast"}}),
       "modem_connect_speed must be a number from 300 to 1000000, not \"fast\""},
      {settings_of({{"modem_esc_gate_seconds", "0"}}),
       "modem_esc_gate_seconds must be a number from 1 to 3600, not \"0\""},
      {settings_of({{"modem_limit", "maybe"}}), "modem_limit must be on or off, not \"maybe\""},
      {settings_of({{"modem_charset", "latin1"}}),
       "modem_charset must be auto, utf8 or cp437, not \"latin1\""},
  };
  for (const auto& [settings, message] : errors) {
    auto result = read(settings);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << message;
    EXPECT_EQ(std::get<std::string>(result), message);
  }
}

TEST(LineSettings, TheModemKeysAsWrittenReadBackAsTheyWere) {
  // The values differ from plain words and round numbers where reading back could go wrong. The
  // busy text holds an equals sign and a comma, so the reader must split a line at its first "="
  // and leave the rest alone.
  ModemSettings changed;
  changed.connect_speed = 2400;
  changed.esc_gate = false;
  changed.esc_gate_seconds = 5;
  changed.limit = false;
  changed.limit_calls = 1000;
  changed.limit_window_seconds = 86400;
  changed.limit_block_seconds = 1;
  changed.limit_loopback = true;
  changed.busy_text = "Busy = try later, thanks";
  changed.ring_text = "The phone rings";
  ModemSettings cp437 = changed;
  cp437.charset = CharsetMode::kCp437;
  ModemSettings utf8;
  utf8.charset = CharsetMode::kUtf8;
  // Each set is written to a fresh directory, so a key left over from an earlier round cannot hide
  // one that modem_settings_text failed to write.
  for (const ModemSettings& values : {ModemSettings{}, changed, cp437, utf8}) {
    tw::testing::TempDir dir;
    std::ofstream(dir.path() / kHostSettingsFile) << modem_settings_text(values);
    auto loaded = HostSettings::load(dir.path() / kHostSettingsFile);
    ASSERT_TRUE(std::holds_alternative<HostSettings>(loaded)) << std::get<std::string>(loaded);
    auto modem = read_modem_settings(std::get<HostSettings>(loaded));
    ASSERT_TRUE(std::holds_alternative<ModemSettings>(modem)) << std::get<std::string>(modem);
    EXPECT_EQ(std::get<ModemSettings>(modem), values) << modem_settings_text(values);
  }
}

TEST(LineSettings, TheFlagWinsOverTheFileAndBadLinesAreNamed) {
  // The flag is given for COM1 alone. COM1 must come from it although the file has a com1 key, and
  // COM2 must still come from the file, so the choice is made port by port.
  RunOptions options;
  options.com[0] = std::get<LineSpec>(parse_line_spec("telnet::2424"));
  auto specs =
      line_specs(options, settings_of({{"com1", "telnet:127.0.0.1:2323"}, {"com2", "/dev/ttyS1"}}));
  const auto& ports = std::get<0>(specs);
  EXPECT_EQ(describe(*ports[0]), "telnet::2424");
  EXPECT_EQ(describe(*ports[1]), "/dev/ttyS1");

  auto bad = line_specs(RunOptions{}, settings_of({{"com3", "ftp:here"}}));
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  // The parser does not know which key its text came from, so the key has to be put in front for
  // the sysop to find the line.
  EXPECT_TRUE(std::get<std::string>(bad).starts_with("com3: "));
}

TEST(LineSettings, AModemOnAPortWithoutALineIsNamed) {
  // unwired_modem_port takes the text of CONFIG.@SC and not a parsed configuration, so the lambda
  // changes two fields of a new board's configuration and formats it.
  const auto config = [](int16_t com, int32_t speed) {
    store::BoardConfig c = store::new_board_config();
    c.com_port = com;
    c.port_speed = speed;
    return store::format_board_config(c);
  };
  std::array<std::optional<LineSpec>, 4> com1;
  com1[0] = modem_line(2323);
  EXPECT_EQ(unwired_modem_port(config(2, 19200), com1),
            "CONFIG.@SC puts the modem on COM2, and no line is wired to COM2 (lines are on "
            "COM1); give it one with --com2 or the com2 key of tarnwick.conf, or name the wired "
            "port in CONFIG.@SC");
  // With no line wired at all the message has no ports to list, so the bracketed "lines are on"
  // part is dropped.
  EXPECT_TRUE(unwired_modem_port(config(1, 19200), {})
                  .starts_with("CONFIG.@SC puts the modem on COM1, and no line is wired to COM1; "
                               "give it"));
  // The wiring fits, there is no modem, or the start-up refuses the configuration itself.
  for (const std::string& fits : {config(1, 19200), config(2, 0), config(5, 19200), std::string(),
                                  std::string("\"board\",x\r\n")}) {
    // An empty result means there is nothing to report. Of the five, COM1 is wired, speed 0 means
    // no modem, and the other three are COM5, empty text and text that does not parse, which are
    // left to the start-up.
    EXPECT_EQ(unwired_modem_port(fits, com1), "") << fits;
  }
}

TEST(LineSettings, ALineThatCannotOpenIsReportedAndLeftOut) {
  // This listener stays open until the test ends, and that is what makes later listens on the same
  // port fail with "Address already in use". Port 0 lets the system choose, so the test does not
  // depend on a fixed port being free.
  auto taken = platform::TcpListener::open("127.0.0.1", 0);
  const int port = std::get<platform::TcpListener>(taken).port();
  std::array<std::optional<LineSpec>, 4> specs;
  specs[0] = std::get<LineSpec>(parse_line_spec("telnet:127.0.0.1:" + std::to_string(port)));
  specs[1] = modem_line(0);
  specs[2] = std::get<LineSpec>(parse_line_spec("/dev/no-such-tty"));
  platform::VirtualClock clock;
  tw::testing::TempDir dir;
  std::ostringstream messages;
  auto lines =
      open_lines(specs, ModemSettings{}, dir.path() / kSshHostKeyFile, {}, clock, messages);
  ASSERT_EQ(lines.size(), 1u);
  // The number comes from the place in specs, not from the place in the result: specs[1] is the
  // only line that opens, so it is lines[0] with com 2.
  EXPECT_EQ(lines[0].com, 2);
  EXPECT_TRUE(messages.str().starts_with(
      "tarnwick: COM1: cannot listen on 127.0.0.1:" + std::to_string(port) +
      ": Address already in use; the board runs without this "
      "line\ntarnwick: COM3: "))
      << messages.str();

  // An SSH side that cannot listen leaves a line with telnet answering telnet alone, and a line
  // without telnet out.
  specs = {};
  // The two specs fail on the same SSH port and differ in having telnet or not, which decides
  // whether the line is kept with less or left out.
  specs[0] = modem_line(0, port);
  specs[1] = modem_line(-1, port);
  // The stream collects across calls, and the whole text is compared below, so it is emptied
  // before each call to open_lines.
  messages.str("");
  // The new lines are opened before the assignment releases the old ones. Port 0 on the telnet
  // side keeps the two sets from colliding.
  lines = open_lines(specs, ModemSettings{}, dir.path() / kSshHostKeyFile, {}, clock, messages);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].com, 1);
  const std::string refused =
      "SSH: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use";
  EXPECT_EQ(messages.str(), "tarnwick: COM1: " + refused +
                                "; the line answers telnet callers alone\ntarnwick: COM2: " +
                                refused + "; the board runs without this line\n");
  EXPECT_EQ(lines[0].backend->describe().find("ssh"), std::string::npos);

  // A web side that cannot listen, or has no page, leaves the line's other sides.
  tw::testing::TempDir page;
  specs = {};
  // The web port is taken as well, yet the expected message speaks of the page alone: a folder
  // without index.html is noticed before any attempt to listen.
  specs[0] = modem_line(0, -1, port);
  messages.str("");
  lines =
      open_lines(specs, ModemSettings{}, {}, WebPageSource{page.path(), "BOARD"}, clock, messages);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(messages.str(), "tarnwick: COM1: web: the page's folder " + page.path().string() +
                                " holds no index.html; the line answers telnet callers alone\n");
  // With a page in place COM1 now gets as far as the listen and fails there. COM2 shows a web side
  // that works beside SSH, and COM3 has nothing but the failing web side, so it drops out.
  std::ofstream(page.path() / "index.html") << "<title>@BOARD_NAME@</title>";
  specs[1] = modem_line(-1, 0, 0);
  specs[2] = modem_line(-1, -1, port);
  messages.str("");
  lines = open_lines(specs, ModemSettings{}, dir.path() / kSshHostKeyFile,
                     WebPageSource{page.path(), "BOARD"}, clock, messages);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].com, 2);
  EXPECT_NE(lines[1].backend->describe().find(" web 127.0.0.1:"), std::string::npos);
  const std::string cannot =
      "web: cannot listen on 127.0.0.1:" + std::to_string(port) + ": Address already in use";
  // The messages are searched and not compared whole, because the SSH side of COM2 adds its host
  // key lines between the two refusals.
  const std::string text = messages.str();
  EXPECT_NE(text.find("tarnwick: COM1: " + cannot + "; the line answers telnet callers alone\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("tarnwick: COM3: " + cannot + "; the board runs without this line\n"),
            std::string::npos)
      << text;
}

TEST(LineSettings, TheHostLineFollowsTheLinesState) {
  tw::testing::BarePc bench;
  std::array<std::optional<LineSpec>, 4> specs;
  specs[0] = modem_line(0);
  std::ostringstream messages;
  auto lines = open_lines(specs, ModemSettings{}, {}, {}, bench.clock(), messages);
  ASSERT_EQ(lines.size(), 1u);
  // The port the system picked is read now because attach_lines takes the lines over. The cast to
  // a reference throws if the backend is not a modem line.
  const std::string port =
      std::to_string(dynamic_cast<platform::ModemLine&>(*lines[0].backend).port());
  attach_lines(bench.pc(), std::move(lines));
  EXPECT_EQ(bench.pc().host_status().line, "COM1 idle (DTR low) on telnet 127.0.0.1:" + port);
  EXPECT_EQ(bench.pc().line_lender(),
            dynamic_cast<platform::LineLender*>(bench.pc().line(1)));  // it lends its calls
  // 0x3FC is the modem control register of COM1, the UART's base 0x3F8 plus 4, and bit 0 drives
  // DTR. Raising it must take "(DTR low)" out of the status.
  bench.pc().io().out(0x3FC, 0x01);                                    // DTR on at the UART
  bench.pc().wait(0);
  EXPECT_EQ(bench.pc().host_status().line, "COM1 idle on telnet 127.0.0.1:" + port);
}

}  // namespace
}  // namespace tw::host

namespace tw::host {
namespace {

TEST(LineSettings, AnSshLineMakesItsKeyOnceAndShowsItsFingerprint) {
  tw::testing::BarePc bench;
  tw::testing::TempDir dir;
  const std::filesystem::path key = dir.path() / kSshHostKeyFile;
  std::array<std::optional<LineSpec>, 4> specs;
  specs[0] = modem_line(0, 0);
  std::string fingerprint;
  // Both passes use the same key path. The first finds no file and has to make the key, and the
  // second has to load it, so the fingerprint kept from the first pass must match.
  for (const bool first : {true, false}) {
    std::ostringstream messages;
    auto lines = open_lines(specs, ModemSettings{}, key, {}, bench.clock(), messages);
    ASSERT_EQ(lines.size(), 1u);
    auto& line = dynamic_cast<platform::ModemLine&>(*lines[0].backend);
    if (first) fingerprint = line.ssh_fingerprint();
    EXPECT_TRUE(fingerprint.starts_with("SHA256:")) << fingerprint;
    EXPECT_EQ(line.ssh_fingerprint(), fingerprint);  // the same key the second time
    // Comparing the whole text shows that the second pass says nothing of making a key: two lines
    // the first time, one the second.
    EXPECT_EQ(messages.str(),
              (first ? "tarnwick: COM1: made a new SSH host key, " + key.string() + "\n" : "") +
                  "tarnwick: COM1: SSH host key fingerprint " + fingerprint + "\n");
    // Only the second pass attaches its lines, since the status has to show one set of ports. Both
    // port numbers are read before the lines are moved away.
    if (!first) {
      const std::string telnet = std::to_string(line.port());
      const std::string ssh = std::to_string(line.ssh_port());
      attach_lines(bench.pc(), std::move(lines));
      EXPECT_EQ(bench.pc().host_status().line,
                "COM1 idle (DTR low) on telnet 127.0.0.1:" + telnet + " ssh 127.0.0.1:" + ssh);
      // The fingerprint is a note of its own, shown only where it fits whole.
      EXPECT_EQ(bench.pc().host_status().notes,
                std::vector<std::string>{"COM1 SSH key " + fingerprint});
    }
  }
}

}  // namespace
}  // namespace tw::host
