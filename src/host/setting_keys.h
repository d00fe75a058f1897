#pragma once
// The keys of the host settings file, each written once: a table of keys, each with the comment
// the file shows above it, its name and the member of a settings struct that holds its value.
// Reading the settings and writing a new board's file both come from that one table:
//
//   constexpr SettingKey<ModemSettings> kModemKeys[] = {
//       {"# The speed its CONNECT message reports.\n", "modem_connect_speed",
//        Number<ModemSettings>{&ModemSettings::connect_speed, 300, 1'000'000}},
//       ...
//   };
//   std::string error = read_keys(settings, kModemKeys, modem);
//   std::string text = keys_text(kModemKeys, ModemSettings{});
//
// A value is one of
//   Number    a decimal number from low to high
//   Flag      on, yes, true or 1; off, no, false or 0 (written as on or off)
//   Word      one of a few names, each standing for a value of an enum
//   Text      the rest of the line; an empty value keeps the default
// A key that the file does not hold keeps the value the struct had.

#include <charconv>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "host/host_settings.h"

namespace tw::host {

template <class S>
struct Number {
  int S::*member;
  int low;
  int high;
};

template <class S>
struct Flag {
  bool S::*member;
};

template <class S>
struct Text {
  std::string S::*member;
};

template <class S, class E>
struct Word {
  E S::*member;
  std::span<const std::pair<std::string_view, E>> names;
};

template <class S, class... Enums>
struct SettingKey {
  std::string_view comment;  // the lines above the key, each "# ...\n" (or "#\n")
  std::string_view name;
  std::variant<Number<S>, Flag<S>, Text<S>, Word<S, Enums>...> value;
};

namespace setting_detail {

template <class S>
std::string read_value(const Number<S>& n, std::string_view key, const std::string& value, S& s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc{} || end != value.data() + value.size() || v < n.low || v > n.high) {
    return std::string(key) + " must be a number from " + std::to_string(n.low) + " to " +
           std::to_string(n.high) + ", not \"" + value + "\"";
  }
  s.*n.member = v;
  return {};
}

template <class S>
std::string read_value(const Flag<S>& f, std::string_view key, const std::string& value, S& s) {
  const std::optional<bool> on = on_or_off(value);
  if (!on) return std::string(key) + " must be on or off, not \"" + value + "\"";
  s.*f.member = *on;
  return {};
}

template <class S>
std::string read_value(const Text<S>& t, std::string_view, const std::string& value, S& s) {
  if (!value.empty()) s.*t.member = value;
  return {};
}

template <class S, class E>
std::string read_value(const Word<S, E>& w, std::string_view key, const std::string& value, S& s) {
  for (const auto& [name, v] : w.names) {
    if (value == name) {
      s.*w.member = v;
      return {};
    }
  }
  std::string choices;
  for (size_t k = 0; k < w.names.size(); ++k) {
    if (k > 0) choices += k + 1 == w.names.size() ? " or " : ", ";
    choices += w.names[k].first;
  }
  return std::string(key) + " must be " + choices + ", not \"" + value + "\"";
}

template <class S>
std::string value_text(const Number<S>& n, const S& s) {
  return std::to_string(s.*n.member);
}
template <class S>
std::string value_text(const Flag<S>& f, const S& s) {
  return s.*f.member ? "on" : "off";
}
template <class S>
std::string value_text(const Text<S>& t, const S& s) {
  return s.*t.member;
}
template <class S, class E>
std::string value_text(const Word<S, E>& w, const S& s) {
  for (const auto& [name, v] : w.names)
    if (s.*w.member == v) return std::string(name);
  return {};
}

}  // namespace setting_detail

// Reads the table's keys from the settings into s, in the table's order: "" when all is well,
// else the message that names the first key whose value is wrong (s then holds the keys before
// it).
template <class S, size_t N, class... Enums>
[[nodiscard]] std::string read_keys(const HostSettings& settings,
                                    const SettingKey<S, Enums...> (&keys)[N], S& s) {
  for (const SettingKey<S, Enums...>& key : keys) {
    const std::optional<std::string> value = settings.get(std::string(key.name));
    if (!value) continue;
    std::string error = std::visit(
        [&](const auto& kind) { return setting_detail::read_value(kind, key.name, *value, s); },
        key.value);
    if (!error.empty()) return error;
  }
  return {};
}

// The file's text for the table's keys: each key's comment, then "name = value" with s's value.
template <class S, size_t N, class... Enums>
[[nodiscard]] std::string keys_text(const SettingKey<S, Enums...> (&keys)[N], const S& s) {
  std::string text;
  for (const SettingKey<S, Enums...>& key : keys) {
    text += key.comment;
    text += key.name;
    text += " = ";
    text += std::visit([&](const auto& kind) { return setting_detail::value_text(kind, s); },
                       key.value);
    text += '\n';
  }
  return text;
}

}  // namespace tw::host
