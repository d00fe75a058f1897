/*
 * Lists the files of the current directory page by page, with a prompt after each page from which
 * the caller can go on, jump to a file or run another file command. list_files builds an Engine
 * for one listing; its run loop reads records, filters them and prints rows until the page is
 * full, then hands over to the page prompt. Printing, paging and prompt share one line counter,
 * which turns negative when the caller aborts. Commands at the prompt can change the directory, so
 * the file count is read from the area again instead of being kept.
 */
#include "xferbase/listing_engine.h"

#include <algorithm>

#include "board/board.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/response_range.h"
#include "xferbase/batch.h"
#include "xferbase/box_chars.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/download.h"
#include "xferbase/file_changes.h"
#include "xferbase/open_area.h"
#include "xferbase/upload.h"

namespace tw::xferbase {

using store::FileRecord;
using terminal::colour;

namespace {

enum class Layout : uint8_t { kBoxed, kPoints, kPlain };

// Header and rows are chosen separately because list mode 3 puts the boxed header above rows in
// the points layout.
struct Look {
  Layout header = Layout::kPlain;
  Layout rows = Layout::kPlain;
};

Look look_for(const board::Board& board) {
  const int16_t mode = board.user.list_mode;
  const bool points_by_default = board.counters.file_points_shown != 0;
  // Comes first, so a caller without ANSI gets plain text whatever mode is stored.
  if (board.user.ansi == 0 || mode >= 4) return {Layout::kPlain, Layout::kPlain};
  if (mode == 3) return {Layout::kBoxed, Layout::kPoints};
  // Mode 0 means no choice of the caller's own: file_points_shown then decides between the points
  // table and the boxed one. Mode 1 falls through to points.
  if (mode == 2 || (mode == 0 && !points_by_default)) return {Layout::kBoxed, Layout::kBoxed};
  return {Layout::kPoints, Layout::kPoints};
}

// A boxed-table border: the corners and T's given, the runs between them fixed.
std::string border(const char* left, const char* tee, const char* right) {
  // The runs of 5, 14, 6 and 49 with five frame characters make 79 columns. The boxed rows are
  // spaced to these widths and close at tab 79, so a change here must be made there too.
  return left + box::horizontal(5) + tee + box::horizontal(14) + tee + box::horizontal(6) + tee +
         box::horizontal(49) + right;
}

// Cuts to at most n characters and then drops trailing blanks; a shorter text is taken whole.
std::string first(std::string_view text, size_t n) {
  return store::rtrim(text.substr(0, std::min(n, text.size())));
}

// Only the description is lowered before comparing. The text must therefore come in lower case to
// match letters there, while names are compared exactly as stored.
bool matches(const board::Board& board, const FileRecord& file, RowFilter filter,
             const std::string& text) {
  switch (filter) {
    case RowFilter::kAll:
      return true;
    case RowFilter::kNameContains:
      return file.file_name.view().find(text) != std::string_view::npos;
    case RowFilter::kNameOrDescription:
      return file.file_name.view().find(text) != std::string_view::npos ||
             store::lcase(file.description.view()).find(text) != std::string::npos;
    case RowFilter::kNew:
      // Uses the mark held for the call; run() raises only the user's mark, so files already shown
      // stay new for the rest of the call.
      return file.serial > board.call.file_mark;
  }
  return false;
}

// Holds references to the area and the catalogue, so both must outlive it. The layout is fixed
// when it is built, and the line counter carries over between its methods.
class Engine {
 public:
  Engine(FileArea& area, DiskCatalog& catalog)
      : area_(area), board_(area.board), catalog_(catalog) {}

  void header() {
    const std::string count = store::ZeroPad(area_.dir.file_count, 3);
    switch (look_.header) {
      case Layout::kBoxed:
        line(border(box::kTL, box::kTop, box::kTR));
        // The last column adds up to the border's 49: 33 for the title, 3 for the count, 12 for "
        // files total" and 1 blank.
        line(std::string(box::kV) + "  #  " + box::kV + " " + colour(2) + "FileName.Ext" +
             colour(0) + " " + box::kV + " Size " + box::kV + " Brief Description               " +
             colour(5) + count + " files total" + colour(0) + " " + box::kV);
        line(border(box::kLeft, box::kCross, box::kRight));
        break;
      case Layout::kPoints:
        line(std::string(" No ") + box::kV + " " + colour(2) + "FileName.Ext" + colour(0) + " " +
             box::kV + " " + colour(5) + "Size  " + colour(1) + "FP" + colour(0) + " " + box::kV +
             " Brief Description               " + colour(5) + count + " files total" + colour(0));
        line(box::horizontal(4) + box::kCross + box::horizontal(14) + box::kCross +
             box::horizontal(10) + box::kCross + box::horizontal(48));
        break;
      case Layout::kPlain:
        line(" #   FileName.Ext  Size FP  Brief description");
        line("---  ------------  ---- --  -----------------");
        break;
    }
  }

