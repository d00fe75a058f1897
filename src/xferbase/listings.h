#pragma once
// File listings: the listing engine with its three layouts and its page prompt, and the
// commands that list: the current directory (L), find by match letters (F), the newscan of a
// directory or of all (N, G) and the compiled list of every file (W).

#include <string>
#include <string_view>

namespace tw::xferbase {

struct FileArea;

void list_directory(FileArea& area);
void find_files(FileArea& area);
void newscan(FileArea& area);
void global_newscan(FileArea& area);
void whole_system_list(FileArea& area);

// A lone "*" becomes "."; every "*.*" inside a longer text goes; then every remaining "*" goes.
[[nodiscard]] std::string clean_wildcards(std::string_view text);

}  // namespace tw::xferbase
