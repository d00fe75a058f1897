// Tossing: each packet of the inbound checked (its sender, its password, its form), its messages
// passed on to the echo's other uplinks and stored in their subs by echo tag in batches, and the
// packet deleted last, so a crash anywhere leaves it to be tossed again, its duplicates dropped.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "platform/core/clock.h"
#include "store/echomail/echo_text.h"
#include "store/echomail/exchange.h"
#include "store/echomail/ftn_date.h"
#include "store/echomail/outbound.h"
#include "store/echomail/packet.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"

namespace tw::store {

namespace fs = std::filesystem;

namespace {

// A whole file, in memory that is read into without being cleared first (a packet may be tens
// of megabytes).
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  [[nodiscard]] std::string_view view() const { return {data.get(), size}; }
};

FileBytes read_file(const fs::path& path) {
  FileBytes bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    const auto want = static_cast<size_t>(st.st_size);
    bytes.data = std::make_unique_for_overwrite<char[]>(want);
    while (bytes.size < want) {
      const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, want - bytes.size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.size += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return bytes;
}

bool same_password(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The key a message is known by: its MSGID, or a digest of what it says.
std::string key_of(const PackedView& m, EchoText& e) {
  if (!e.msgid.empty()) return std::move(e.msgid);
  uint64_t h = 1469598103934665603ULL;
  for (const std::string_view s : {m.from, m.to, m.subject, m.date, m.text})
    for (const char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ULL;
    }
  char text[20];
  std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(h));
  return text;
}

// What a reader may see of a line: no control characters but ESC and TAB (a colour code of the
// board, byte 3, would be taken for one), before the upload filter judges the sequences. A text
// line keeps its bells for the filter, which ends a terminal's string at one and shows the others
// as "!".
std::string visible(std::string_view line, bool text_line = false) {
  const auto hidden = [text_line](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\x1B' || c == '\t' || (text_line && c == '\a')) return false;
    return u < 0x20 || u == 0x7F;
  };
  if (std::none_of(line.begin(), line.end(), hidden)) return std::string(line);
  std::string out;
  out.reserve(line.size());
  for (const char c : line)
    if (!hidden(c)) out.push_back(c);
  return out;
}

std::string date_stamp(const FtnDate& d) {
  const platform::VirtualClock at(platform::DosDate{d.year, d.month, d.day},
                                  platform::DosTime{d.hour, d.minute, d.second});
  return DateStamp(at);
}

// The sub whose absolute number this is: its record, or 0.
int record_of(const std::vector<SubRecord>& subs, int16_t abs_number) {
  for (size_t i = 0; i < subs.size(); ++i)
    if (subs[i].abs_number == abs_number) return static_cast<int>(i) + 1;
  return 0;
}

struct Arrival {
  PackedView packed;  // points into the packet's bytes
  std::vector<NetNode> seen_by;
  std::string key;
  // All of it, read only once the message is kept or passed on (most of a big packet may be
  // neither).
  std::unique_ptr<EchoText> whole;
  const EchoText& echo() {
    if (!whole) whole = std::make_unique<EchoText>(parse_echo_text(packed.text));
    return *whole;
  }
};

// The title of the message a reply answers, when the sub holds it.
std::string replied_title(const OpenSub& sub, const NetworkSettings& settings,
                          const EchoJournal& journal, const std::string& reply) {
  if (reply.empty()) return {};
  int32_t serial = 0;
  if (const EchoJournal::Entry* e = journal.find(reply); e && e->abs_number == sub.sub().abs_number)
    serial = e->serial;
  const size_t blank = reply.find(' ');
  if (serial == 0 && blank != std::string::npos && settings.address &&
      FtnAddress::parse(reply.substr(0, blank)) == settings.address)
    serial = static_cast<int32_t>(std::strtoul(reply.c_str() + blank + 1, nullptr, 16));
  const int i = serial > 0 ? sub.index_of(serial) : 0;
  if (i == 0) return {};
  return "[" + sub.header(i).title.trimmed() + "]";
}

Posting posting_of(const PackedView& packed, const EchoText& echo, const std::string& reply_title,
                   const TextFilter& filter, const platform::Clock& clock,
                   const PacketHeader& header) {
  std::vector<std::string> lines;
  lines.reserve(echo.body.size() + 1);
  lines.push_back("To: " + visible(packed.to));
  for (const std::string& line : echo.body)
    lines.push_back(visible(line, true));
  lines = filter(lines);
  bool ansi = false;
  for (const std::string& line : lines)
    ansi = ansi || line.find('\x1B') != std::string::npos;
  std::string stamp;
  if (const auto d = parse_ftn_date(packed.date)) {
    stamp = date_stamp(*d);
  } else if (header.time.year >= 1980) {
    stamp = date_stamp({header.time.year, header.time.month + 1, header.time.day, header.time.hour,
                        header.time.minute, header.time.second});
  } else {
    stamp = DateStamp(clock);
  }
  const std::optional<FtnAddress> origin = origin_address(echo.body);
  const std::string author = visible(packed.from);
  const std::string where = origin ? origin->text() : header.from.text();
  Posting p;
  p.message.title = visible(packed.subject);
  if (p.message.title.empty()) p.message.title = "(no subject)";
  p.message.kind = ansi ? kUploadedMessage : kTypedMessage;
  p.message.line_count = static_cast<int16_t>(std::min<size_t>(lines.size(), INT16_MAX));
  p.message.text =
      message_text(message_head(author + "  (" + where + ")", stamp, reply_title), lines);
  p.author = {author.substr(0, 30), 0};
  return p;
}

// A tossed message as it goes on to the echo's other uplinks: their SEEN-BY and this board's
// added, and this board at the end of the PATH.
PackedMessage forwarded(const PackedView& packed, const EchoText& echo,
                        const NetworkSettings& settings, const std::vector<FtnAddress>& targets) {
  EchoText e = echo;
  const FtnAddress& own = *settings.address;
  e.seen_by.push_back({own.net, own.node});
  for (const FtnAddress& t : targets)
    e.seen_by.push_back({t.net, t.node});
  e.path.push_back({own.net, own.node});
  PackedMessage m = packed.copy();
  m.from_net = own.net;
  m.from_node = own.node;
  m.text = compose_echo_text(e);
  return m;
}

}  // namespace

PacketHeader header_to(const NetworkSettings& settings, const Uplink& uplink,
                       const platform::Clock& clock) {
  PacketHeader h;
  h.from = *settings.address;
  h.to = uplink.address;
  const platform::DosDate date = clock.date();
  const platform::DosTime time = clock.time_of_day();
  h.time = {date.year, date.month - 1, date.day, time.hour, time.minute, time.second};
  h.password = uplink.password;
  return h;
}

std::string own_msgid(const FtnAddress& address, int32_t serial) {
  char hex[12];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(serial));
  return address.text() + " " + hex;
}

