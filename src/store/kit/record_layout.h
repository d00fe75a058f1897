#pragma once
// The layout of a record type, written once. A record lists its fields in order, each as its
// byte offset and the member that holds it; the field's width and kind come from the member's
// type:
//
//   FixedText<N>         text, N bytes, blank-padded, code page 437, no terminator
//   int16_t, int32_t     signed little-endian integer of 2 or 4 bytes
//   float                single-precision real, 4 bytes (IEEE 754, little-endian)
//   std::array<char, N>  N raw bytes: bytes no field uses, which travel with the record
//   std::array<E, N>     N records of type E (a record type itself) one after the other
//
// The encoder, the decoder and the size check all come from that one list:
//
//   struct DoorRecord {
//     FixedText<30> name;
//     FixedText<40> batch_file;
//     ...
//     int16_t level = 0;
//     ...
//     static constexpr auto kLayout = record_layout<128>(  //
//         field(0, &DoorRecord::name),                      //
//         field(30, &DoorRecord::batch_file),               //
//         ...
//         field(108, &DoorRecord::level), ...);
//   };
//
// record_layout<Size> is evaluated by the compiler: unless the fields start at 0 and follow each
// other without gap or overlap up to exactly Size bytes, the record does not compile, and the
// message names the fault (layout_fault gives it as a value). A record whose last bytes are never
// written (the 33rd byte of an index record) ends its list with never_written(offset, width): a
// write leaves those bytes as the file holds them, a read ignores them, and a file's last record
// may stop before them.
//
// To give a record a field of another kind, add a FieldCodec for its member type below.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "store/kit/fixed_text.h"
#include "store/kit/record_bytes.h"

namespace tw::store {

// How a member type is stored: its width and its encoding at an offset of a record.
template <class T>
struct FieldCodec;

template <size_t N>
struct FieldCodec<FixedText<N>> {
  static constexpr size_t kWidth = N;
  static void put(std::string& out, size_t at, const FixedText<N>& v) {
    std::memcpy(out.data() + at, v.data(), N);
  }
  static void get(std::string_view in, size_t at, FixedText<N>& v) { v.assign_raw(in.data() + at); }
};

template <size_t N>
struct FieldCodec<std::array<char, N>> {
  static constexpr size_t kWidth = N;
  static void put(std::string& out, size_t at, const std::array<char, N>& v) {
    std::memcpy(out.data() + at, v.data(), N);
  }
  static void get(std::string_view in, size_t at, std::array<char, N>& v) {
    std::memcpy(v.data(), in.data() + at, N);
  }
};

template <>
struct FieldCodec<int16_t> {
  static constexpr size_t kWidth = 2;
  static void put(std::string& out, size_t at, int16_t v) { put_le16(out, at, v); }
  static void get(std::string_view in, size_t at, int16_t& v) { v = get_le16(in, at); }
};

template <>
struct FieldCodec<int32_t> {
  static constexpr size_t kWidth = 4;
  static void put(std::string& out, size_t at, int32_t v) { put_le32(out, at, v); }
  static void get(std::string_view in, size_t at, int32_t& v) { v = get_le32(in, at); }
};

template <>
struct FieldCodec<float> {
  static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
  static constexpr size_t kWidth = 4;
  static void put(std::string& out, size_t at, float v) {
    put_le32(out, at, std::bit_cast<int32_t>(v));
  }
  static void get(std::string_view in, size_t at, float& v) {
    v = std::bit_cast<float>(get_le32(in, at));
  }
};

// One field: its offset and the member of record R that holds it.
template <class R, class T>
struct Field {
  using Type = T;
  static constexpr size_t kWidth = FieldCodec<T>::kWidth;
  size_t offset;
  T R::*member;

