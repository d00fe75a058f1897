// Scanning out: the messages posted here in each network sub since its last scan, as echomail
// for the sub's uplinks. A message the board tossed is not sent again (tossing passed it on).
// The packets are queued before the sub's mark moves on, so a crash costs at most a second
// sending, which the uplinks drop as a duplicate.

#include <filesystem>
#include <map>
#include <system_error>

#include "platform/core/clock.h"
#include "store/echomail/echo_text.h"
#include "store/echomail/exchange.h"
#include "store/echomail/ftn_date.h"
#include "store/echomail/outbound.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/users/user_file.h"

namespace tw::store {

namespace {

constexpr const char* kProgram = "Tarnwick BBS";
constexpr std::string_view kRegarding = "Regarding:  [";

// "Aug 05, 1992 03:07 PM", the board's date line, as a packed message's date.
std::optional<FtnDate> from_date_stamp(std::string_view stamp) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (stamp.size() < 21) return std::nullopt;
  const size_t m = kMonths.find(stamp.substr(0, 3));
  if (m == std::string_view::npos || m % 3 != 0) return std::nullopt;
  const auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (stamp[i] < '0' || stamp[i] > '9') return -1;
      v = v * 10 + (stamp[i] - '0');
    }
    return v;
  };
  FtnDate d;
  d.month = static_cast<int>(m / 3) + 1;
  d.day = num(4, 2);
  d.year = num(8, 4);
  d.hour = num(13, 2);
  d.minute = num(16, 2);
  if (d.day < 1 || d.year < 0 || d.hour < 1 || d.hour > 12 || d.minute < 0) return std::nullopt;
  const bool pm = stamp.substr(19, 2) == "PM";
  d.hour = d.hour % 12 + (pm ? 12 : 0);
  return d;
}

// A line as an outside reader gets it: the board's colour codes (byte 3 and its selector) taken
// out; ANSI sequences of an uploaded message stay.
void strip_colour_codes(std::string& line) {
  size_t to = line.find('\x03');
  if (to == std::string::npos) return;
  for (size_t from = to; from < line.size(); ++from) {
    if (line[from] == '\x03') {
      ++from;
      continue;
    }
    line[to++] = line[from];
  }
  line.resize(to);
}

struct Parent {
  std::string msgid;
  std::string author;
};

}  // namespace