void send_packets(const NetworkSettings& settings,
                  const std::map<FtnAddress, std::vector<PackedMessage>>& out,
                  const platform::Clock& clock, ExchangeReport& report) {
  for (const auto& [address, messages] : out) {
    const Uplink* uplink = settings.uplink(address);
    if (!uplink || messages.empty()) continue;
    queue_packet(settings, address,
                 write_unique(settings.packets(),
                              encode_packet(header_to(settings, *uplink, clock), messages), ".pkt"),
                 report);
  }
}

void queue_packet(const NetworkSettings& settings, const FtnAddress& uplink, const fs::path& packet,
                  ExchangeReport& report) {
  if (queue_for_node(settings.outbound(), settings.address->zone, uplink, packet)) return;
  fs::remove(packet);
  report.retry = true;
}

void apply_net_numbers(const StoreView& store, const NetworkSettings& settings) {
  SubTable table(store);
  const std::vector<SubRecord> subs = table.read_all();
  for (size_t i = 0; i < subs.size(); ++i) {
    SubRecord sub = subs[i];
    const int16_t net =
        settings.enabled() && settings.echo_of_sub(sub.abs_number) ? settings.net_number() : 0;
    if (sub.net_number == net) continue;
    sub.net_number = net;
    table.write(static_cast<int>(i) + 1, sub);
  }
}