  // The field of the record whose bytes begin at `base`.
  void put(std::string& out, size_t base, const R& record) const {
    FieldCodec<T>::put(out, base + offset, record.*member);
  }
  void get(std::string_view in, size_t base, R& record) const {
    FieldCodec<T>::get(in, base + offset, record.*member);
  }
  [[nodiscard]] constexpr size_t width() const { return kWidth; }
};

// Bytes at the end of a record that no write puts and no read takes.
struct NeverWritten {
  size_t offset;
  size_t size;
  template <class R>
  void put(std::string&, size_t, const R&) const {}
  template <class R>
  void get(std::string_view, size_t, R&) const {}
  [[nodiscard]] constexpr size_t width() const { return size; }
};

template <class R, class T>
[[nodiscard]] constexpr Field<R, T> field(size_t offset, T R::*member) {
  return {offset, member};
}
[[nodiscard]] constexpr NeverWritten never_written(size_t offset, size_t width) {
  return {offset, width};
}

template <size_t Size, class... Fields>
struct RecordLayout {
  // The record length: record n of a file begins at byte (n - 1) * kSize.
  static constexpr size_t kSize = Size;
  // The bytes a write puts: kSize less a never-written tail.
  size_t written = Size;
  std::tuple<Fields...> fields;
};

// What is wrong with a list of fields as the layout of a record of Size bytes.
enum class LayoutFault {
  kNone,
  kGapOrOverlap,         // a field does not begin where the one before it ends (or at 0)
  kNeverWrittenNotLast,  // never_written is not the last item
  kWrongSize,            // the fields end before or after Size
};

template <size_t Size, class... Fields>
[[nodiscard]] constexpr LayoutFault layout_fault(const Fields&... fields) {
  LayoutFault fault = LayoutFault::kNone;
  size_t next = 0;
  size_t index = 0;
  const auto check = [&](const auto& f) {
    if (fault != LayoutFault::kNone) return;
    if (f.offset != next) fault = LayoutFault::kGapOrOverlap;
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, NeverWritten>) {
      if (index + 1 != sizeof...(Fields)) fault = LayoutFault::kNeverWrittenNotLast;
    }
    next += f.width();
    ++index;
  };
  (check(fields), ...);
  if (fault == LayoutFault::kNone && next != Size) fault = LayoutFault::kWrongSize;
  return fault;
}

template <size_t Size, class... Fields>
[[nodiscard]] consteval RecordLayout<Size, Fields...> record_layout(Fields... fields) {
  static_assert(sizeof...(Fields) > 0, "a record has at least one field");
  // A layout in fault stops the compiler at one of these lines, which says what is wrong.
  switch (layout_fault<Size>(fields...)) {
    case LayoutFault::kNone:
      break;
    case LayoutFault::kGapOrOverlap:
      throw std::logic_error("a field does not begin where the one before it ends");
    case LayoutFault::kNeverWrittenNotLast:
      throw std::logic_error("only the last field can be never written");
    case LayoutFault::kWrongSize:
      throw std::logic_error("the fields do not fill the record's size exactly");
  }
  size_t written = Size;
  const auto tail = [&](const auto& f) {
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, NeverWritten>) written = f.offset;
  };
  (tail(fields), ...);
  return {written, std::tuple<Fields...>{fields...}};
}

// A record type: a struct with a static constexpr kLayout made by record_layout.
template <class R>
concept Record = requires {
  { R::kLayout.kSize } -> std::convertible_to<size_t>;
  { R::kLayout.written } -> std::convertible_to<size_t>;
};

// The record's size in the file and the part a write puts.
template <Record R>
inline constexpr size_t kRecordSize = R::kLayout.kSize;
template <Record R>
inline constexpr size_t kWrittenSize = R::kLayout.written;

namespace layout_detail {
template <class R>
void put_record(std::string& out, size_t base, const R& record) {
  std::apply([&](const auto&... f) { (f.put(out, base, record), ...); }, R::kLayout.fields);
}
template <class R>
void get_record(std::string_view in, size_t base, R& record) {
  std::apply([&](const auto&... f) { (f.get(in, base, record), ...); }, R::kLayout.fields);
}
}  // namespace layout_detail