ExchangeReport scan_out(const StoreView& store, const NetworkSettings& settings,
                        EchoJournal& journal, const platform::Clock& clock) {
  ExchangeReport report;
  if (!settings.enabled()) return report;
  const FtnAddress& own = *settings.address;
  // A packet a kill left half written (under its temporary name, which nothing sends) goes:
  // only this board writes there, one round at a time.
  std::error_code ec;
  for (const std::filesystem::directory_entry& f :
       std::filesystem::directory_iterator(settings.packets(), ec))
    if (f.path().extension() == ".tmp") std::filesystem::remove(f.path(), ec);
  SubTable table(store);
  const std::vector<SubRecord> subs = table.read_all();
  // A packet for each uplink, written as its messages are made.
  std::map<FtnAddress, UniqueFile> out;
  PackedMessage m;  // one message at a time, its text's room kept from one to the next
  std::string packed;
  std::vector<std::pair<int16_t, int32_t>> marks;
  for (const EchoArea& echo : settings.echoes) {
    int record = 0;
    for (size_t i = 0; i < subs.size(); ++i)
      if (subs[i].abs_number == echo.abs_number) record = static_cast<int>(i) + 1;
    if (record == 0) continue;
    OpenSub sub(store, table, record);
    if (!sub.usable()) continue;
    const std::optional<int32_t> mark = journal.mark(echo.abs_number);
    if (!mark) {
      // A sub new to the network: what it held before stays here.
      marks.emplace_back(echo.abs_number, sub.sub().highest_serial);
      continue;
    }
    const int first = sub.first_above(*mark);
    if (first == 0) continue;
    const std::vector<MessageHeader> headers = sub.headers();
    std::vector<size_t> places;
    std::vector<MessageHeader> wanted;
    for (size_t i = static_cast<size_t>(first - 1); i < headers.size(); ++i) {
      const MessageHeader& h = headers[i];
      if (h.is_voting_topic() || journal.tossed(h.serial)) continue;
      places.push_back(i);
      wanted.push_back(h);
    }
    const std::vector<StoredText> texts = sub.texts(wanted);
    // What is the same for every message of the echo, made once: its AREA and kludges, and the
    // lines every text ends with (tear and origin, then SEEN-BY and PATH), left out of `e` and
    // added after it.
    EchoText e;
    e.area = echo.tag;
    e.kludges = {"CHRS: CP437 2", std::string("TID: ") + kProgram};
    std::string ending = std::string("--- ") + kProgram +
                         "\r * Origin: " + (settings.origin.empty() ? kProgram : settings.origin) +
                         " (" + own.text() + ")\r";
    {
      std::vector<NetNode> seen_by{{own.net, own.node}};
      for (const FtnAddress& u : echo.uplinks)
        seen_by.push_back({u.net, u.node});
      for (const auto& lines : {seen_by_lines(seen_by), path_lines({{own.net, own.node}})})
        for (const std::string& line : lines)
          ending += line + '\r';
    }
    for (size_t w = 0; w < places.size(); ++w) {
      const size_t i = places[w];
      const MessageHeader& h = headers[i];
      const StoredText& stored = texts[w];
      if (stored.state != StoredText::State::kFound) continue;
      MessageParts parts = stored.in_file ? parse_file(stored.bytes) : parse_block(stored.bytes);
      std::vector<std::string> body = std::move(parts.body);
      if (!body.empty() && body.front().empty()) body.erase(body.begin());
      // A reply names the title it answers; the newest older message of that title is the one.
      std::optional<Parent> parent;
      if (!body.empty() && body.front().starts_with(kRegarding) && body.front().back() == ']') {
        const std::string title =
            body.front().substr(kRegarding.size(), body.front().size() - kRegarding.size() - 1);
        body.erase(body.begin());
        if (!body.empty() && body.front().empty()) body.erase(body.begin());
        for (size_t j = i; j-- > 0;) {
          if (headers[j].title.trimmed() != title || headers[j].is_voting_topic()) continue;
          const EchoJournal::Entry* tossed = journal.tossed(headers[j].serial);
          parent = Parent{
              tossed ? tossed->key : own_msgid(own, headers[j].serial),
              tossed ? headers[j].author.trimmed() : ProperCase(headers[j].author.trimmed())};
          if (parent->msgid.starts_with('#')) parent->msgid.clear();
          break;
        }
      }
      e.msgid = own_msgid(own, h.serial);
      e.reply = parent ? parent->msgid : std::string();
      e.body = std::move(body);
      for (std::string& line : e.body)
        strip_colour_codes(line);
      while (!e.body.empty() && e.body.back().empty())
        e.body.pop_back();
      m.from_net = own.net;
      m.from_node = own.node;
      const std::optional<FtnDate> date = from_date_stamp(parts.date);
      m.date = format_ftn_date(date.value_or(FtnDate{}));
      m.to = parent ? parent->author : "All";
      // An anonymous post keeps its promise: no name leaves the board.
      m.from = h.anonymous != 0 ? "Anonymous" : ProperCase(h.author.trimmed());
      m.subject = h.title.trimmed();
      m.text.clear();
      append_echo_text(m.text, e);
      m.text += ending;
      for (const FtnAddress& u : echo.uplinks) {
        ++report.exported;
        const Uplink* uplink = settings.uplink(u);
        if (!uplink) continue;  // no packet goes to a node that is no uplink
        const auto [packet, fresh] = out.try_emplace(u, settings.packets(), ".pkt");
        if (fresh) packet->second.append(encode_header(header_to(settings, *uplink, clock)));
        m.to_net = u.net;
        m.to_node = u.node;
        packed.clear();
        append_message(packed, m);
        packet->second.append(packed);
      }
    }
    marks.emplace_back(echo.abs_number, headers.empty() ? *mark : headers.back().serial);
  }
  for (auto& [address, packet] : out) {
    packet.append(std::string_view("\0\0", 2));
    queue_packet(settings, address, packet.finish(), report);
  }
  if (report.retry) return report;  // everything goes again next round; the uplinks drop dupes
  for (const auto& [abs, serial] : marks)
    if (journal.mark(abs) != serial) journal.set_mark(abs, serial);
  return report;
}

}  // namespace tw::store
