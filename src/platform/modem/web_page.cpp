/*
 * Copies a page's folder into memory and answers request paths from that copy. load() keeps the
 * files that plain_file_name() accepts, gives each a type by its ending and writes the escaped
 * title into index.html. find() puts the requested name through the same test before its map
 * lookup, so a file changed on disk is not seen until load() runs again. forwarded_address() uses
 * none of this and only chooses which address stands for the caller.
 */
#include "platform/modem/web_page.h"

#include <arpa/inet.h>

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/modem/charset.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

std::string content_type(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // The match is case-sensitive: "a.html" is HTML, "a.HTML" falls through to the default.
    if (name.size() > extension.size() && name.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

// The board's name (code page 437) as HTML text.
std::string html_text(std::string_view cp437) {
  std::string utf8;
  for (const char c : cp437)
    append_board_byte_as_utf8(utf8, static_cast<uint8_t>(c));
  std::string text;
  for (const char c : utf8) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '"':
        text += "&quot;";
        break;
      default:
        // The cast keeps the bytes of multi-byte UTF-8 characters, which are negative where char
        // is signed and would fail the test.
        if (static_cast<unsigned char>(c) >= 0x20) text += c;  // no control bytes
    }
  }
  return text;
}

std::string trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(" \t");
  // For empty or all-blank text, substr() from npos would throw.
  if (from == std::string_view::npos) return {};
  const size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

bool numeric_address(const std::string& text) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

bool plain_file_name(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    // No slash or percent sign passes, so a name cannot lead into another folder, and an encoded
    // path is refused, not decoded.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::variant<WebPage, std::string> WebPage::load(const fs::path& folder, std::string_view title) {
  WebPage page;
  page.folder_ = folder;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // Other names are skipped without a message, while a file that cannot be opened fails the
    // whole load.
    if (!plain_file_name(name) || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return "cannot read " + entry.path().string();
    page.files_[name] = File{content_type(name), std::move(body)};
  }
  if (ec) return "cannot read the page's folder " + folder.string() + ": " + ec.message();
  const auto index = page.files_.find("index.html");
  if (index == page.files_.end())
    return "the page's folder " + folder.string() + " holds no index.html";
  std::string& html = index->second.body;
  const std::string name = html_text(title);
  // The search resumes after the inserted name; a title that itself held the mark would otherwise
  // be replaced without end.
  for (size_t at = html.find(kTitleMark); at != std::string::npos;
       at = html.find(kTitleMark, at + name.size())) {
    html.replace(at, kTitleMark.size(), name);
  }
  return page;
}

// The result points into this page's own map and must not outlive it.
const WebPage::File* WebPage::find(std::string_view path) const {
  // Without a '?' find() gives npos, which keeps the whole path.
  path = path.substr(0, path.find('?'));
  if (path.empty() || path.front() != '/') return nullptr;
  std::string_view name = path.substr(1);
  if (name.empty()) name = "index.html";
  if (!plain_file_name(name)) return nullptr;
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

std::string forwarded_address(std::string_view peer, std::string_view trusted,
                              std::string_view forwarded_for) {
  if (trusted.empty() || peer != trusted) return std::string(peer);
  // Of "a, b" only b is looked at, since a may be whatever the caller sent.
  const size_t comma = forwarded_for.rfind(',');
  const std::string last =
      trimmed(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
  // An entry with a port added is not a numeric address either, so the peer's is returned.
  if (last.empty() || !numeric_address(last)) return std::string(peer);
  // An IPv4-mapped IPv6 address is shown as IPv4, as the listener shows callers.
  if (last.rfind("::ffff:", 0) == 0 && numeric_address(last.substr(7))) return last.substr(7);
  return last;
}

}  // namespace tw::platform
