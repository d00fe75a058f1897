// The listing commands: L, F, N, G and W.

#include "xferbase/listings.h"
#include "board/call_time.h"

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "xferbase/box_chars.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/file_section.h"
#include "xferbase/listing_engine.h"
#include "xferbase/open_area.h"
#include "xferbase/protocols.h"

namespace tw::xferbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

bool ansi(const board::Board& board) {
  return board.user.ansi != 0;
}

void erase_all(std::string& text, std::string_view what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// The directories the caller may access, walked in absolute order with their visible numbers.
template <typename Visit>
void each_accessible(FileArea& area, Visit visit) {
  int16_t visible = 0;
  for (int16_t n = 1; n <= area.board.counters.directory_count && !area.board.call.ending(); ++n) {
    const store::DirRecord dir = store::read_directory(area, n);
    if (!can_access(area.board, dir)) continue;
    ++visible;
    if (!visit(n, visible, dir)) return;
  }
}

void reopen_current(FileArea& area, int16_t absolute) {
  if (absolute != 0) open_file_list(area, absolute);
}

}  // namespace

std::string clean_wildcards(std::string_view text) {
  if (text == "*") return ".";
  std::string out(text);
  if (out.size() > 3) erase_all(out, "*.*");
  if (out == "*.*") return ".";
  erase_all(out, "*");
  return out;
}

void list_directory(FileArea& area) {
  board::Board& board = area.board;
  const int16_t count = area.dir.file_count;
  if (count <= 0) {
    terminal::boxed_title(board, "This directory is empty!", 7, 5, terminal::BoxStyle::kWhole);
    return;
  }
  if (ansi(board)) {
    terminal::boxed_title(board,
                          area.dir.name.trimmed() + "  " + box::kH + box::kH + box::kDouble +
                              box::kDouble + box::kH + box::kH + " " + store::signed_form(count) +
                              " files",
                          7, 6, terminal::BoxStyle::kWhole);
  } else {
    new_line(board);
    print_line(board, "  Files range from [1-" + std::to_string(count) + "]");
  }
  new_line(board);
  print_text(board, "Enter " + colour(4) + "match letters" + colour(0) + " or " + colour(4) + "#" +
                        colour(0) + ", " + colour(7) + "[return]" + colour(0) + ": ");
  const std::string typed = terminal::get_line(board, {.max_length = 12, .line_break = true});
  if (terminal::is_abort(typed)) return;
  const std::string answer = clean_wildcards(store::lcase(typed));
  if (answer == "q") return;
  DiskCatalog catalog(board.pc.dos());
  const std::string head = answer.substr(0, 3);
  if (!head.empty() && head.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::stoi(head);
    if (n >= 1 && n <= count) {
      (void)list_files(area, catalog, RowFilter::kAll, "", static_cast<int16_t>(n));
      return;
    }
  }
  (void)list_files(area, catalog, RowFilter::kNameContains, answer, 1);
}

void find_files(FileArea& area) {
  board::Board& board = area.board;
  new_line(board);
  print_line(board,
             "Enter  match letters  in " + colour(4) + "short description" + colour(0) + " or");
  print_line(board,
             "in the " + colour(4) + "filename" + colour(0) + " itself, or type 'Q' to abort.");
  const std::string typed = terminal::field_input(board, {.max_length = 25, .keep_case = true});
  if (terminal::is_abort(typed)) return;
  const std::string answer = store::lcase(typed);
  if (answer == "q" || answer.size() < 2) return;
  terminal::boxed_title(board, "Looking for match letters:  [" + answer + "]", 7, 1,
                        terminal::BoxStyle::kWhole);
  const int16_t start = area.current;
  DiskCatalog catalog(board.pc.dos());
  bool found = false;
  each_accessible(area, [&](int16_t n, int16_t visible, const store::DirRecord& dir) {
    if (dir.file_count <= 0) return true;
    open_file_list(area, n);
    const ListingEnd end = list_files(area, catalog, RowFilter::kNameOrDescription, answer, 1, [&] {
      found = true;
      terminal::clear_screen(board, board.user.clear_screens);
      terminal::centred_line(board,
                             " Matches found on:  " + area.dir.name.trimmed() + "  (#" +
                                 std::to_string(visible) + ") ",
                             8);
    });
    return end != ListingEnd::kQuit;
  });
  reopen_current(area, start);
  if (found) {
    terminal::boxed_title(board, "File search complete!", 1, 0, terminal::BoxStyle::kWhole);
  } else {
    terminal::boxed_title(board, "Sorry, no dice!", 7, 5, terminal::BoxStyle::kWhole);
  }
}

void newscan(FileArea& area) {
  board::Board& board = area.board;
  if (terminal::ask_yes_no(board, "All directories?", terminal::Answer::kNo)) {
    global_newscan(area);
    return;
  }
  if (area.dir.file_count <= 0) {
    terminal::boxed_title(board, "There are no files here!", 7, 3, terminal::BoxStyle::kWhole);
    return;
  }
  if (board.call.file_mark >= area.dir.newest_serial) {
    terminal::boxed_title(board, "There are no new files here!", 7, 3, terminal::BoxStyle::kWhole);
    return;
  }
  DiskCatalog catalog(board.pc.dos());
  (void)list_files(area, catalog, RowFilter::kNew, "", 1);
}

