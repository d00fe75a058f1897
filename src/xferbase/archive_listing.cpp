/*
 * Cuts an archive lister's captured output down to its table of files and words the text the
 * caller reads. archive_table splits the output into lines, finds the first and last rule, widens
 * that span by a neighbouring line at either end and swaps the host path for the DOS name;
 * archive_listing_text then puts the heading on top. Both work from their arguments alone and keep
 * nothing between calls.
 */
#include "xferbase/archive_listing.h"

#include <algorithm>
#include <optional>

namespace tw::xferbase {

namespace {

std::vector<std::string> split_lines(std::string_view output) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line end adds no empty line: "A\r\nB\n" gives "A" and "B", since start then equals the
  // size.
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string line(output.substr(start, end - start));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A line of dashes or equals signs (columns may be separated by blanks).
bool rule(std::string_view line) {
  if (line.find_first_not_of("-= ") != std::string_view::npos) return false;
  return std::count_if(line.begin(), line.end(), [](char c) { return c != ' '; }) >= 3;
}

std::string replaced(std::string line, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below would never finish;
  // view_archive passes one when the path does not resolve.
  if (from.empty()) return line;
  for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
    line.replace(at, from.size(), to);
  return line;
}

}  // namespace

std::vector<std::string> archive_table(std::string_view output, std::string_view host_path,
                                       std::string_view dos_name, bool succeeded) {
  const std::vector<std::string> lines = split_lines(output);
  std::optional<size_t> first;
  std::optional<size_t> last;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!rule(lines[i])) continue;
    if (!first) first = i;
    last = i;
  }
  size_t from = 0;
  size_t to = lines.size();  // one past the end
  if (first) {
    from = *first > 0 && !blank(lines[*first - 1]) ? *first - 1 : *first;
    // With rules at 3 and 8 of ten lines and text on 2 and 9, from is 2 and to is 10.
    if (*last != *first)
      to = *last + 1 < lines.size() && !blank(lines[*last + 1]) ? *last + 2 : *last + 1;
  } else if (!succeeded) {
    return {};
  }
  std::vector<std::string> table;
  for (size_t i = from; i < to; ++i)
    table.push_back(replaced(lines[i], host_path, dos_name));
  while (!table.empty() && blank(table.back()))
    table.pop_back();
  while (!table.empty() && blank(table.front()))
    table.erase(table.begin());
  return table;
}

std::string archive_listing_text(const std::vector<std::string>& table, std::string_view dos_name,
                                 bool succeeded) {
  std::string text = "Archive:  " + std::string(dos_name) + "\r\n\r\n";
  if (table.empty() && !succeeded) text += "The files of that archive could not be listed.\r\n";
  for (const std::string& line : table)
    text += line + "\r\n";
  return text;
}

}  // namespace tw::xferbase
