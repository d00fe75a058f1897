#pragma once
// What the caller reads of an archive lister's output. Listers print more than the archive's
// files: their own banner and copyright, the host path they were given, the host's CPU and
// locale (7z), the archive's properties. The caller gets a heading with the archive's DOS name
// and the lister's table of files alone.
//
// The table is found by its rules, the lines of dashes or equals signs that unzip, arj, lha, 7z
// and lsar -l draw under their column headings: it runs from the heading line above the first
// rule to the totals line below the last one (to the end of the output when there is a single
// rule). A lister that draws no rule (lsar names each file on a line after the line that names
// the archive) keeps its output, with the archive's host path turned into its DOS name; one that
// drew no rule and failed shows nothing of what it said (its banner may carry the host's
// details).

#include <string>
#include <string_view>
#include <vector>

namespace tw::xferbase {

// The lines to show for a lister's output (bytes as written, LF or CR LF line ends). host_path
// is the archive's path as the lister got it, dos_name the archive's DOS file name; succeeded
// is whether the lister's exit status was 0. Empty when nothing of the output is worth showing.
[[nodiscard]] std::vector<std::string> archive_table(std::string_view output,
                                                     std::string_view host_path,
                                                     std::string_view dos_name, bool succeeded);

// The text shown to the caller: "Archive:  " and the DOS name, an empty line, then the table,
// CR LF after every line. A failed lister that left no table gets a line saying so instead.
[[nodiscard]] std::string archive_listing_text(const std::vector<std::string>& table,
                                               std::string_view dos_name, bool succeeded);

}  // namespace tw::xferbase