void global_newscan(FileArea& area) {
  board::Board& board = area.board;
  terminal::clear_screen(board, board.user.clear_screens);
  const int32_t mark = board.call.file_mark;
  int16_t lines = 0;
  bool any = false;
  const auto line = [&](std::string_view text) {
    terminal::paged_line(board, text, terminal::kMayAbort, false, lines);
  };
  each_accessible(area, [&](int16_t, int16_t visible, const store::DirRecord& dir) {
    if (dir.newest_serial <= mark) return true;
    if (!any) {
      any = true;
      if (ansi(board)) {
        terminal::centred_line(board, " Directories with new files: ", 8);
        new_line(board);
        for (const char* text :
             {"\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
              "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
              "\xB3 No \xB3      Directory Name       \xB3",
              "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
              "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4"}) {
          terminal::tab_to(board, 23);
          line(text);
        }
        lines = 5;
      } else {
        line(" Directories with new files:");
        line("");
        line("   No     Directory Name");
        line("   --     --------------");
      }
    }
    if (ansi(board)) {
      terminal::tab_to(board, 23);
      line(std::string(box::kV) + " " + colour(5) + store::ZeroPad(visible, 2) + colour(0) + " " +
           box::kV + " " + colour(3) + dir.name.str().substr(0, 25) + colour(0) + " " + box::kV);
    } else {
      line("   " + store::ZeroPad(visible, 2) + "     " +
           store::rtrim(dir.name.str().substr(0, 30)));
    }
    return lines >= 0;
  });
  if (!any) {
    terminal::boxed_title(board, "There are no new files! [Anywhere]", 3, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  if (ansi(board) && lines >= 0) {
    terminal::tab_to(board, 23);
    print_line(board,
               "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
               "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  }
  int16_t from = 0;
  for (;;) {
    if (board.call.ending()) return;
    new_line(board);
    if (ansi(board)) terminal::tab_to(board, 25);
    print_text(board, colour(7) + "[return]" + colour(0) + " = Start, (Q), (#): ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kNumbered);
    if (terminal::is_abort(key) || key == "Q") return;
    if (key == "\r") break;
    if (!key.empty() && key[0] >= '1' && key[0] <= '9') {
      from = static_cast<int16_t>(std::stoi(key));
      break;
    }
  }
  new_line(board);
  DiskCatalog catalog(board.pc.dos());
  each_accessible(area, [&](int16_t n, int16_t visible, const store::DirRecord& dir) {
    if (dir.newest_serial <= mark || visible < from) return true;
    open_file_list(area, n);
    terminal::clear_screen(board, board.user.clear_screens);
    print_line(board, colour(8) + " Accessing directory: " + colour(4) + "  " +
                          area.dir.name.trimmed() + "  (#" + std::to_string(visible) + ")" +
                          colour(0));
    return list_files(area, catalog, RowFilter::kNew, "", 1) != ListingEnd::kQuit;
  });
  if (board.call.ending()) return;
  terminal::boxed_title(board, "File section newscan complete!", 3, 0, terminal::BoxStyle::kWhole);
  (void)choose_again(area);
}

void whole_system_list(FileArea& area) {
  board::Board& board = area.board;
  if (!terminal::ask_yes_no(board, "Compile and download list of ALL files?",
                            terminal::Answer::kNo))
    return;
  new_line(board);
  print_text(board, "Please wait .. ");
  const std::string path = board.system_directory + "FILELIST.TXT";
  const std::string rule = ansi(board) ? std::string(79, '\xC4') : std::string(79, '-');
  const std::string title = board.config.board_name + " file listing for " +
                            store::DateStamp(board.pc.clock()).substr(0, 12);
  std::string text =
      "\r\n" + std::string(static_cast<size_t>(std::max<int>(0, 39 - int(title.size()) / 2)), ' ') +
      title + "\r\n\r\n";
  const int16_t start = area.current;
  DiskCatalog catalog(board.pc.dos());
  int32_t total = 0;
  each_accessible(area, [&](int16_t n, int16_t visible, const store::DirRecord& dir) {
    if (dir.file_count <= 0) return true;
    open_file_list(area, n);
    text += "\r\n" + rule + "\r\n" + area.dir.name.trimmed() + "  (#" + std::to_string(visible) +
            ") - " + std::to_string(area.dir.file_count) + " files.\r\n\r\n";
    for (const store::FileRecord& file : area.list.read_range(1, area.dir.file_count)) {
      const int32_t size = catalog.size_of(area.dir, file);
      text += file.file_name.str() + "  " +
              (size > 0 ? store::ZeroPad(size / 1024 + 1, 4) + "k  " : std::string("gone.  ")) +
              file.description.trimmed() + "\r\n";
      ++total;
    }
    return true;
  });
  platform::DosFileSystem& dos = board.pc.dos();
  if (total == 0) {
    dos.delete_if_present(path);
    reopen_current(area, start);
    terminal::boxed_title(board, "There are no files here!", 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  text += "\r\n" + rule + "\r\nThere are " + std::to_string(total) + " files total.\r\n";
  dos.write_file_atomically(path, text);
  reopen_current(area, start);
  print_line(board, "Done!  " + colour(5) + "[File length = " + std::to_string(text.size()) +
                        " bytes.]" + colour(0));
  const TransferOutcome sent = choose_download_protocol(board, path);
  if (sent.ran()) {
    board::WaitSeconds(board.pc, 1);
    if (!sent.completed()) {
      terminal::boxed_title(board, "The transfer was somehow aborted!", 4, 0,
                            terminal::BoxStyle::kWhole);
      board.activity.append("\r" + colour(4) + "Filelist download .. aborted" + colour(0));
    } else {
      board.activity.append("\r" + colour(5) + "Filelist downloaded!" + colour(0));
    }
  } else {
    print_line(board, colour(4) + "Transfer aborted." + colour(0));
    board.activity.append("\r" + colour(4) + "Filelist compilation .. aborted" + colour(0));
  }
  dos.delete_if_present(path);
}

}  // namespace tw::xferbase
