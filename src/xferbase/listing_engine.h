#pragma once
// The listing engine shared by the listing commands: the rows of one directory from a starting
// record, in the caller's layout, a page at a time with the page prompt after each page.

#include <cstdint>
#include <functional>
#include <string>

namespace tw::xferbase {

struct FileArea;
class DiskCatalog;

enum class RowFilter : uint8_t {
  kAll,                // every file from the starting record
  kNameContains,       // files whose name contains the text
  kNameOrDescription,  // files whose name or lower-cased description contains the text
  kNew,                // files newer than the caller's mark at logon
};

enum class ListingEnd : uint8_t {
  kDirectoryDone,  // the directory's listing ended (its last record, N at the end, or J)
  kQuit,           // Q at a page prompt, or the call ended
};

// Lists the current directory. before_first runs before the first row shown (the find
// command's heading).
ListingEnd list_files(FileArea& area, DiskCatalog& catalog, RowFilter filter,
                      const std::string& text, int16_t from,
                      const std::function<void()>& before_first = {});

}  // namespace tw::xferbase
