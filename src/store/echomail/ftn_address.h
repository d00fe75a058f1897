#pragma once
// A node's address in a store-and-forward network of the FidoNet kind: zone:net/node, and a
// point below a node (.point, 0 for the node itself).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::store {

struct FtnAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  // "21:1/100" or "21:1/100.5"; nullopt for anything else. A zone is required, and "@domain"
  // after the address is ignored.
  [[nodiscard]] static std::optional<FtnAddress> parse(std::string_view text);
  // "21:1/100", with ".5" for a point.
  [[nodiscard]] std::string text() const;
  // "1/100": the form of SEEN-BY and PATH, which never name zones or points.
  [[nodiscard]] std::string net_node() const;

  auto operator<=>(const FtnAddress&) const = default;
};

// A 2D address of SEEN-BY and PATH.
struct NetNode {
  uint16_t net = 0;
  uint16_t node = 0;
  auto operator<=>(const NetNode&) const = default;
};

}  // namespace tw::store
