/*
 * Turns messages, index records and control files into packet bytes, and reads a reply file back
 * into messages, all on strings in memory. Writing and reading share one header layout of
 * fixed-width text fields at fixed offsets, so a width changed in encode_message must be changed
 * in parse_reply_file too. Line ends are translated on the way: CR inside the program, the
 * separator byte inside the blocks.
 */
#include "qwk/qwk_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>

namespace tw::qwk {

namespace {

// A text cut or blank-padded to a width.
std::string field(std::string_view text, size_t width) {
  // Longer text is cut without notice and shorter text padded, so the result has exactly the asked
  // width and later header fields keep their offsets.
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string number_field(int64_t value, size_t width) {
  return field(std::to_string(value), width);
}

// Blanks and NULs go from the end but only blanks from the front, so fields padded either way read
// the same.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  return text;
}

// A field of digits (blanks around them allowed); nullopt when it holds anything else or none.
std::optional<int64_t> digits_of(std::string_view text) {
  text = trim_blanks(text);
  // Nine digits at most keeps the value at or below 999,999,999, which also fits the int32_t that
  // callers cast it to.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The text of a message as blocks: CR (or CR LF) lines become 227-separated, padded to a block.
std::string text_blocks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + kBlockSize);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += kLineSeparator;
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kLineSeparator;
    } else {
      out += c;
    }
  }
  // The last line gets its separator too, so even an empty text fills one block.
  if (out.empty() || out.back() != kLineSeparator) out += kLineSeparator;
  // Rounds up to whole blocks: 6 bytes become 128, 128 stay 128 and 129 become 256.
  out.resize((out.size() + kBlockSize - 1) / kBlockSize * kBlockSize, ' ');
  return out;
}

// A reply's text blocks as CR-separated lines, the padding after the last line dropped.
std::string reply_text(std::string_view blocks) {
  std::string text;
  text.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    const char c = blocks[i];
    if (c == kLineSeparator) {
      text += '\r';
    } else if (c == '\r') {
      text += '\r';
      // A CR with LF or the separator after it is one line end, so a reader that writes both does
      // not double the lines.
      if (i + 1 < blocks.size() && (blocks[i + 1] == '\n' || blocks[i + 1] == kLineSeparator)) ++i;
    } else if (c == '\n') {
      text += '\r';
    } else if (c != '\0') {
      text += c;
    }
  }
  // Padding blanks go first, since they hide the line ends before them; then trailing empty lines
  // go, and one CR is put back. Text that was all padding ends up empty.
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  while (!text.empty() && text.back() == '\r')
    text.pop_back();
  if (!text.empty()) text += '\r';
  return text;
}

// Low byte first. The casts to unsigned char keep bytes of 0x80 and up from being sign-extended
// into the high byte.
uint16_t le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

std::string encode_message(const PacketMessage& m) {
  const std::string text = text_blocks(m.text);
  // The count includes the header block, so a message with 200 bytes of text after conversion has
  // 2 text blocks and a count of 3.
  const size_t blocks = 1 + text.size() / kBlockSize;
  std::string header;
  header.reserve(kBlockSize);
  // The fields add up to 128 bytes: the block count lands at offset 116, the active mark at 122,
  // the conference at 123 and the logical number at 125, low bytes first.
  header += m.status;
  header += number_field(m.number, 7);
  header += field(m.date, 8);
  header += field(m.time, 5);
  header += field(m.to, 25);
  header += field(m.from, 25);
  header += field(m.subject, 25);
  header += field("", 12);
  header += m.reference > 0 ? number_field(m.reference, 8) : field("", 8);
  header += number_field(static_cast<int64_t>(blocks), 6);
  header += kActive;
  header += static_cast<char>(m.conference & 0xFF);
  header += static_cast<char>(m.conference >> 8);
  header += static_cast<char>(m.logical_number & 0xFF);
  header += static_cast<char>(m.logical_number >> 8);
  header += ' ';
  return header + text;
}

std::string first_block(std::string_view text) {
  return field(text, kBlockSize);
}

// Rebuilds an IEEE single with the exponent byte last and its bias raised by 2. For 5 the IEEE
// bits are 0x40A00000: exponent 129 becomes 131 and the mantissa is 0x200000, giving bytes 00 00
// 20 83. Zero has no such exponent and is written as four zero bytes.
std::string mbf_single(uint32_t value) {
  std::string out(4, '\0');
  if (value == 0) return out;
  const auto bits = std::bit_cast<uint32_t>(static_cast<float>(value));
  const uint32_t exponent = ((bits >> 23) & 0xFF) + 2;
  const uint32_t mantissa = bits & 0x7FFFFF;  // positive: the sign bit stays clear
  out[0] = static_cast<char>(mantissa & 0xFF);
  out[1] = static_cast<char>((mantissa >> 8) & 0xFF);
  out[2] = static_cast<char>((mantissa >> 16) & 0x7F);
  out[3] = static_cast<char>(exponent & 0xFF);
  return out;
}

uint32_t from_mbf_single(std::string_view b) {
  const auto byte = [b](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[i]));
  };
  // Fewer than four bytes, or an exponent too small to take 2 from, reads as 0; without this test
  // the subtraction would wrap.
  if (b.size() < 4 || byte(3) < 2) return 0;
  const uint32_t bits = ((byte(3) - 2) << 23) | ((byte(2) & 0x7F) << 16) | (byte(1) << 8) | byte(0);
  return static_cast<uint32_t>(std::bit_cast<float>(bits));
}