void settle_journal(const StoreView& store, EchoJournal& journal) {
  if (journal.pending().empty()) return;
  SubTable table(store);
  const std::vector<SubRecord> subs = table.read_all();
  std::set<int32_t> held;
  std::set<int16_t> looked;
  for (const EchoJournal::Entry& e : journal.pending()) {
    if (!looked.insert(e.abs_number).second) continue;
    const int record = record_of(subs, e.abs_number);
    if (record == 0) continue;
    const OpenSub sub(store, table, record);
    for (const MessageHeader& h : sub.headers())
      held.insert(h.serial);
  }
  journal.settle(held);
}

ExchangeReport toss_inbound(const StoreView& store, const NetworkSettings& settings,
                            EchoJournal& journal, const TextFilter& filter,
                            const platform::Clock& clock) {
  ExchangeReport report;
  std::error_code ec;
  std::vector<fs::path> packets;
  for (const fs::directory_entry& f : fs::directory_iterator(settings.inbound(), ec)) {
    std::string ext = f.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (f.is_regular_file() && ext == ".pkt") packets.push_back(f.path());
  }
  std::sort(packets.begin(), packets.end());
  for (const fs::path& path : packets) {
    const FileBytes bytes = read_file(path);
    const PacketView read = view_packet(bytes.view());
    const std::string name = path.filename().string();
    const auto aside = [&](const std::string& why) {
      const fs::path kept = move_aside(path, settings.bad());
      report.log.push_back("Bad packet " + name + " (" + why + "): kept in " + kept.string());
      ++report.bad_packets;
    };
    if (!read.header) {
      aside(read.fault);
      continue;
    }
    const Uplink* uplink = settings.uplink(read.header->from);
    if (!uplink) {
      aside("from " + read.header->from.text() + ", no uplink of this board");
      continue;
    }
    if (!same_password(read.header->password, uplink->password)) {
      aside("wrong password from " + read.header->from.text());
      continue;
    }
    if (!read.sound()) {
      aside(read.fault);
      continue;
    }

    // The messages by sub, in the packet's order; the others kept aside.
    // Every arrival in one vector reserved whole, so none moves and the keys can point at them;
    // by sub, their places.
    std::vector<Arrival> arrivals;
    arrivals.reserve(read.messages.size());
    std::map<int16_t, std::vector<size_t>> by_sub;
    std::vector<int16_t> order;
    std::vector<PackedMessage> unknown;
    std::set<std::string> unknown_tags;
    std::unordered_set<std::string_view> keys;
    keys.reserve(read.messages.size());
    std::map<FtnAddress, std::vector<PackedMessage>> onward;
    SubTable table(store);
    const std::vector<SubRecord> subs = table.read_all();
    for (const PackedView& m : read.messages) {
      // Who has seen it matters only for an echo with an uplink besides the sender.
      EchoText head = parse_echo_head(m.text, false);
      const EchoArea* echo = settings.echo_by_tag(head.area);
      if (echo && std::any_of(echo->uplinks.begin(), echo->uplinks.end(),
                              [&](const FtnAddress& t) { return t != read.header->from; }))
        head = parse_echo_head(m.text);
      Arrival a{m, std::move(head.seen_by), {}, nullptr};
      if (!echo || record_of(subs, echo->abs_number) == 0) {
        unknown.push_back(a.packed.copy());
        unknown_tags.insert(head.area.empty() ? "netmail" : head.area);
        continue;
      }
      a.key = key_of(a.packed, head);
      if (journal.seen(a.key)) {
        ++report.duplicates;
        continue;
      }
      // Placed first, so the set can hold its key where it lies; taken back when the packet
      // brought it already.
      arrivals.push_back(std::move(a));
      if (!keys.insert(arrivals.back().key).second) {
        arrivals.pop_back();
        ++report.duplicates;
        continue;
      }
      Arrival& placed = arrivals.back();
      std::vector<FtnAddress> targets;
      for (const FtnAddress& t : echo->uplinks) {
        const bool seen = std::find(placed.seen_by.begin(), placed.seen_by.end(),
                                    NetNode{t.net, t.node}) != placed.seen_by.end();
        if (t != read.header->from && !seen) targets.push_back(t);
      }
      if (!targets.empty()) {
        const PackedMessage on = forwarded(placed.packed, placed.echo(), settings, targets);
        for (const FtnAddress& t : targets) {
          PackedMessage to_node = on;
          to_node.to_net = t.net;
          to_node.to_node = t.node;
          onward[t].push_back(to_node);
          ++report.forwarded;
        }
      }
      std::vector<size_t>& to_sub = by_sub[echo->abs_number];
      if (to_sub.empty()) order.push_back(echo->abs_number);
      to_sub.push_back(arrivals.size() - 1);
    }

    if (!unknown.empty()) {
      PacketHeader h = *read.header;
      const fs::path kept = write_unique(settings.unknown(), encode_packet(h, unknown), ".pkt");
      std::string tags;
      for (const std::string& t : unknown_tags)
        tags += (tags.empty() ? "" : ", ") + t;
      report.log.push_back(std::to_string(unknown.size()) + " message(s) of " + name +
                           " for echoes this board does not carry (" + tags + "): kept in " +
                           kept.string());
      report.unknown += static_cast<int>(unknown.size());
    }

    // Passed on before it is stored: a crash in between sends a message twice (the next node
    // drops it by its MSGID), never not at all (the next toss finds it known and passes nothing).
    send_packets(settings, onward, clock, report);

    bool complete = true;
    for (const int16_t abs : order) {
      const std::vector<size_t>& places = by_sub[abs];
      OpenSub sub(store, table, record_of(subs, abs));
      std::vector<Posting> batch;
      std::vector<EchoJournal::Entry> entries;
      batch.reserve(places.size());
      entries.reserve(places.size());
      int32_t serial = store.counters.message_serial;
      // A message the batch itself purges (more arrived than the sub keeps) is stored with no
      // text, so none is made for it.
      const std::vector<bool> kept = sub.kept_of_batch(places.size());
      for (size_t i = 0; i < places.size(); ++i) {
        Arrival& a = arrivals[places[i]];
        if (kept[i]) {
          const EchoText& echo = a.echo();
          batch.push_back(posting_of(a.packed, echo,
                                     replied_title(sub, settings, journal, echo.reply), filter,
                                     clock, *read.header));
        } else {
          batch.emplace_back();  // a serial, and nothing stored
        }
        entries.push_back({++serial, abs, std::move(a.key)});
      }
      journal.begin(std::move(entries));
      const auto posted = sub.post_all(batch);
      if (!posted) {
        report.log.push_back("Sub " + std::to_string(abs) +
                             " could not be opened: " + std::to_string(batch.size()) +
                             " message(s) of " + name + " left for the next toss");
        settle_journal(store, journal);
        complete = false;
        continue;
      }
      journal.end();
      report.tossed += static_cast<int>(posted->size());
    }
    if (complete) fs::remove(path, ec);
  }
  return report;
}

ExchangeReport exchange_echomail(const StoreView& store, const NetworkSettings& settings,
                                 const TextFilter& filter, const platform::Clock& clock) {
  if (!settings.enabled()) return {};
  for (const fs::path& dir : {settings.inbound(), settings.outbound(), settings.packets()})
    fs::create_directories(dir);
  EchoJournal journal(settings.journal());
  settle_journal(store, journal);
  ExchangeReport report = toss_inbound(store, settings, journal, filter, clock);
  ExchangeReport out = scan_out(store, settings, journal, clock);
  report.exported = out.exported;
  report.retry = report.retry || out.retry;
  report.log.insert(report.log.end(), out.log.begin(), out.log.end());
  return report;
}

}  // namespace tw::store
