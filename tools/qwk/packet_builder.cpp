#include "qwk/packet_builder.h"

#include <algorithm>

#include "qwk/board_text.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/post_rules.h"
#include "store/messages/sub_table.h"
#include "store/messages/vote_block.h"
#include "store/users/user_file.h"

namespace tw::qwk {

namespace {

constexpr size_t kNewscanFlags = 80;

std::string two(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// The body of a message: its lines after the author, date and empty line, colour codes as ANSI.
std::string body_text(const store::MessageParts& parts) {
  std::string text;
  size_t first = 0;
  if (!parts.body.empty() && parts.body.front().empty()) first = 1;
  for (size_t i = first; i < parts.body.size(); ++i)
    text += render_colour_codes(parts.body[i], true) + '\r';
  return text;
}

std::string voting_topic_text(const store::StoredText& stored) {
  const store::VoteBlock topic(stored.bytes);
  std::string text = "A voting topic: cast your vote on the board.\r\r";
  for (int k = 1; k <= topic.categories(); ++k)
    text += "[" + std::to_string(k) + "] " + topic.category(k) + "  (" +
            std::to_string(topic.votes(k)) + " votes)\r";
  return text;
}

// The sender of a letter without its "  (#n)".
std::string sender_name(std::string_view sender) {
  const size_t mark = sender.find("  (#");
  return std::string(sender.substr(0, mark));
}

class PacketWriter {
 public:
  // Appends a message; its header block's number in MESSAGES.DAT (from 1, the first block, the
  // producer's notice, being 1) goes into its conference's index.
  void add(PacketMessage message) {
    message.logical_number = static_cast<uint16_t>(++count_);
    const auto header_block = static_cast<uint32_t>(messages_.size() / kBlockSize + 2);
    indexes_[message.conference] += index_record(header_block, message.conference);
    messages_ += encode_message(message);
  }
  std::string messages_;
  std::map<uint16_t, std::string> indexes_;
  int32_t count_ = 0;
};

std::string board_text(DoorBoard& board, std::string_view name) {
  const std::string path = board.config.text_directory + std::string(name);
  if (board.dos.file_size(path) == 0) return {};
  platform::DosFile file = board.dos.open(path, platform::OpenMode::kBinary);
  return render_colour_codes(file.read_at(0, static_cast<size_t>(file.length())), true);
}

}  // namespace

std::vector<SubChoice> visible_subs(DoorBoard& board) {
  std::vector<SubChoice> out;
  const store::SubTable table(board.store());
  const std::vector<store::SubRecord> subs = table.read_all();
  for (size_t n = 0; n < subs.size(); ++n) {
    const store::SubRecord& sub = subs[n];
    if (!store::accessible(sub, board.user) || !sub.takes_messages()) continue;
    SubChoice choice;
    choice.record = static_cast<int>(n) + 1;
    choice.conference = static_cast<uint16_t>(sub.abs_number);
    choice.name = sub.name.trimmed();
    choice.chosen = n < kNewscanFlags && board.user.sub_newscan.view()[n] != '0';
    out.push_back(std::move(choice));
  }
  return out;
}

Packet build_packet(DoorBoard& board, const std::vector<SubChoice>& subs, std::string_view bbs_id,
                    const platform::Clock& clock) {
  Packet packet;
  PacketWriter writer;
  const std::string caller = board.user.name.trimmed();
  const int32_t mark = board.user.message_mark;

  // The caller's letters first, in conference 0.
  const store::LetterList mailbox(board.user.mail_waiting.view());
  for (size_t i = 0; i < mailbox.size(); ++i) {
    const int32_t slot = mailbox.slot(i);
    const std::optional<std::string> block =
        slot == 0 ? std::nullopt : store::read_letter_block(board.mail_files(), slot);
    if (!block) continue;
    const store::LetterHeader h = store::parse_letter_header(*block);
    PacketMessage m;
    m.status = '+';
    m.number = slot;
    const PacketDate date = packet_date(h.date);
    m.date = date.date;
    m.time = date.time;
    m.to = caller;
    m.from = h.anonymous ? std::string("<Anonymous User>") : sender_name(h.sender);
    m.subject = h.title;
    m.conference = kMailConference;
    std::string text = block->substr(store::kLetterTextStart - 1);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    for (const std::string& line : store::block_lines(text + '\r'))
      m.text += render_colour_codes(line, true) + '\r';
    writer.add(std::move(m));
    ++packet.letters;
  }

  store::SubTable table(board.store());
  for (const SubChoice& choice : subs) {
    if (!choice.chosen) continue;
    store::OpenSub sub(board.store(), table, choice.record);
    if (!sub.usable() || sub.sub().highest_serial <= mark) continue;
    const int first = sub.first_above(mark);
    if (first == 0) continue;
    const std::vector<store::MessageHeader> headers = sub.headers();
    for (size_t i = static_cast<size_t>(first) - 1; i < headers.size(); ++i) {
      const store::MessageHeader& h = headers[i];
      if (h.serial <= mark) continue;
      const store::StoredText stored = sub.text(h);
      PacketMessage m;
      m.number = h.serial;
      m.to = "ALL";
      m.subject = h.title.trimmed();
      m.conference = choice.conference;
      const bool anonymous = h.anonymous != 0;
      m.from = anonymous ? std::string("< Anonymous User >") : h.author.trimmed();
      if (h.is_voting_topic()) {
        m.text = voting_topic_text(stored);
        const store::VoteBlock topic(stored.bytes);
        if (!anonymous) {
          const PacketDate date = packet_date(topic.date());
          m.date = date.date;
          m.time = date.time;
        }
      } else if (stored.state == store::StoredText::State::kFound) {
        const store::MessageParts parts =
            stored.in_file ? store::parse_file(stored.bytes) : store::parse_block(stored.bytes);
        m.text = body_text(parts);
        if (!anonymous) {
          const PacketDate date = packet_date(parts.date);
          m.date = date.date;
          m.time = date.time;
        }
      } else {
        m.text = "(This message's text is missing on the board.)\r";
      }
      if (m.date.empty()) {
        const PacketDate unknown;
        m.date = unknown.date;
        m.time = unknown.time;
      }
      packet.highest_serial = std::max(packet.highest_serial, h.serial);
      writer.add(std::move(m));
      ++packet.messages;
    }
  }

  const platform::DosDate today = clock.date();
  const platform::DosTime now = clock.time_of_day();
  ControlFile control;
  control.board_name = board.config.board_name;
  control.sysop_name = store::ProperCase(store::user_name(board.user_files(), 1));
  control.bbs_id = std::string(bbs_id);
  control.date = two(today.month) + "-" + two(today.day) + "-" + std::to_string(today.year);
  control.time = two(now.hour) + ":" + two(now.minute) + ":" + two(now.second);
  control.caller_name = caller;
  control.message_count = writer.count_;
  control.conferences.push_back({kMailConference, std::string(kMailConferenceName)});
  for (const SubChoice& choice : subs)
    control.conferences.push_back({choice.conference, choice.name.substr(0, 13)});

  const struct {
    const char* source_ansi;
    const char* source_plain;
    const char* packet_name;
    std::string* control_line;
  } texts[] = {{"LOGON.ANS", "LOGON.ASC", "WELCOME", &control.welcome_file},
               {"DAILY.TXT", "DAILY.TXT", "NEWS", &control.news_file},
               {"LOGOFF.ANS", "LOGOFF.ASC", "GOODBYE", &control.goodbye_file}};
  for (const auto& t : texts) {
    std::string bytes = board_text(board, t.source_ansi);
    if (bytes.empty()) bytes = board_text(board, t.source_plain);
    if (bytes.empty()) continue;
    *t.control_line = t.packet_name;
    packet.files.push_back({t.packet_name, std::move(bytes)});
  }

  packet.files.push_back({"CONTROL.DAT", control_dat(control)});
  packet.files.push_back(
      {"MESSAGES.DAT", first_block("Produced by " + board.config.board_name) + writer.messages_});
  for (const auto& [conference, records] : writer.indexes_)
    packet.files.push_back({index_file_name(conference), records});
  packet.files.push_back({"DOOR.ID", door_id("TWQWK", "1.0", "Tarnwick BBS")});
  return packet;
}

void move_read_mark(DoorBoard& board, const Packet& packet) {
  if (packet.highest_serial <= board.user.message_mark) return;
  board.user.message_mark = packet.highest_serial;
  board.save_user();
}

}  // namespace tw::qwk