  // The number printed is the file's record number, also in a filtered list, and is what the page
  // prompt accepts for jumping.
  void row(int16_t k, const FileRecord& file) {
    // A size of 0 is shown as a missing file in the three layouts, in place of the size and, where
    // there is one, the cost.
    const int32_t size = catalog_.size_of(area_.dir, file);
    const std::string number = store::ZeroPad(k, 3);
    const std::string cost = store::ZeroPad(store::point_cost(file, area_.dir, size), 2);
    const std::string size_column = size_text(size);
    switch (look_.rows) {
      case Layout::kBoxed:
        terminal::print_text(
            board_, std::string(box::kV) + " " + number + " " + box::kV + colour(2) + " " +
                        file.file_name.str() + colour(0) + " " + box::kV + " " +
                        (size == 0 ? colour(4) + "gone" + colour(0) : size_column) + " " + box::kV +
                        " " + first(file.description.view(), 47));
        // The tab puts the closing bar in column 79 however short the description is. Only the bar
        // goes through line(), so the row counts as one line.
        terminal::tab_to(board_, 79);
        line(box::kV);
        break;
      case Layout::kPoints:
        line(number + " " + box::kV + colour(2) + " " + file.file_name.str() + colour(0) + " " +
             box::kV + " " +
             (size == 0 ? colour(4) + "Missing!"
                        : colour(5) + size_column + colour(1) + "  " + cost) +
             colour(0) + " " + box::kV + " " + first(file.description.view(), 47));
        break;
      case Layout::kPlain:
        line(number + "  " + colour(2) + file.file_name.str() + colour(0) + "  " +
             (size == 0 ? colour(4) + "missing" + colour(0) : size_column + " " + cost) + "  " +
             first(file.description.view(), 48));
        break;
    }
    if (board_.user.long_descriptions == 0) return;
    const std::string details = file.long_description.trimmed();
    // This text stands for having no details, so nothing is printed for it.
    if (details == "*-*") return;
    size_t from = 0;
    // Details are split at carriage returns and empty pieces are skipped: "One\r\rTwo" gives two
    // lines. An abort makes lines_ negative and ends the loop.
    while (from < details.size() && lines_ >= 0) {
      size_t end = details.find('\r', from);
      if (end == std::string::npos) end = details.size();
      const std::string_view text = std::string_view(details).substr(from, end - from);
      from = end + 1;
      if (text.empty()) continue;
      switch (look_.rows) {
        case Layout::kBoxed:
          terminal::print_text(board_, std::string(box::kV) + "     " + box::kV + "              " +
                                           box::kV + "      " + box::kV + " " + first(text, 47));
          terminal::tab_to(board_, 79);
          line(box::kV);
          break;
        case Layout::kPoints:
          line(std::string("    ") + box::kV + "              " + box::kV + "          " + box::kV +
               " " + first(text, 47));
          break;
        case Layout::kPlain:
          terminal::tab_to(board_, 29);
          line(text);
          break;
      }
    }
  }

  // The page prompt. Returns the next step: continue from `next`, end, or quit.
  enum class Step : uint8_t { kMore, kDone, kQuit };
  // Asks until an answer settles what run() does next. On kMore the listing goes on from next,
  // which holds the first record not yet read unless the caller typed a number.
  Step page_prompt(bool at_end, int16_t& next) {
    for (;;) {
      // Tested on each round, because the call can also end during one of the commands below.
      if (board_.call.ending()) return Step::kQuit;
      terminal::new_line(board_);
      terminal::print_text(board_,
                           colour(7) + " # B D K U V J Q " + colour(8) + " ? " + colour(0) + "  " +
                               colour(5) + "[return]" + colour(0) + "=More" +
                               (at_end ? ", " + colour(4) + "end" + colour(0) + ": " : ": "));
      const std::string answer = terminal::get_line(board_, {.max_length = 3, .line_break = true});
      // After an abort the counter is negative, and run() would read no further records. Resetting
      // it here starts the next page afresh.
      lines_ = 0;
      if (terminal::is_abort(answer)) return Step::kQuit;
      const int16_t count = area_.dir.file_count;
      if (answer.empty() || answer == "N") return at_end ? Step::kDone : Step::kMore;
      // An answer that begins with a number other than 0 goes to that file; one outside the
      // list ("-3", "99") is out of range. "0" falls through and asks again.
      if (const int32_t n = store::leading_number(answer); n != 0) {
        if (n >= 1 && n <= count) {
          // Typing 12 in a list of 40 goes on from record 12; with a filter, from the first match
          // at or after it.
          next = static_cast<int16_t>(n);
          return Step::kMore;
        }
        terminal::print_line(board_, "Out of range.. Files range from [" + colour(7) + "1-" +
                                         std::to_string(count) + colour(0) + "]");
        continue;
      }
      // Commands are single characters, so a longer answer such as "BD" matches no case and asks
      // again.
      const char k = answer.size() == 1 ? answer[0] : '\0';
      switch (k) {
        case '?':
          if (board_.user.ansi != 0) {
            terminal::show_response_range(board_, 219, 230);
          } else {
            terminal::show_response_range(board_, 231, 240);
          }
          break;
        case 'J':
          return Step::kDone;
        case 'Q':
          return Step::kQuit;
        case 'B':
          batch_download(area_);
          break;
        case 'D':
          select_files(area_, SelectMode::kDownload);
          break;
        case 'V':
          select_files(area_, SelectMode::kView);
          break;
        case 'U':
          upload(area_);
          // Uploading or changing files can alter what is on disk, so the catalogue forgets this
          // location and row() doesn't print sizes from before.
          catalog_.forget(area_.dir.location.trimmed());
          break;
        case 'K':
          change_files(area_);
          catalog_.forget(area_.dir.location.trimmed());
          // Removing files can leave next past the end: with next at 12 and 11 files left, run()
          // gets kMore, sees that nothing remains and ends the directory.
          if (area_.dir.file_count < next) return Step::kMore;
          break;
        default:
          break;
      }
    }
  }