// A row of N records of one type in a record (a topic's categories): N * kRecordSize<E> bytes,
// element k at k * kRecordSize<E>. The elements have no never-written tail: each is written whole.
template <Record E, size_t N>
struct FieldCodec<std::array<E, N>> {
  static_assert(kWrittenSize<E> == kRecordSize<E>, "a row's records are written whole");
  static constexpr size_t kWidth = N * kRecordSize<E>;
  static void put(std::string& out, size_t at, const std::array<E, N>& v) {
    for (size_t k = 0; k < N; ++k)
      layout_detail::put_record(out, at + k * kRecordSize<E>, v[k]);
  }
  static void get(std::string_view in, size_t at, std::array<E, N>& v) {
    for (size_t k = 0; k < N; ++k)
      layout_detail::get_record(in, at + k * kRecordSize<E>, v[k]);
  }
};

// The record as stored: kWrittenSize<R> bytes.
template <Record R>
[[nodiscard]] std::string encode_record(const R& record) {
  std::string out(kWrittenSize<R>, '\0');
  layout_detail::put_record(out, 0, record);
  return out;
}

// The record from its stored bytes: at least kWrittenSize<R> and at most kRecordSize<R> of them
// (std::invalid_argument otherwise).
template <Record R>
[[nodiscard]] R decode_record(std::string_view bytes) {
  if (bytes.size() < kWrittenSize<R> || bytes.size() > kRecordSize<R>) {
    throw std::invalid_argument("a record of " + std::to_string(kRecordSize<R>) +
                                " bytes cannot be read from " + std::to_string(bytes.size()));
  }
  R record;
  layout_detail::get_record(bytes, 0, record);
  return record;
}

// What NUL bytes decode to: the record a read past the end of a file gives.
template <Record R>
[[nodiscard]] R nul_record() {
  return decode_record<R>(std::string(kWrittenSize<R>, '\0'));
}

// Where record n (numbered from 1) begins in a file of records.
template <Record R>
[[nodiscard]] constexpr int64_t record_start(int32_t n) {
  return (static_cast<int64_t>(n) - 1) * static_cast<int64_t>(kRecordSize<R>);
}

// Whole records in a file of this many bytes: a last record cut short is not one.
template <Record R>
[[nodiscard]] constexpr int64_t whole_records(int64_t length) {
  if (length <= 0) return 0;
  return (length + static_cast<int64_t>(kRecordSize<R> - kWrittenSize<R>)) /
         static_cast<int64_t>(kRecordSize<R>);
}

// A whole file of records and back. The never-written tail of every record but the last is
// written as blanks, and the last record ends with its written part, so N records of a record
// with a one-byte tail take kRecordSize * N - 1 bytes. decode_records leaves a record cut short
// out.
template <Record R>
[[nodiscard]] std::string encode_records(const std::vector<R>& records) {
  if (records.empty()) return {};
  std::string bytes((records.size() - 1) * kRecordSize<R> + kWrittenSize<R>, ' ');
  for (size_t k = 0; k < records.size(); ++k)
    layout_detail::put_record(bytes, k * kRecordSize<R>, records[k]);
  return bytes;
}

template <Record R>
[[nodiscard]] std::vector<R> decode_records(std::string_view bytes) {
  std::vector<R> records(static_cast<size_t>(whole_records<R>(static_cast<int64_t>(bytes.size()))));
  for (size_t k = 0; k < records.size(); ++k)
    layout_detail::get_record(bytes, k * kRecordSize<R>, records[k]);
  return records;
}

// Where a member lies in the record: its offset, or kRecordSize<R> when the layout does not list
// it (which record_file's read_field refuses).
template <Record R, class T>
[[nodiscard]] constexpr size_t field_offset(T R::*member) {
  size_t at = kRecordSize<R>;
  const auto match = [&](const auto& f) {
    using F = std::decay_t<decltype(f)>;
    if constexpr (!std::is_same_v<F, NeverWritten>) {
      if constexpr (std::is_same_v<typename F::Type, T>) {
        if (f.member == member) at = f.offset;
      }
    }
  };
  std::apply([&](const auto&... f) { (match(f), ...); }, R::kLayout.fields);
  return at;
}

}  // namespace tw::store
