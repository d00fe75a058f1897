#pragma once
// The layout of a text-item file (see item_reader.h), written once. A format lists its items in
// the order the file holds them, each as the member that holds it, with the line ends where the
// file breaks its lines; reading and writing both come from that one list:
//
//   constexpr auto kUnloadItems = item_layout(     //
//       item(&UnloadRecord::account_number),       //
//       ...
//       item(&UnloadRecord::logon_stamp), line_end());
//
//   UnloadRecord r;
//   ItemReader in(bytes);
//   read_items(in, kUnloadItems, r);
//   const std::string text = write_items(kUnloadItems, r);
//
// An item's kind comes from its member's type:
//
//   std::string              a string, written in quotes
//   int16_t, int32_t         an integer, written in plain decimal
//   float                    a single, written in its shortest form
//   std::array<int16_t, N>   N integers in a row
//
// and a layout may also hold
//
//   line_end()               the end of a line (CR LF) when writing; nothing when reading, as the
//                            reader takes a line end for a separator like a comma
//   reserved(n)              n integers no member holds: read and passed over, written as 0
//   list(&S::v, "what", ...) a count and that many elements: the count on a line of its own,
//                            then each element of the vector as the items after "what" lay it
//                            out; a negative count is an error that names "what"
//
// To give a format an item of another kind, add an ItemCodec for its member type.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/runtime_error.h"
#include "store/kit/item_reader.h"

namespace tw::store {

// How a member type is read and written as items.
template <class T>
struct ItemCodec;

template <>
struct ItemCodec<std::string> {
  static void read(ItemReader& in, std::string& v) { v = in.read_string(); }
  static void write(ItemWriter& out, const std::string& v) { out.write_string(v); }
};

template <>
struct ItemCodec<int16_t> {
  static void read(ItemReader& in, int16_t& v) { v = in.read_int16(); }
  static void write(ItemWriter& out, int16_t v) { out.write_int(v); }
};

template <>
struct ItemCodec<int32_t> {
  static void read(ItemReader& in, int32_t& v) { v = in.read_int32(); }
  static void write(ItemWriter& out, int32_t v) { out.write_int(v); }
};

template <>
struct ItemCodec<float> {
  static void read(ItemReader& in, float& v) { v = in.read_single(); }
  static void write(ItemWriter& out, float v) { out.write_single(v); }
};

template <size_t N>
struct ItemCodec<std::array<int16_t, N>> {
  static void read(ItemReader& in, std::array<int16_t, N>& v) {
    for (int16_t& n : v)
      n = in.read_int16();
  }
  static void write(ItemWriter& out, const std::array<int16_t, N>& v) {
    for (const int16_t n : v)
      out.write_int(n);
  }
};

// One item: the member of S that holds it.
template <class S, class T>
struct Item {
  T S::*member;
  void read(ItemReader& in, S& s) const { ItemCodec<T>::read(in, s.*member); }
  void write(ItemWriter& out, const S& s) const { ItemCodec<T>::write(out, s.*member); }
};

struct LineEnd {
  template <class S>
  void read(ItemReader&, S&) const {}
  template <class S>
  void write(ItemWriter& out, const S&) const {
    out.end_line();
  }
};

struct Reserved {
  int count;
  template <class S>
  void read(ItemReader& in, S&) const {
    for (int k = 0; k < count; ++k)
      (void)in.read_int16();
  }
  template <class S>
  void write(ItemWriter& out, const S&) const {
    for (int k = 0; k < count; ++k)
      out.write_int(0);
  }
};

template <class... Items>
struct ItemLayout {
  std::tuple<Items...> items;
};

namespace item_detail {
template <class S, class... Items>
void read_all(ItemReader& in, const ItemLayout<Items...>& layout, S& s) {
  std::apply([&](const auto&... i) { (i.read(in, s), ...); }, layout.items);
}
template <class S, class... Items>
void write_all(ItemWriter& out, const ItemLayout<Items...>& layout, const S& s) {
  std::apply([&](const auto&... i) { (i.write(out, s), ...); }, layout.items);
}
}  // namespace item_detail

// A counted list: the vector member of S whose elements E each take the items of `element`.
template <class S, class E, class... Items>
struct List {
  std::vector<E> S::*member;
  const char* what;
  ItemLayout<Items...> element;

