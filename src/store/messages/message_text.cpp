/*
 * Builds the text of a message with CR line ends and takes stored text apart again. message_head
 * makes the author, date and empty lines, and message_text adds the body; as_file_text turns the
 * result into a file's form. On the way back, block_lines or file_lines splits the text and
 * parts_of hands out the lines by position.
 */
#include "store/messages/message_text.h"

#include "store/kit/fixed_text.h"

namespace tw::store {

std::string author_line(std::string_view name, int32_t account) {
  return std::string(name) + "  (#" + std::to_string(account) + ")";
}

std::string message_head(std::string_view author, std::string_view date,
                         std::string_view reply_title) {
  std::string head = std::string(author) + '\r' + std::string(date) + "\r\r";
  if (!reply_title.empty()) head += "Regarding:  " + std::string(reply_title) + "\r\r";
  return head;
}

std::string message_text(std::string_view head, const std::vector<std::string>& lines) {
  size_t size = head.size();
  for (const std::string& line : lines)
    size += line.size() + 1;
  std::string text;
  text.reserve(size);
  text.append(head);
  for (const std::string& line : lines) {
    // A line of blanks has no last character to find and is stored as a bare CR, so it still
    // counts as a line.
    const size_t end = line.find_last_not_of(' ');
    text.append(line, 0, end == std::string::npos ? 0 : end + 1);
    text += '\r';
  }
  return text;
}

std::vector<std::string> block_lines(std::string_view block) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t cr = block.find('\r'); cr != std::string_view::npos; cr = block.find('\r', from)) {
    lines.emplace_back(block.substr(from, cr - from));
    from = cr + 1;
  }
  return lines;
}

std::vector<std::string> file_lines(std::string_view file) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF is one line end; without the skip, the LF would add an empty line after each line.
      if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Text that ends with a line end leaves nothing here, so no empty line is added.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string as_file_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    out += c;
    if (c == '\r') out += '\n';
  }
  return out;
}

namespace {

MessageParts parts_of(std::vector<std::string> lines) {
  MessageParts parts;
  if (lines.empty()) return parts;
  parts.author = std::move(lines[0]);
  if (lines.size() > 1) parts.date = std::move(lines[1]);
  // For a head built by message_head, the body starts with the empty line after the date.
  if (lines.size() > 2) parts.body.assign(lines.begin() + 2, lines.end());
  return parts;
}

}  // namespace

MessageParts parse_block(std::string_view block) {
  return parts_of(block_lines(block));
}

MessageParts parse_file(std::string_view file) {
  return parts_of(file_lines(file));
}

}  // namespace tw::store
