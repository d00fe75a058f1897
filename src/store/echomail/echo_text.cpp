#include "store/echomail/echo_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tw::store {

namespace {

constexpr size_t kLineWidth = 79;

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// "1/1 2 3 2/5": a node alone keeps the net before it; zones and points are passed over.
void add_nodes(std::string_view list, std::vector<NetNode>& out) {
  uint16_t net = 0;
  bool have_net = false;
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && list[at] == ' ')
      ++at;
    const size_t start = at;
    while (at < list.size() && list[at] != ' ')
      ++at;
    std::string_view word = list.substr(start, at - start);
    if (word.empty()) continue;
    if (const size_t colon = word.find(':'); colon != std::string_view::npos)
      word.remove_prefix(colon + 1);
    if (const size_t dot = word.find('.'); dot != std::string_view::npos)
      word = word.substr(0, dot);
    unsigned a = 0;
    unsigned b = 0;
    const size_t slash = word.find('/');
    if (slash != std::string_view::npos) {
      const auto r1 = std::from_chars(word.data(), word.data() + slash, a);
      const auto r2 = std::from_chars(word.data() + slash + 1, word.data() + word.size(), b);
      if (r1.ec != std::errc() || r2.ec != std::errc() || a > 0xFFFF || b > 0xFFFF) continue;
      net = static_cast<uint16_t>(a);
      have_net = true;
    } else {
      const auto r = std::from_chars(word.data(), word.data() + word.size(), b);
      if (r.ec != std::errc() || !have_net || b > 0xFFFF) continue;
    }
    out.push_back({net, static_cast<uint16_t>(b)});
  }
}

