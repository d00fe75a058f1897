/*
 * Turns address text into numbers and back. parse() works on one shrinking view: the two helpers
 * each take their piece off the front and leave the rest for the next step, so the order of the
 * calls is the grammar itself, and the first required piece that fails ends the parse with
 * nullopt. In the other direction text() puts the zone and the point around what net_node() gives.
 */
#include "store/echomail/ftn_address.h"

#include <charconv>

namespace tw::store {

namespace {

// A number of 0 to 65535 at the front of `text`, taken off it.
std::optional<uint16_t> take_number(std::string_view& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value > 0xFFFF) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return static_cast<uint16_t>(value);
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> FtnAddress::parse(std::string_view text) {
  if (const size_t at = text.find('@'); at != std::string_view::npos) text = text.substr(0, at);
  FtnAddress a;
  const auto zone = take_number(text);
  if (!zone || !take(text, ':')) return std::nullopt;
  const auto net = take_number(text);
  if (!net || !take(text, '/')) return std::nullopt;
  const auto node = take_number(text);
  if (!node) return std::nullopt;
  a.zone = *zone;
  a.net = *net;
  a.node = *node;
  if (take(text, '.')) {
    const auto point = take_number(text);
    if (!point) return std::nullopt;
    a.point = *point;
  }
  // Whatever is left over makes the whole text wrong, as the x in "21:1/100x" does. Zone 0 is
  // refused here too.
  if (!text.empty() || a.zone == 0) return std::nullopt;
  return a;
}

std::string FtnAddress::text() const {
  std::string t = std::to_string(zone) + ":" + net_node();
  if (point != 0) t += "." + std::to_string(point);
  return t;
}

std::string FtnAddress::net_node() const {
  return std::to_string(net) + "/" + std::to_string(node);
}

}  // namespace tw::store
