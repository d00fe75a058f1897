#pragma once
// The offline-mail packet formats, without I/O: the 128-byte blocks of MESSAGES.DAT and of a
// reply file, the index records, CONTROL.DAT and DOOR.ID.
//
// A message is a header block followed by its text blocks; its lines are separated by byte 227
// and the last block is padded with blanks. A reply file (BBSID.MSG inside BBSID.REP) has the
// same form after a first block that holds the board's id; there the message-number field holds
// the conference the reply is for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::qwk {

inline constexpr size_t kBlockSize = 128;
inline constexpr char kLineSeparator = '\xE3';
inline constexpr char kActive = '\xE1';

// One message of a packet or a reply file. Text lines are separated by CR here.
struct PacketMessage {
  char status = ' ';   // ' ' public, '-' public read, '+' private, '*' private read
  int32_t number = 0;  // the message's number; in a reply, the conference
  std::string date;    // "MM-DD-YY"
  std::string time;    // "HH:MM"
  std::string to;
  std::string from;
  std::string subject;
  int32_t reference = 0;  // the number replied to, 0 for none
  uint16_t conference = 0;
  uint16_t logical_number = 0;  // the message's place in the packet, from 1
  std::string text;

  [[nodiscard]] bool is_private() const { return status == '+' || status == '*'; }
};

// The header block and text blocks of a message.
[[nodiscard]] std::string encode_message(const PacketMessage& message);
// The first block of MESSAGES.DAT or of a reply file: the text blank-padded to one block.
[[nodiscard]] std::string first_block(std::string_view text);

// A number as the four bytes of a Microsoft binary format single (the index files keep block
// numbers so); exact up to 2^24.
[[nodiscard]] std::string mbf_single(uint32_t value);
[[nodiscard]] uint32_t from_mbf_single(std::string_view four_bytes);
// One record of a conference's index file: the message's header block (counted from 1) and the
// conference number's low byte.
[[nodiscard]] std::string index_record(uint32_t header_block, uint16_t conference);
// "7" as "007.NDX".
[[nodiscard]] std::string index_file_name(uint16_t conference);

struct Conference {
  uint16_t number = 0;
  std::string name;
};

struct ControlFile {
  std::string board_name;
  std::string sysop_name;
  std::string bbs_id;  // 1 to 8 characters
  std::string date;    // "MM-DD-YYYY"
  std::string time;    // "HH:MM:SS"
  std::string caller_name;
  int32_t message_count = 0;
  std::vector<Conference> conferences;
  std::string welcome_file;
  std::string news_file;
  std::string goodbye_file;
};

// CONTROL.DAT: CR LF lines.
[[nodiscard]] std::string control_dat(const ControlFile& control);
// DOOR.ID: what the door is and what the readers may do.
[[nodiscard]] std::string door_id(std::string_view door, std::string_view version,
                                  std::string_view system);

// What a reply file held: its board id, the replies read whole, and what was wrong with the
// rest. Reading stops at the first block that cannot be a header (the blocks after it cannot be
// trusted to start where a message starts); a reply whose text is longer than the limit is left
// out, and so is one cut short by the end of the file.
struct ReplyFile {
  std::string bbs_id;
  std::vector<PacketMessage> replies;
  std::vector<std::string> problems;  // one line each, for the caller
};

// text_limit caps a reply's text in bytes; a longer reply is reported, not read.
[[nodiscard]] ReplyFile parse_reply_file(std::string_view bytes, size_t text_limit);

// A board name as a packet id: its letters and digits in upper case, at most 8, or "TARNWICK".
[[nodiscard]] std::string default_bbs_id(std::string_view board_name);
// Whether a text may be a packet id: 1 to 8 letters or digits.
[[nodiscard]] bool valid_bbs_id(std::string_view id);

}  // namespace tw::qwk
