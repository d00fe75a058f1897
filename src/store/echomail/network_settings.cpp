/*
 * Reads the board's network settings from text, looks things up in them and writes binkd's
 * configuration from them. The parser goes through the lines once, filling the settings as it goes
 * but setting the echo lines aside, and afterwards checks those against the uplinks and each
 * other. The first error ends it with a message instead of settings. The lookups are linear
 * searches returning pointers into the settings' own vectors, which hold only while those vectors
 * stay unchanged; the parser uses the same lookups for its final checks.
 */
#include "store/echomail/network_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace tw::store {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::optional<uint16_t> port_of(std::string_view s) {
  unsigned v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The digits must reach the end of the text, so "24554x" is refused although from_chars itself
  // reports no error for it.
  if (error != std::errc() || end != s.data() + s.size() || v == 0 || v > 0xFFFF) return {};
  return static_cast<uint16_t>(v);
}

// "host:port"; false when it is not one.
bool host_port(std::string_view s, std::string& host, uint16_t& port) {
  // The last colon splits, so a host may hold colons itself. Neither output is touched until the
  // port has been read, so a failed call leaves both as they were.
  const size_t colon = s.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto p = port_of(s.substr(colon + 1));
  if (!p) return false;
  host = s.substr(0, colon);
  port = *p;
  return true;
}

