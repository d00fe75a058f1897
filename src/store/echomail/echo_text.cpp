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

EchoText parse_echo_text(std::string_view text, bool body) {
  EchoText e;
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\r', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (body) e.body.reserve(lines.size());
  bool first = true;
  std::string line;
  for (std::string_view raw : lines) {
    std::string_view l = raw;
    if (raw.find('\n') != std::string_view::npos) {
      line.clear();
      for (const char c : raw)
        if (c != '\n') line.push_back(c);
      l = line;
    }
    if (first) {
      first = false;
      std::string_view a = l;
      if (!a.empty() && a.front() == kSoh) a.remove_prefix(1);
      if (starts_with(a, "AREA:")) {
        std::string tag(trim(a.substr(5)));
        std::transform(tag.begin(), tag.end(), tag.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        e.area = tag;
        continue;
      }
    }
    if (!l.empty() && l.front() == kSoh) {
      std::string_view k = l.substr(1);
      if (starts_with(k, "MSGID:")) {
        e.msgid = trim(k.substr(6));
      } else if (starts_with(k, "REPLY:")) {
        e.reply = trim(k.substr(6));
      } else if (starts_with(k, "PATH:")) {
        add_nodes(k.substr(5), e.path);
      } else {
        e.kludges.emplace_back(k);
      }
      continue;
    }
    if (starts_with(l, "SEEN-BY:")) {
      add_nodes(l.substr(8), e.seen_by);
      continue;
    }
    if (body) e.body.emplace_back(l);
  }
  while (!e.body.empty() && e.body.back().empty())
    e.body.pop_back();
  return e;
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
  if (!e.area.empty()) out += "AREA:" + e.area + "\r";
  if (!e.msgid.empty()) out += std::string(1, kSoh) + "MSGID: " + e.msgid + "\r";
  if (!e.reply.empty()) out += std::string(1, kSoh) + "REPLY: " + e.reply + "\r";
  for (const std::string& k : e.kludges)
    out += std::string(1, kSoh) + k + "\r";
  for (const std::string& line : e.body)
    out += line + "\r";
  for (const std::string& line : seen_by_lines(e.seen_by))
    out += line + "\r";
  for (const std::string& line : path_lines(e.path))
    out += line + "\r";
  return out;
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