  void read(ItemReader& in, S& s) const {
    const int16_t count = in.read_int16();
    if (count < 0) {
      throw platform::RuntimeError(
          platform::ErrorNumber::kIllegalFunctionCall,
          std::string("the ") + what + " count is negative (" + std::to_string(count) + ")");
    }
    std::vector<E>& elements = s.*member;
    elements.clear();
    for (int k = 0; k < count; ++k) {
      E e{};
      item_detail::read_all(in, element, e);
      elements.push_back(std::move(e));
    }
  }
  void write(ItemWriter& out, const S& s) const {
    const std::vector<E>& elements = s.*member;
    out.write_int(static_cast<int64_t>(elements.size()));
    out.end_line();
    for (const E& e : elements)
      item_detail::write_all(out, element, e);
  }
};

template <class S, class T>
[[nodiscard]] constexpr Item<S, T> item(T S::*member) {
  return {member};
}
[[nodiscard]] constexpr LineEnd line_end() {
  return {};
}
[[nodiscard]] constexpr Reserved reserved(int count) {
  return {count};
}
template <class S, class E, class... Items>
[[nodiscard]] constexpr List<S, E, Items...> list(std::vector<E> S::*member, const char* what,
                                                  Items... element) {
  return {member, what, {std::tuple<Items...>{element...}}};
}
template <class... Items>
[[nodiscard]] constexpr ItemLayout<Items...> item_layout(Items... items) {
  return {std::tuple<Items...>{items...}};
}

// Reads the layout's items into s, in order. The reader's errors pass through
// (platform::RuntimeError: an item missing, text where a number belongs, a number out of range).
template <class S, class... Items>
void read_items(ItemReader& in, const ItemLayout<Items...>& layout, S& s) {
  item_detail::read_all(in, layout, s);
}

// As read_items, for a layout of items and line ends alone, and each line of the file must be a
// line of the layout: every item ends in a comma but the last of a line, which ends the line (or
// the file). False, having stopped there, at the first item that does not.
template <class S, class... Items>
[[nodiscard]] bool read_items_by_line(ItemReader& in, const ItemLayout<Items...>& layout, S& s) {
  constexpr size_t n = sizeof...(Items);
  using Tuple = std::tuple<Items...>;
  const auto ends_line = []<size_t K>(std::integral_constant<size_t, K>) {
    if constexpr (K + 1 >= n) {
      return true;
    } else {
      return std::is_same_v<std::tuple_element_t<K + 1, Tuple>, LineEnd>;
    }
  };
  bool ok = true;
  const auto step = [&]<size_t K>(std::integral_constant<size_t, K> k) {
    using I = std::tuple_element_t<K, Tuple>;
    static_assert(std::is_same_v<I, LineEnd> || std::is_same_v<I, Item<S, std::string>> ||
                      std::is_same_v<I, Item<S, int16_t>> || std::is_same_v<I, Item<S, int32_t>> ||
                      std::is_same_v<I, Item<S, float>>,
                  "lines are checked for single items only");
    if (!ok || std::is_same_v<I, LineEnd>) return;
    std::get<K>(layout.items).read(in, s);
    const ItemReader::Separator sep = in.last_separator();
    ok = ends_line(k)
             ? (sep == ItemReader::Separator::kLineEnd || sep == ItemReader::Separator::kEndOfData)
             : sep == ItemReader::Separator::kComma;
  };
  [&]<size_t... K>(std::index_sequence<K...>) {
    (step(std::integral_constant<size_t, K>{}), ...);
  }
  (std::make_index_sequence<n>{});
  return ok;
}

// The layout's items as text, lines ended by CR LF where the layout ends them.
template <class S, class... Items>
[[nodiscard]] std::string write_items(const ItemLayout<Items...>& layout, const S& s) {
  ItemWriter out;
  item_detail::write_all(out, layout, s);
  return out.text();
}

}  // namespace tw::store