bool echo_tag_ok(std::string_view tag) {
  // A byte above 127 fails either way: as a signed char it is below the blank, as an unsigned one
  // it is not below 127.
  return !tag.empty() && tag.size() <= 60 &&
         std::all_of(tag.begin(), tag.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

const Uplink* NetworkSettings::uplink(const FtnAddress& a) const {
  for (const Uplink& u : uplinks)
    if (u.address == a) return &u;
  return nullptr;
}

const EchoArea* NetworkSettings::echo_by_tag(std::string_view tag) const {
  // The tags are kept in upper case; a tag is matched whatever its case, without a copy.
  const auto same = [tag](const std::string& kept) {
    return kept.size() == tag.size() &&
           std::equal(kept.begin(), kept.end(), tag.begin(), [](char k, char t) {
             // Only the sought tag is folded here; this works because the parser stores each tag
             // through upper().
             return k == static_cast<char>(std::toupper(static_cast<unsigned char>(t)));
           });
  };
  for (const EchoArea& e : echoes)
    if (same(e.tag)) return &e;
  return nullptr;
}

const EchoArea* NetworkSettings::echo_of_sub(int16_t abs_number) const {
  for (const EchoArea& e : echoes)
    if (e.abs_number == abs_number) return &e;
  return nullptr;
}

std::variant<NetworkSettings, std::string> parse_network_settings(
    std::string_view text, const std::filesystem::path& base) {
  NetworkSettings s;
  s.directory = base / "echomail";
  std::istringstream in{std::string(text)};
  int number = 0;
  // Echo lines wait here with their line numbers, so an echo may name an uplink that comes further
  // down the file, and an error found late still points at the right line.
  std::vector<std::pair<int, EchoArea>> echoes;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string where = "echomail.conf line " + std::to_string(number) + ": ";
    // Trimming also drops the carriage return that getline leaves on a line ending in CR LF.
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // The first equals sign divides the line, so a value, such as a password, may contain others.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return where + "not a \"key = value\" line";
    const std::string key(trim(line.substr(0, eq)));
    const std::string value(trim(line.substr(eq + 1)));
    const std::vector<std::string> words = words_of(value);
    if (key == "address") {
      s.address = FtnAddress::parse(value);
      if (!s.address) return where + "\"" + value + "\" is no address (zone:net/node[.point])";
    } else if (key == "origin") {
      s.origin = value.substr(0, 60);
    } else if (key == "directory") {
      if (value.empty()) return where + "no directory";
      // An absolute value replaces `base` altogether, as the path operator / does; a relative one
      // goes below it.
      s.directory = base / value;
    } else if (key == "listen") {
      if (!host_port(value, s.listen_host, s.listen_port)) return where + "not host:port";
    } else if (key == "uplink") {
      Uplink u;
      const auto a = words.empty() ? std::nullopt : FtnAddress::parse(words[0]);
      // The count is tested first, so words[1] is read only when it is there; with no words at all
      // `a` is already empty.
      if (words.size() != 3 || !a || !host_port(words[1], u.host, u.port))
        return where + "an uplink is: address host:port password";
      u.address = *a;
      // Eight bytes is all that the password field of a packet header holds.
      u.password = words[2].substr(0, 8);
      s.uplinks.push_back(u);
    } else if (key == "echo") {
      EchoArea e;
      int abs = 0;
      if (words.size() < 2 ||
          std::from_chars(words[0].data(), words[0].data() + words[0].size(), abs).ec !=
              std::errc() ||
          abs < 1 || abs > 999 || !echo_tag_ok(words[1]))
        return where + "an echo is: sub number (the n of SUB.n), echo tag, uplinks";
      e.abs_number = static_cast<int16_t>(abs);
      e.tag = upper(words[1]);
      for (size_t i = 2; i < words.size(); ++i) {
        const auto a = FtnAddress::parse(words[i]);
        if (!a) return where + "\"" + words[i] + "\" is no address";
        e.uplinks.push_back(*a);
      }
      echoes.emplace_back(number, e);
    } else {
      return where + "no setting is called \"" + key + "\"";
    }
  }
  for (const auto& [line, e] : echoes) {
    const std::string where = "echomail.conf line " + std::to_string(line) + ": ";
    for (const FtnAddress& a : e.uplinks)
      if (!s.uplink(a)) return where + a.text() + " is not among the uplinks";
    // Each echo is compared with those already accepted, so of two that clash the later line is
    // the one reported.
    if (s.echo_by_tag(e.tag) || s.echo_of_sub(e.abs_number))
      return where + "a sub or an echo tag named twice";
    s.echoes.push_back(e);
  }
  return s;
}

std::string default_network_settings_text() {
  // The parser skips the lines that start with #, so reading this text back sets just the
  // directory and the listen address, and enabled() is false.
  return "# Echomail: the subs this board shares with other boards of a network, through binkd.\n"
         "# Without an address the board takes part in no network. See the README.\n"
         "#\n"
         "# This board's address in the network, zone:net/node or zone:net/node.point.\n"
         "#address = 21:1/100\n"
         "# The text of the origin line under every message this board sends out.\n"
         "#origin = Tarnwick BBS\n"
         "# binkd's directories (inbound, outbound) and the board's own, below this folder.\n"
         "directory = echomail\n"
         "# Where the board's own binkd answers its uplinks' calls.\n"
         "listen = 127.0.0.1:24554\n"
         "# One line per uplink: its address, where its binkd answers, the session password.\n"
         "#uplink = 21:1/1 127.0.0.1:24555 SECRET\n"
         "# One line per network sub: the sub's number (the n of SUB.n), its echo tag, uplinks.\n"
         "#echo = 1 TARNWICK.GENERAL 21:1/1\n";
}

std::string binkd_config_text(const NetworkSettings& s) {
  // Without an address, zone 1 and 1:1/0 are put in, so that the domain and address lines are
  // still complete.
  const std::string zone = s.address ? std::to_string(s.address->zone) : "1";
  std::string out =
      "# binkd's configuration for this board, written by tarnwick from echomail.conf at every\n"
      "# start of the board: change echomail.conf, not this file. Run it beside the board with\n"
      "#   binkd " +
      s.binkd_config().string() +
      "\n"
      "domain fidonet " +
      s.outbound().string() + " " + zone +
      "\n"
      "address " +
      (s.address ? s.address->text() + "@fidonet" : std::string("1:1/0@fidonet")) +
      "\n"
      "sysname \"Tarnwick BBS\"\n"
      "sysop \"Sysop\"\n"
      "location \"Nowhere\"\n"
      "nodeinfo 115200,TCP,BINKP\n"
      "inbound " +
      s.inbound().string() +
      "\n"
      "temp-inbound " +
      s.incoming().string() +
      "\n"
      "inbound-nonsecure " +
      s.bad().string() +
      "\n"
      "log " +
      (s.directory / "binkd.log").string() +
      "\n"
      "iport " +
      std::to_string(s.listen_port) +
      "\n"
      "bindaddr " +
      s.listen_host +
      "\n"
      "pid-file " +
      (s.directory / "binkd.pid").string() +
      "\n"
      "rescan-delay 5\n"
      "call-delay 10\n"
      "kill-dup-partial-files\n"
      "kill-old-partial-files 86400\n";
  // The parser split the uplink line at blanks, so a host or password from it holds none and stays
  // one word in binkd's line.
  for (const Uplink& u : s.uplinks)
    out += "node " + u.address.text() + "@fidonet " + u.host + ":" + std::to_string(u.port) + " " +
           u.password + "\n";
  return out;
}

}  // namespace tw::store