  ListingEnd run(RowFilter filter, const std::string& text, int16_t from,
                 const std::function<void()>& before_first) {
    // Records count from 1, so a start of 0 or less begins at the first file.
    int16_t next = std::max<int16_t>(from, 1);
    bool any = false;
    lines_ = 0;
    for (;;) {
      bool header_due = true;
      bool shown = false;
      int16_t last_shown = 0;
      int16_t k = next;
      const int16_t page = board_.user.page_length;
      for (; k <= area_.dir.file_count && lines_ >= 0; ++k) {
        const FileRecord file = store::read_file_record(area_, k);
        if (!matches(board_, file, filter, text)) continue;
        // Called once per listing, before the first match is printed and not again on later pages;
        // without a match it isn't called.
        if (!any && before_first) before_first();
        any = true;
        if (header_due) {
          header();
          header_due = false;
        }
        row(k, file);
        shown = true;
        last_shown = k;
        // Raises the user's mark to the highest serial shown; an older file leaves it as it is.
        board_.user.file_mark = std::max(board_.user.file_mark, file.serial);
        // Tested after a whole file with its details, so a page break doesn't split one. With a
        // page length of 24 it stops at 22 lines or more; a length of 0 doesn't break pages. The
        // step to k + 1 must come before the break, or the next page would repeat this file.
        if (page != 0 && lines_ > page - 3) {
          ++k;
          break;
        }
      }
      next = k;
      // No match was left from next onwards, so there is no prompt. This also ends a filtered list
      // whose last page was exactly filled by the last match.
      if (!shown) return board_.call.ending() ? ListingEnd::kQuit : ListingEnd::kDirectoryDone;
      // Noted before the prompt resets the counter; an aborted table gets no bottom border.
      const bool aborted = lines_ < 0;
      if (!aborted && look_.header == Layout::kBoxed) {
        line(border(box::kBL, box::kBottom, box::kBR));
      }
      // The second test serves filters: if the last match is record 30 of 40 and the page isn't
      // full, k runs on to 41 and the end is known.
      const bool at_end = last_shown >= area_.dir.file_count || next > area_.dir.file_count;
      switch (page_prompt(at_end, next)) {
        case Step::kMore:
          if (next > area_.dir.file_count) return ListingEnd::kDirectoryDone;
          continue;
        case Step::kDone:
          return ListingEnd::kDirectoryDone;
        case Step::kQuit:
          return ListingEnd::kQuit;
      }
    }
  }

 private:
  void line(std::string_view text) {
    terminal::paged_line(board_, text, terminal::kMayAbort, false, lines_);
  }

  FileArea& area_;
  board::Board& board_;
  DiskCatalog& catalog_;
  // Reads area_ while the object is being built, so area_ must stay declared before it.
  Look look_ = look_for(area_.board);
  // Lines printed since the last prompt, kept by paged_line; negative after an abort.
  int16_t lines_ = 0;
};

}  // namespace

ListingEnd list_files(FileArea& area, DiskCatalog& catalog, RowFilter filter,
                      const std::string& text, int16_t from,
                      const std::function<void()>& before_first) {
  Engine engine(area, catalog);
  return engine.run(filter, text, from, before_first);
}

}  // namespace tw::xferbase
