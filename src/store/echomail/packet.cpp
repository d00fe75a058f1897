/*
 * Encodes and decodes packets: a fixed header, messages one after another, and two zero bytes to
 * end them. view_packet() does the reading, moving one offset through the bytes and stopping at
 * the end mark or at the first fault; its names, subjects and texts point into the input, and
 * read_packet() turns them into copies. Writing goes through append_message(), which both
 * encode_message() and encode_packet() use. The 16-bit numbers are stored low byte first, and text
 * fields end with a NUL.
 */
#include "store/echomail/packet.h"

#include <algorithm>
#include <cstring>

#include "store/kit/record_bytes.h"

namespace tw::store {

namespace {

constexpr uint16_t kPacketVersion = 2;
constexpr uint16_t kPackedMessageType = 2;
constexpr size_t kPackedFixedBytes = 14;

void put16(std::string& out, size_t at, uint16_t v) {
  put_le16(out, at, static_cast<int16_t>(v));
}
uint16_t get16(std::string_view in, size_t at) {
  // The signed step in between keeps all 16 bits, so the 0xFFFF that a point writes for its net
  // comes back as 65535.
  return static_cast<uint16_t>(get_le16(in, at));
}

void append16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// A NUL-terminated string of at most `most` bytes (its NUL included) cut to fit.
void append_string(std::string& out, std::string_view s, size_t most) {
  // One byte of `most` is kept for the NUL, so `most` must be at least 1. The cut at an inner NUL
  // below matters too: a reader would end the field there and take the rest for the next field.
  s = s.substr(0, std::min(s.size(), most - 1));
  const size_t nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  out.append(s);
  out.push_back('\0');
}

// Reads a NUL-terminated string of at most `most` bytes (its NUL included) at `at`; nullopt when
// no NUL comes within the limit or before the end.
std::optional<std::string_view> take_string(std::string_view in, size_t& at, size_t most) {
  if (at >= in.size()) return std::nullopt;
  const size_t limit = std::min(in.size(), at + most);
  const void* nul = std::memchr(in.data() + at, '\0', limit - at);
  if (!nul) return std::nullopt;
  const auto i = static_cast<size_t>(static_cast<const char*>(nul) - in.data());
  const std::string_view s = in.substr(at, i - at);
  at = i + 1;
  return s;
}

}  // namespace

std::string encode_header(const PacketHeader& h) {
  std::string out(kPacketHeaderSize, '\0');
  const bool point = h.from.point != 0;
  put16(out, 0, h.from.node);
  put16(out, 2, h.to.node);
  put16(out, 4, static_cast<uint16_t>(h.time.year));
  put16(out, 6, static_cast<uint16_t>(h.time.month));
  put16(out, 8, static_cast<uint16_t>(h.time.day));
  put16(out, 10, static_cast<uint16_t>(h.time.hour));
  put16(out, 12, static_cast<uint16_t>(h.time.minute));
  put16(out, 14, static_cast<uint16_t>(h.time.second));
  put16(out, 16, 0);
  put16(out, 18, kPacketVersion);
  // A sender that is a point writes 0xFFFF here and its real net at offset 38: 21:1/100.5 gives
  // 0xFFFF and 1. decode_header() undoes this only when bit 0 of the capability is set, so a
  // point's header needs that bit.
  put16(out, 20, point ? 0xFFFF : h.from.net);
  put16(out, 22, h.to.net);
  out[24] = static_cast<char>(h.product_code & 0xFF);
  out[25] = static_cast<char>(h.revision_major);
  std::string password = h.password.substr(0, std::min<size_t>(h.password.size(), 8));
  std::transform(password.begin(), password.end(), password.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  // The replaced stretch has the password's own length, so the later offsets do not shift and the
  // unused bytes stay NUL.
  out.replace(26, password.size(), password);
  put16(out, 34, h.from.zone);
  put16(out, 36, h.to.zone);
  put16(out, 38, point ? h.from.net : 0);
  // The capability with its bytes swapped, a check on the plain copy at offset 44: 0x0001 is
  // written here as 0x0100.
  put16(out, 40, static_cast<uint16_t>((h.capability >> 8) | (h.capability << 8)));
  out[42] = static_cast<char>(h.product_code >> 8);
  out[43] = static_cast<char>(h.revision_minor);
  put16(out, 44, h.capability);
  put16(out, 46, h.from.zone);
  put16(out, 48, h.to.zone);
  put16(out, 50, h.from.point);
  put16(out, 52, h.to.point);
  std::copy(h.product_data.begin(), h.product_data.end(), out.begin() + 54);
  return out;
}

std::optional<PacketHeader> decode_header(std::string_view in) {
  if (in.size() < kPacketHeaderSize || get16(in, 18) != kPacketVersion) return std::nullopt;
  PacketHeader h;
  h.from.node = get16(in, 0);
  h.to.node = get16(in, 2);
  h.time = {get16(in, 4), get16(in, 6), get16(in, 8), get16(in, 10), get16(in, 12), get16(in, 14)};
  h.from.net = get16(in, 20);
  h.to.net = get16(in, 22);
  h.product_code = static_cast<uint16_t>(static_cast<unsigned char>(in[24]) |
                                         (static_cast<unsigned char>(in[42]) << 8));
  h.revision_major = static_cast<uint8_t>(in[25]);
  h.revision_minor = static_cast<uint8_t>(in[43]);
  std::string password(in.substr(26, 8));
  // With no NUL among the 8 bytes find() gives npos, and the whole field is kept.
  password = password.substr(0, password.find('\0'));
  while (!password.empty() && password.back() == ' ')
    password.pop_back();
  h.password = password;
  const uint16_t capability = get16(in, 44);
  const uint16_t validation = get16(in, 40);
  // Both conditions count: a header with zeros in both fields would pass the comparison alone.
  // With 0x0001 at offset 44, the field at 40 must be 0x0100; the mask keeps the swapped value
  // within 16 bits. When this fails, the zones come from offsets 34 and 36 and no point is read.
  const bool two_plus =
      (capability & 1) != 0 && validation == ((capability >> 8) | ((capability & 0xFF) << 8));
  h.capability = two_plus ? capability : 0;
  if (two_plus) {
    h.from.zone = get16(in, 46);
    h.to.zone = get16(in, 48);
    h.from.point = get16(in, 50);
    h.to.point = get16(in, 52);
    // A point writes -1 for its net and its node's net in the auxiliary field.
    if (h.from.net == 0xFFFF) h.from.net = h.from.point != 0 ? get16(in, 38) : 0;
  } else {
    h.from.zone = get16(in, 34);
    h.to.zone = get16(in, 36);
  }
  std::copy(in.begin() + 54, in.begin() + 58, h.product_data.begin());
  return h;
}

void append_message(std::string& out, const PackedMessage& m) {
  append16(out, kPackedMessageType);
  append16(out, m.from_node);
  append16(out, m.to_node);
  append16(out, m.from_net);
  append16(out, m.to_net);
  append16(out, m.attribute);
  append16(out, m.cost);
  // The field has a fixed width: "04 Jan 27  03:45:12" fills its 19 characters exactly, a shorter
  // date is padded with blanks and a longer one is cut.
  std::string date = m.date.substr(0, std::min<size_t>(m.date.size(), kDateBytes - 1));
  date.resize(kDateBytes - 1, ' ');
  out.append(date);
  out.push_back('\0');
  append_string(out, m.to, kMostNameBytes);
  append_string(out, m.from, kMostNameBytes);
  append_string(out, m.subject, kMostSubjectBytes);
  append_string(out, m.text, kMostTextBytes);
}

std::string encode_message(const PackedMessage& m) {
  std::string out;
  out.reserve(kPackedFixedBytes + kDateBytes + m.text.size() + 128);
  append_message(out, m);
  return out;
}

std::string encode_packet(const PacketHeader& header, const std::vector<PackedMessage>& messages) {
  size_t size = kPacketHeaderSize + 2;
  for (const PackedMessage& m : messages)
    size += kPackedFixedBytes + kDateBytes + m.to.size() + m.from.size() + m.subject.size() +
            m.text.size() + 4;
  std::string out = encode_header(header);
  out.reserve(size);
  for (const PackedMessage& m : messages)
    append_message(out, m);
  // These two bytes read as a message type of 0, the end mark; without them view_packet() reports
  // the packet as truncated.
  out.append(2, '\0');
  return out;
}

PacketView view_packet(std::string_view in) {
  PacketView read;
  read.header = decode_header(in);
  if (!read.header) {
    read.fault = in.size() < kPacketHeaderSize ? "shorter than a packet header"
                                               : "not a type 2 packet header";
    return read;
  }
  size_t at = kPacketHeaderSize;
  for (;;) {
    if (at + 2 > in.size()) {
      read.fault = "truncated: no end of packet";
      return read;
    }
    const uint16_t type = get16(in, at);
    // Bytes after the end mark are not looked at.
    if (type == 0) return read;
    if (type != kPackedMessageType) {
      read.fault = "message " + std::to_string(read.messages.size() + 1) + " of an unknown type";
      return read;
    }
    const auto where = [&read] {
      return "message " + std::to_string(read.messages.size() + 1) + ": ";
    };
    if (at + kPackedFixedBytes + kDateBytes > in.size()) {
      read.fault = where() + "truncated";
      return read;
    }
    PackedView m;
    m.from_node = get16(in, at + 2);
    m.to_node = get16(in, at + 4);
    m.from_net = get16(in, at + 6);
    m.to_net = get16(in, at + 8);
    m.attribute = get16(in, at + 10);
    m.cost = get16(in, at + 12);
    at += kPackedFixedBytes;
    // The date is 20 bytes with its NUL; some writers end it early.
    const std::optional<std::string_view> date = take_string(in, at, kDateBytes);
    if (!date) {
      read.fault = where() + "no NUL after the date";
      return read;
    }
    m.date = *date;
    struct Field {
      std::string_view* value;
      size_t most;
      const char* name;
    };
    for (const Field& f :
         {Field{&m.to, kMostNameBytes, "recipient"}, Field{&m.from, kMostNameBytes, "author"},
          Field{&m.subject, kMostSubjectBytes, "subject"},
          Field{&m.text, kMostTextBytes, "text"}}) {
      const std::optional<std::string_view> s = take_string(in, at, f.most);
      if (!s) {
        // take_string() left `at` at the start of the field, so this tells input that ended before
        // the field's limit from a field that has its full length and no NUL.
        read.fault = where() +
                     (at + f.most > in.size() ? "truncated in the " : "no NUL ending the ") +
                     f.name;
        return read;
      }
      *f.value = *s;
    }
    // A message is added only once it is complete, so after a fault the list holds the whole
    // messages before it, and its size plus one is the number of the faulty one.
    read.messages.push_back(m);
  }
}

PackedMessage PackedView::copy() const {
  PackedMessage m;
  m.from_node = from_node;
  m.to_node = to_node;
  m.from_net = from_net;
  m.to_net = to_net;
  m.attribute = attribute;
  m.cost = cost;
  m.date = date;
  m.to = to;
  m.from = from;
  m.subject = subject;
  m.text = text;
  return m;
}

PacketRead read_packet(std::string_view in) {
  PacketView view = view_packet(in);
  // Only the fault is moved out of the view, since its messages are still needed for the copies
  // below. The copied texts do not depend on `in` and may outlive it.
  PacketRead read{view.header, {}, std::move(view.fault)};
  read.messages.reserve(view.messages.size());
  for (const PackedView& m : view.messages)
    read.messages.push_back(m.copy());
  return read;
}

}  // namespace tw::store
