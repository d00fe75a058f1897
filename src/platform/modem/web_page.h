#pragma once
// The page a web caller's browser loads before it calls: the files of one folder, read once
// when the line opens and served from memory. Only a GET of one of those files by its exact name
// finds anything: no folders below, no listing, no name that is not the folder's own. Neither
// this nor forwarded_address() does any I/O on a connection.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tw::platform {

class WebPage {
 public:
  struct File {
    std::string type;  // "text/html; charset=utf-8"
    std::string body;
  };
  // The text in index.html that the board's name replaces (the page's title).
  static constexpr std::string_view kTitleMark = "@BOARD_NAME@";

  // Reads every regular file directly in `folder` whose name is a plain file name (letters,
  // digits, '.', '-', '_', not starting with '.'); the folder must hold index.html.
  // `title` is the board's name in code page 437, put into index.html as UTF-8 HTML text.
  [[nodiscard]] static std::variant<WebPage, std::string> load(const std::filesystem::path& folder,
                                                               std::string_view title);
  // The file a GET of `path` serves ("/" is index.html; a query after '?' is ignored), or null.
  [[nodiscard]] const File* find(std::string_view path) const;
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::map<std::string, File, std::less<>> files_;
};

// True for a name WebPage serves: letters, digits, '.', '-' and '_', not starting with '.'.
[[nodiscard]] bool plain_file_name(std::string_view name);

// The caller's address for the arrival checks: the last address of X-Forwarded-For (the one the
// proxy itself added) when the connection comes from the trusted proxy's address, else the
// connection's own. `trusted` "" trusts no one; a header that holds no address is not taken.
[[nodiscard]] std::string forwarded_address(std::string_view peer, std::string_view trusted,
                                            std::string_view forwarded_for);

}  // namespace tw::platform
