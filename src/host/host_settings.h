#pragma once
// The host settings of a board: how the PC behind it is wired (which line sits on each COM port,
// how the virtual modem behaves). They live in DIR/tarnwick.conf as "key = value" lines with "#"
// comments; the board's own configuration stays in CONFIG.@SC.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "board/host_allowances.h"

namespace tw::host {

inline constexpr const char* kHostSettingsFile = "tarnwick.conf";

class HostSettings {
 public:
  // Reads the settings file; a missing file gives empty settings. A malformed line gives an
  // error naming the file and the line.
  [[nodiscard]] static std::variant<HostSettings, std::string> load(
      const std::filesystem::path& file);

  [[nodiscard]] std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  [[nodiscard]] const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

// An on/off value: on, yes, true or 1; off, no, false or 0; nullopt for anything else.
[[nodiscard]] std::optional<bool> on_or_off(std::string_view value);

// What the settings allow the board itself (remote_batch_editing), or a message naming the key
// whose value is wrong. Keys that are absent allow nothing.
[[nodiscard]] std::variant<board::HostAllowances, std::string> read_host_allowances(
    const HostSettings& settings);

// The text of the settings file a new board gets.
[[nodiscard]] std::string default_host_settings_text();

}  // namespace tw::host
