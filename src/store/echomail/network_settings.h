#pragma once
// The board's place in an echomail network, as the sysop writes it in echomail.conf beside
// tarnwick.conf: the board's address, its uplinks (address, where their binkd answers, the
// session password) and, for each network sub, its echo tag and the uplinks it is exchanged with.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/echomail/ftn_address.h"

namespace tw::store {

inline constexpr const char* kNetworkSettingsFile = "echomail.conf";

struct Uplink {
  FtnAddress address;
  std::string host;  // where the uplink's binkd answers
  uint16_t port = 24554;
  std::string password;  // the session password, also the packets'
};

struct EchoArea {
  int16_t abs_number = 0;  // the sub's absolute number (the n of SUB.n), which never changes
  std::string tag;         // upper case
  std::vector<FtnAddress> uplinks;
};

struct NetworkSettings {
  std::optional<FtnAddress> address;  // none: the board takes part in no network
  std::string origin;                 // the origin line's text
  // binkd's side: the directory holding inbound/, outbound/ and the board's own folders.
  std::filesystem::path directory;
  std::string listen_host = "127.0.0.1";  // where the board's own binkd answers
  uint16_t listen_port = 24554;
  std::vector<Uplink> uplinks;
  std::vector<EchoArea> echoes;

  [[nodiscard]] bool enabled() const { return address.has_value(); }
  // The network number the sub records carry: the zone of the board's address.
  [[nodiscard]] int16_t net_number() const {
    return address ? static_cast<int16_t>(address->zone) : 0;
  }
  [[nodiscard]] const Uplink* uplink(const FtnAddress& a) const;
  [[nodiscard]] const EchoArea* echo_by_tag(std::string_view tag) const;
  [[nodiscard]] const EchoArea* echo_of_sub(int16_t abs_number) const;

  [[nodiscard]] std::filesystem::path inbound() const { return directory / "inbound"; }
  [[nodiscard]] std::filesystem::path outbound() const { return directory / "outbound"; }
  // Packets that failed their checks, whole, as they arrived.
  [[nodiscard]] std::filesystem::path bad() const { return directory / "bad"; }
  // Messages for echo tags the board does not carry, in packets of their own.
  [[nodiscard]] std::filesystem::path unknown() const { return directory / "unknown"; }
  // The packets waiting for binkd, which the flow files name.
  [[nodiscard]] std::filesystem::path packets() const { return directory / "packets"; }
  // What the board keeps of the echomail it has seen: MSGIDs, where scanning stands.
  [[nodiscard]] std::filesystem::path journal() const { return directory / "tossed.log"; }
  // binkd's partly received files.
  [[nodiscard]] std::filesystem::path incoming() const { return directory / "incoming"; }
  // Every directory binkd and the board need, made at init and at each start of the board.
  [[nodiscard]] std::vector<std::filesystem::path> directories() const {
    return {inbound(), outbound(), bad(), unknown(), packets(), incoming()};
  }
  // binkd's configuration, which the board writes from these settings.
  [[nodiscard]] std::filesystem::path binkd_config() const { return directory / "binkd.conf"; }
};

// The settings file's text; paths in it are taken from `base` (the file's directory). An error
// names the line and what is wrong with it.
[[nodiscard]] std::variant<NetworkSettings, std::string> parse_network_settings(
    std::string_view text, const std::filesystem::path& base);

// The file a new board gets: every key with a comment, no address (echomail off).
[[nodiscard]] std::string default_network_settings_text();

// binkd's configuration for these settings: the board's address, the inbound and outbound, the
// port it answers on and one node line for each uplink.
[[nodiscard]] std::string binkd_config_text(const NetworkSettings& settings);

}  // namespace tw::store