std::string index_record(uint32_t header_block, uint16_t conference) {
  // Five bytes a record; conference 261 leaves 5 here, and the full number is in the file's name.
  return mbf_single(header_block) + static_cast<char>(conference & 0xFF);
}

std::string index_file_name(uint16_t conference) {
  std::string digits = std::to_string(conference);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits + ".NDX";
}

std::string control_dat(const ControlFile& c) {
  std::string out;
  const auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  line(c.board_name);
  line("");  // city and state
  line("");  // phone
  line(c.sysop_name);
  line("00000," + c.bbs_id);
  line(c.date + "," + c.time);
  line(c.caller_name);
  line("");  // menu
  line("0");
  line(std::to_string(c.message_count));
  // This line holds the highest index, not the count: three conferences give 2. The cast comes
  // first so that the subtraction is signed.
  line(std::to_string(static_cast<int>(c.conferences.size()) - 1));
  for (const Conference& conference : c.conferences) {
    line(std::to_string(conference.number));
    line(conference.name);
  }
  line(c.welcome_file);
  line(c.news_file);
  line(c.goodbye_file);
  return out;
}

std::string door_id(std::string_view door, std::string_view version, std::string_view system) {
  std::string out;
  for (const std::string& line :
       {"DOOR = " + std::string(door), "VERSION = " + std::string(version),
        "SYSTEM = " + std::string(system), std::string("MIXEDCASE = YES")}) {
    out += line + "\r\n";
  }
  return out;
}

// Walks from header to header by each one's block count. A reply with a bad conference or too much
// text can be skipped, as its length is known; a bad count ends the walk.
ReplyFile parse_reply_file(std::string_view bytes, size_t text_limit) {
  ReplyFile file;
  const size_t whole_blocks = bytes.size() / kBlockSize;
  if (whole_blocks == 0) {
    file.problems.emplace_back("The reply file is empty or shorter than one block.");
    return file;
  }
  if (bytes.size() % kBlockSize != 0)
    file.problems.emplace_back("The reply file ends inside a block: that part is left out.");
  file.bbs_id = std::string(trim_blanks(bytes.substr(0, 8)));
  size_t block = 1;
  int reply_number = 0;
  while (block < whole_blocks) {
    const std::string_view header = bytes.substr(block * kBlockSize, kBlockSize);
    ++reply_number;
    const std::string which = "Reply " + std::to_string(reply_number);
    const std::optional<int64_t> count = digits_of(header.substr(116, 6));
    if (!count || *count < 1) {
      // An all-blank block after the last reply is padding some readers write.
      if (trim_blanks(header).empty()) break;
      file.problems.push_back(which +
                              ": its header's block count is not a number; it and "
                              "everything after it are left out.");
      break;
    }
    const size_t blocks = static_cast<size_t>(*count);
    // The loop condition keeps block below whole_blocks, so this cannot wrap. With 10 blocks, a
    // header at block 7 has 3 left and may count at most 3.
    if (blocks > whole_blocks - block) {
      file.problems.push_back(which + ": the file ends before its text does; left out.");
      break;
    }
    PacketMessage m;
    m.status = header[0];
    const std::optional<int64_t> conference = digits_of(header.substr(1, 7));
    if (conference && *conference <= UINT16_MAX) {
      m.conference = static_cast<uint16_t>(*conference);
    } else if (trim_blanks(header.substr(1, 7)).empty()) {
      // With the text field blank, the binary field encode_message also fills decides: bytes 5 and
      // 1 give conference 261.
      m.conference = le16(header, 123);
    } else {
      file.problems.push_back(which + ": its conference number is not a number; left out.");
      block += blocks;
      continue;
    }
    m.number = m.conference;
    m.date = std::string(trim_blanks(header.substr(8, 8)));
    m.time = std::string(trim_blanks(header.substr(16, 5)));
    m.to = std::string(trim_blanks(header.substr(21, 25)));
    m.from = std::string(trim_blanks(header.substr(46, 25)));
    m.subject = std::string(trim_blanks(header.substr(71, 25)));
    m.reference = static_cast<int32_t>(digits_of(header.substr(108, 8)).value_or(0));
    // The place in the file, counting replies that were left out, so it agrees with the number in
    // the problem lines.
    m.logical_number = static_cast<uint16_t>(reply_number);
    if ((blocks - 1) * kBlockSize > text_limit) {
      file.problems.push_back(which + " (\"" + m.subject +
                              "\"): " + std::to_string((blocks - 1) * kBlockSize) +
                              " bytes is too long; left out.");
      block += blocks;
      continue;
    }
    // A count of 1 is a header alone; the slice is then empty and starts at the end of the file at
    // most, which substr allows.
    m.text = reply_text(bytes.substr((block + 1) * kBlockSize, (blocks - 1) * kBlockSize));
    file.replies.push_back(std::move(m));
    block += blocks;
  }
  return file;
}

std::string default_bbs_id(std::string_view board_name) {
  std::string id;
  for (const char c : board_name) {
    if (id.size() == 8) break;
    // Both tests look at the original character, so a lower-case letter is added once. "The Tarn 2
    // BBS" gives "THETARN2".
    if (c >= 'a' && c <= 'z') id += static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) id += c;
  }
  return id.empty() ? std::string("TARNWICK") : id;
}

bool valid_bbs_id(std::string_view id) {
  return !id.empty() && id.size() <= 8 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace tw::qwk