std::vector<std::string> node_lines(const std::vector<NetNode>& nodes, std::string_view lead) {
  std::vector<std::string> lines;
  std::string line;
  uint16_t net = 0;
  for (const NetNode& n : nodes) {
    const bool fresh = line.empty();
    std::string word = (!fresh && n.net == net)
                           ? std::to_string(n.node)
                           : std::to_string(n.net) + "/" + std::to_string(n.node);
    if (!fresh && line.size() + 1 + word.size() > kLineWidth) {
      lines.push_back(line);
      line.clear();
      word = std::to_string(n.net) + "/" + std::to_string(n.node);
    }
    line += line.empty() ? std::string(lead) + word : " " + word;
    net = n.net;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

namespace {

// The reading behind parse_echo_text and parse_echo_head: `body` reads the body lines, `rest`
// the REPLY, the other kludges and the PATH, `read_tail` the lines after the body (which a reading
// without it still does when the MSGID was not before the body).
EchoText read_echo_text(std::string_view text, bool body, bool rest, bool read_tail) {
  EchoText e;
  std::string without_lf;
  // A line as read: a LF is no line end, and is dropped. Only the lines read are looked at: a
  // tosser's reading skips the body.
  const auto clean = [&](std::string_view raw) -> std::string_view {
    if (raw.find('\n') == std::string_view::npos) return raw;
    without_lf.clear();
    for (const char c : raw)
      if (c != '\n') without_lf.push_back(c);
    return without_lf;
  };
  // Takes a line in; false for a body line.
  const auto take = [&](std::string_view l, bool first) {
    if (first) {
      std::string_view a = l;
      if (!a.empty() && a.front() == kSoh) a.remove_prefix(1);
      if (starts_with(a, "AREA:")) {
        std::string tag(trim(a.substr(5)));
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        e.area = tag;
        return true;
      }
    }
    if (!l.empty() && l.front() == kSoh) {
      std::string_view k = l.substr(1);
      if (starts_with(k, "MSGID:")) {
        e.msgid = trim(k.substr(6));
      } else if (!rest) {
        // passed over
      } else if (starts_with(k, "REPLY:")) {
        e.reply = trim(k.substr(6));
      } else if (starts_with(k, "PATH:")) {
        add_nodes(k.substr(5), e.path);
      } else {
        e.kludges.emplace_back(k);
      }
      return true;
    }
    if (starts_with(l, "SEEN-BY:")) {
      add_nodes(l.substr(8), e.seen_by);
      return true;
    }
    if (body) e.body.emplace_back(l);
    return false;
  };
  // The lines, each to its CR; what follows the last CR is a line too.
  const auto line_at = [&](size_t start) {
    const size_t end = text.find('\r', start);
    return end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start);
  };

  size_t start = 0;
  bool first = true;
  if (body) {
    for (; start < text.size(); first = false) {
      const std::string_view raw = line_at(start);
      take(clean(raw), first);
      start += raw.size() + 1;
    }
  } else {
    // The kludges before the body, then the SEEN-BY and kludges after it; the body is skipped.
    for (; start < text.size(); first = false) {
      const std::string_view raw = line_at(start);
      if (!take(clean(raw), first)) break;
      start += raw.size() + 1;
    }
    if (!read_tail && !e.msgid.empty()) return e;
    // Back from the end to the first line of the tail, then forward through it.
    size_t end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    const size_t last = end;
    size_t tail = end;
    while (end > start) {
      const size_t cr = text.rfind('\r', end - 1);
      const size_t from = cr == std::string_view::npos || cr < start ? start : cr + 1;
      const std::string_view l = clean(text.substr(from, end - from));
      if (!(l.empty() || l.front() == kSoh || starts_with(l, "SEEN-BY:"))) break;
      tail = from;
      if (from == start) break;
      end = from - 1;
    }
    while (tail < last) {
      const size_t cr = text.find('\r', tail);
      const size_t to = cr == std::string_view::npos || cr > last ? last : cr;
      take(clean(text.substr(tail, to - tail)), false);
      tail = to + 1;
    }
  }
  while (!e.body.empty() && e.body.back().empty())
    e.body.pop_back();
  return e;
}

}  // namespace

EchoText parse_echo_text(std::string_view text, bool body) {
  return read_echo_text(text, body, true, true);
}

EchoText parse_echo_head(std::string_view text, bool seen_by) {
  return read_echo_text(text, false, false, seen_by);
}

std::vector<std::string> seen_by_lines(std::vector<NetNode> nodes) {
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return node_lines(nodes, "SEEN-BY: ");
}

std::vector<std::string> path_lines(const std::vector<NetNode>& nodes) {
  return node_lines(nodes, std::string(1, kSoh) + "PATH: ");
}

std::string compose_echo_text(const EchoText& e) {
  std::string out;
  append_echo_text(out, e);
  return out;
}

void append_echo_text(std::string& out, const EchoText& e) {
  const std::vector<std::string> seen_by = seen_by_lines(e.seen_by);
  const std::vector<std::string> path = path_lines(e.path);
  size_t size = e.area.size() + e.msgid.size() + e.reply.size() + 32;
  for (const auto* lines : {&e.kludges, &e.body, &seen_by, &path})
    for (const std::string& line : *lines)
      size += line.size() + 2;
  out.reserve(out.size() + size);
  const auto line = [&out](std::string_view lead, std::string_view text) {
    out.append(lead).append(text).push_back('\r');
  };
  const std::string_view soh(&kSoh, 1);
  if (!e.area.empty()) line("AREA:", e.area);
  if (!e.msgid.empty()) line("\x01MSGID: ", e.msgid);
  if (!e.reply.empty()) line("\x01REPLY: ", e.reply);
  for (const std::string& k : e.kludges)
    line(soh, k);
  for (const auto* lines : {&e.body, &seen_by, &path})
    for (const std::string& text : *lines)
      line({}, text);
}

std::optional<FtnAddress> origin_address(const std::vector<std::string>& body) {
  for (auto it = body.rbegin(); it != body.rend(); ++it) {
    if (!starts_with(*it, " * Origin:")) continue;
    const size_t close = it->rfind(')');
    const size_t open = it->rfind('(');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return FtnAddress::parse(it->substr(open + 1, close - open - 1));
  }
  return std::nullopt;
}

}  // namespace tw::store
