// Uploading a file: the checks, the name rules, the descriptions, the transfer and the credit.

#include "xferbase/upload.h"
#include "board/call_time.h"

#include <algorithm>

#include "board/batch_file_set.h"
#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/open_area.h"
#include "xferbase/protocols.h"

namespace tw::xferbase {

using store::FileRecord;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// Bytes. Below this a caller who is not free of limits cannot start an upload, and the same amount
// is held back from the size limit given to the transfer.
constexpr int32_t kLowSpace = 10240;
// Seconds, that is four hours: the ceiling on the bonus time of a call. It fits an int16_t, so an
// allowance capped here can be stored without overflow.
constexpr int32_t kMostExtraTime = 14400;

// Capital letters fail, so a name has to be in lower case before it is tested. Blanks, colons and
// slashes fail too, which keeps a drive or a path out of a name that is later joined to a
// directory's location. The dot is not in the set because check_upload_name handles it separately.
bool allowed_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_^$~!#%&-{}()@'").find(c) != std::string_view::npos;
}

void refuse(board::Board& board, std::string_view message) {
  new_line(board);
  print_line(board, colour(4) + std::string(message) + colour(0));
}

// Is a file whose name contains the base (the name up to its dot) already in any directory the
// caller may access, or in the forwarding directory?
bool duplicate_anywhere(FileArea& area, const std::string& name, int16_t forward) {
  // The dot stays in the base but the extension goes: "game.zip" is searched as "game.", so a
  // listed "game.arc" counts as a duplicate. The name must hold a dot, since without one npos + 1
  // wraps to 0 and the base is empty.
  const std::string base = name.substr(0, name.find('.') + 1);
  const int16_t current = area.current;
  bool found = false;
  for (int16_t n = 1; n <= area.board.counters.directory_count && !found; ++n) {
    const store::DirRecord dir = store::read_directory(area, n);
    // A match in a directory closed to the caller is not reported. The forwarding directory is
    // searched regardless, because the upload may land there; a forward of 0 matches no directory,
    // as numbering starts at 1.
    if (!can_access(area.board, dir) && n != forward) continue;
    open_file_list(area, n);
    std::string pattern = base;
    found = store::find_file(area, pattern, 1, true, false) != 0;
  }
  // The loop opened other lists in the same area, so the caller's own list is opened again whether
  // or not a match was found. The rest of the upload works on that directory.
  open_file_list(area, current);
  return found;
}

// The time credit for K kilobytes; raises the call's allowance and returns the seconds granted.
int32_t grant_time(board::Board& board, int32_t kbytes) {
  int16_t& allowance = board.call.bonus_seconds;
  // At the ceiling nothing more is granted, and the caller is told of a grant of zero.
  if (allowance >= kMostExtraTime) return 0;
  // A local call has no line speed: a byte a second.
  const int64_t per_second =
      board.call.remote() ? std::max<int32_t>(*board.call.remote_speed / 10, 1) : 1;
  // A tenth of the line speed is taken as bytes per second, and never less than 1, so the division
  // cannot be by zero. Example: 100 kilobytes at 2400 is 102400 / 240 = 426 seconds, and a credit
  // factor of 1.5 makes that 639.
  const int64_t seconds = (int64_t{kbytes} * 1024) / per_second;
  double granted = double(seconds) * board.counters.upload_time_credit_factor;
  if (granted > 32767) granted = kMostExtraTime;
  // A negative factor grants nothing rather than taking time away.
  if (granted < 0) granted = 0;
  // Only what still fits under the ceiling is granted and returned. With 14000 seconds already
  // held, a grant of 639 would reach 14639, so the caller gains 400 and the allowance stops at
  // 14400.
  if (allowance + granted > kMostExtraTime) {
    const int32_t gained = kMostExtraTime - allowance;
    allowance = kMostExtraTime;
    return gained;
  }
  const auto gained = static_cast<int32_t>(granted);
  allowance = static_cast<int16_t>(allowance + gained);
  return gained;
}

// Books an upload once it is on the file list: the user's counters, file points when the rate is
// above zero, bonus time, the activity log and the closing message. The rate is the number of
// kilobytes that earn one point.
void credit_upload(FileArea& area, const std::string& name, int32_t size, int16_t rate,
                   bool forwarded) {
  board::Board& board = area.board;
  store::UserRecord& user = board.user;
  const int32_t kbytes = std::min<int32_t>(size / 1024, 32767);
  store::count_up(user.upload_kbytes, kbytes);
  store::count_up(user.uploads);
  int32_t points = 0;
  if (rate > 0) {
    // The added 1 gives even a file under one kilobyte a point, and the cap of 99 keeps the figure
    // to the two digits shown below. Example: 100 kilobytes at a rate of 30 give 3 + 1 = 4 points.
    points = std::min<int32_t>(kbytes / rate + 1, 99);
    user.file_points += points;
  }
  // grant_time raises the allowance as it computes, so it is called once and its text is kept for
  // both the log entry and the message.
  const std::string granted =
      store::FormatDuration(grant_time(board, kbytes), store::DurationForm::kClock);
  board.activity.append("\r" + colour(5) + "U/l: " + name + "  [Xtra time granted: " + granted +
                        "]" + colour(0));
  board::WaitSeconds(board.pc, 1);
  new_line(board);
  const std::string received = forwarded
                                   ? "File received & FORWARDED!  [Time granted : " + granted + "]"
                                   : "Your file was received! [Time compensation: " + granted + "]";
  // The three calls draw one box between them, top, middle and bottom, so they have to stay
  // together and in this order.
  if (rate > 0) {
    terminal::boxed_title(board, received, 1, 0, terminal::BoxStyle::kTopAndMiddle);
    terminal::boxed_title(
        board,
        "   You've been given " + store::ZeroPad(points, 2) + " file points for that file.   ", 1,
        0, terminal::BoxStyle::kMiddle);
    terminal::boxed_title(board,
                          "     You now have  " + store::ZeroPad(user.file_points, 5) +
                              "  file points remaining!     ",
                          1, 0, terminal::BoxStyle::kMiddleAndBottom);
  } else {
    terminal::boxed_title(board, received, 1, 0, terminal::BoxStyle::kWhole);
  }
}

}  // namespace

// Takes the name in lower case and returns it unchanged, or empty when it is refused. A name that
// comes back has one to eight characters, a single dot and a three-character extension.
std::string check_upload_name(board::Board& board, std::string name) {
  if (name.find('.') == std::string::npos) {
    refuse(board, "You must have some  .xxx  extension at the end of your file.");
    return {};
  }
  // Both fragments are made of characters that allowed_character accepts, so they need a test of
  // their own. The board's own data files, such as DIRDATA.@SC, carry the first, and the second is
  // a DOS device. They are refused anywhere in the name, and the attempt is logged.
  if (name.find("@sc") != std::string::npos || name.find("clock$") != std::string::npos) {
    refuse(board, "Sorry charlie..");
    board.activity.append("\r" + colour(5) + "Attempted file upload: " + name + colour(0));
    return {};
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '.') {
      if (name.find('.', i + 1) != std::string::npos) return {};
      // For "game.zip" the dot is at i = 4 and 8 - 4 - 1 = 3 characters follow, so it passes;
      // "game.c" leaves 1 and is refused, as are an empty base and one longer than eight.
      if (i == 0 || name.size() - i - 1 != 3 || i > 8) {
        refuse(board, "File extensions must be in the form of .xxx");
        return {};
      }
      continue;
    }
    if (!allowed_character(c)) {
      new_line(board);
      print_line(board, colour(4) + "Illegal character in filename: [" + std::string(1, c) + "]" +
                            colour(0));
      board.activity.append("\r" + colour(5) + "Attempted illegal file u/l: " + name + colour(0));
      return {};
    }
  }
  // DOS takes these names for devices whatever extension follows, so "com1.zip" would not name a
  // disk file. The dot is part of the prefix being compared, which lets "com10.zip" through here
  // and "console.zip" through the next list.
  for (const char* device : {"com1.", "com2.", "com3.", "com4.", "lpt1.", "lpt2.", "lpt3."}) {
    if (name.rfind(device, 0) == 0) {
      refuse(board, "Unacceptable keyword in front of filename: " + std::string(device));
      return {};
    }
  }
  for (const char* device : {"con.", "prn.", "aux.", "nul."}) {
    if (name.rfind(device, 0) == 0) {
      refuse(board, "Unacceptable keyword in front of filename: " + std::string(device));
      return {};
    }
  }
  return name;
}

std::string ask_new_file_name(FileArea& area) {
  board::Board& board = area.board;
  while (!board.call.ending()) {
    new_line(board);
    print_line(board, "Enter the filename in the form of FILENAME.EXT, (Q)uit");
    // Twelve characters hold the longest accepted name: eight, the dot and three.
    const std::string typed = terminal::field_input(board, {.max_length = 12});
    if (terminal::is_abort(typed)) return {};
    std::string name = store::lcase(typed);
    if (name.empty() || name == "q") return {};
    name = check_upload_name(board, name);
    if (name.empty()) continue;
    std::string pattern = name;
    // This looks only at the list of the current directory, and a hit asks for another name. The
    // wider search through the other directories is made by upload once a name has been settled.
    if (store::find_file(area, pattern, 1, false) != 0) {
      new_line(board);
      print_line(board, "That file is already on the download-list.");
      continue;
    }
    return name;
  }
  return {};
}

// The description is cleared first and set only at the end, so leaving early or quitting leaves it
// empty, which upload takes as a reason to stop.
void enter_description(FileArea& area, FileRecord& file, bool offer_sysop_only) {
  board::Board& board = area.board;
  file.description = "";
  std::string answer;
  while (!board.call.ending()) {
    new_line(board);
    print_line(board, "Enter a short description of the file.  Q/Quit");
    answer = terminal::field_input(board, {.max_length = 47, .keep_case = true});
    if (terminal::is_abort(answer)) return;
    if (answer.size() > 2 && offer_sysop_only && area.current != store::kSysopDirectory) {
      for (bool asked = false; !asked && !board.call.ending();) {
        new_line(board);
        print_text(board, colour(2) + "Upload file?  (S)=Sysop only.  " + colour(7) + "[Y/n/s]" +
                              colour(0) + ": ");
        const std::string key = terminal::get_key(board, terminal::KeyMode::kHot);
        asked = true;
        // The texts printed for Y, N and S lack their first letter because the key itself supplies
        // it; Return has none, so the whole word is printed.
        if (key == "\r") {
          print_line(board, "Yes");
        } else if (key == "Y") {
          print_line(board, "es");
        } else if (key == "N") {
          print_line(board, "o");
          // An emptied answer neither meets the minimum length nor equals Q, so the outer loop
          // asks for the description again. N therefore does not abandon the upload.
          answer.clear();
        } else if (key == "S") {
          print_line(board, "ysop only");
          // The marker travels inside the description text; upload looks for it there to decide
          // whether the sysop directory must be checked as well.
          answer += store::kSysopOnlyMarker;
        } else if (!terminal::is_abort(key)) {
          asked = false;
        }
      }
    }
    // One or two characters other than Q are too short, and the question is repeated.
    if (answer.size() >= 3 || answer == "Q" || answer == "q") break;
  }
  if (answer.size() >= 3) file.description = answer;
}

void enter_long_description(board::Board& board, FileRecord& file) {
  std::string text;
  while (text.empty() && !board.call.ending()) {
    new_line(board);
    print_line(board, "You may type up to 4 lines, 48 columns per line.  Press " + colour(7) +
                          "[return]" + colour(0));
    print_line(board, "at the beginning of a new line to terminate.");
    new_line(board);
    int entered = 0;
    // n moves on only after a line has been accepted, so an aborted entry asks for the same number
    // again.
    for (int n = 1; n <= 4 && !board.call.ending();) {
      print_text(board, colour(5) + "[" + std::to_string(n) + "] " + colour(0));
      // The first three lines wrap words; the fourth is plain, having no further line to carry a
      // word to.
      const std::string line = terminal::get_line(
          board, {.max_length = 48,
                  .keep_case = true,
                  .line_break = true,
                  .echo = n < 4 ? terminal::Echo::kWordWrap : terminal::Echo::kPlain});
      if (terminal::is_abort(line)) continue;  // the same line again
      if (line.empty()) break;
      text += line + "\r";
      ++entered;
      ++n;
    }
    if (entered == 0) {
      text = "*-*";
    } else if (!terminal::ask_yes_no(board, "Is this correct?", terminal::Answer::kYes)) {
      text.clear();
    }
  }
  file.long_description = text.empty() ? std::string("*-*") : text;
}

// Refusals that need no typing come first, then the name, the disk and duplicate checks, the
// descriptions and the transfer. The list entry and the credit come last, so an upload that stops
// on the way leaves neither behind.
void upload(FileArea& area) {
  board::Board& board = area.board;
  platform::DosFileSystem& dos = board.pc.dos();
  const store::UserRecord& user = board.user;
  if (area.dir.file_count >= area.dir.max_files) {
    terminal::boxed_title(board, "Sorry, this directory is full.", 7, 3,
                          terminal::BoxStyle::kWhole);
    return;
  }
  if (user.security_level < area.dir.upload_level) {
    terminal::boxed_title(board, "You can not upload a file to this directory.", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  const std::string location = area.dir.location.trimmed();
  // Stays at -1 when the location has no drive letter. The low-space test sits inside the branch
  // below, so unknown space does not refuse the upload.
  int32_t free = -1;
  if (location.size() > 1 && location[1] == ':') {
    free = dos.free_space(location.substr(0, 1));
    new_line(board);
    print_line(board, colour(5) + "Free space:  " + colour(7) + store::signed_form(free) + " " +
                          colour(5) + " bytes." + colour(0));
    if (free < kLowSpace) {
      if (!store::has_no_limits(user)) {
        terminal::boxed_title(board, "There is not enough disk space for uploads!", 7, 6,
                              terminal::BoxStyle::kWhole);
        return;
      }
      new_line(board);
      terminal::centred_line(board,
                             " Be advised, there is less than  10K  of free space available! ", 9);
    }
  }
  const std::string name = ask_new_file_name(area);
  if (name.empty()) return;

  const int16_t forward = store::forwarding_directory(area);
  DiskCatalog catalog(dos);
  int32_t size = 0;
  // The forwarding directory is looked at first, then the current one. A size of 0 stands for "not
  // there", so an empty file on disk counts as absent.
  if (forward != 0)
    size = catalog.size_of(store::read_directory(area, forward).location.trimmed(), name);
  if (size == 0) size = catalog.size_of(location, name);
  // Decides the route from here on: a file already on disk but not on the current list can only be
  // listed, by a sysop and without a transfer; anything else has to arrive over the line.
  const bool existing = size != 0;

  if (!existing) {
    new_line(board);
    print_text(board, "Searching for duplicates .. ");
    if (duplicate_anywhere(area, name, forward)) {
      print_line(board, "Found!");
      terminal::boxed_title(board, "That program or file already exists.", 4, 0,
                            terminal::BoxStyle::kWhole);
      board.activity.append("\r" + colour(4) + "TRIED TO U/L file that exists-->" + name +
                            colour(0));
      return;
    }
    print_line(board, colour(1) + "None found!" + colour(0));
  }

  FileRecord& file = area.file;
  // This is the area's own record, the one append_file later adds to the list, so it is cleared to
  // keep values of an earlier file out of the new entry.
  file = FileRecord{};
  if (existing) {
    new_line(board);
    if (!store::is_sysop(user)) {
      print_line(board, "Sorry, that program already exists.");
      return;
    }
    print_line(board, colour(1) + "File exists!           " + colour(5) + "File length: " +
                          colour(7) + "[" + std::to_string(size) + "]" + colour(5) + " bytes");
    if (!terminal::ask_yes_no(board, "Add this file to download list?", terminal::Answer::kYes))
      return;
    enter_description(area, file, false);
  } else {
    // The local check comes only in this branch, so a sysop at the board itself can still list a
    // file that is already on disk.
    if (!board.call.remote()) {
      print_line(board, "File does not exist .. (You are in local mode) .. Aborted ..");
      return;
    }
    enter_description(area, file, true);
    // A sysop-only upload goes elsewhere than the directories checked so far, so the sysop
    // directory needs a disk lookup of its own, possible only once the description is known.
    if (file.description.str().find(store::kSysopOnlyMarker) != std::string::npos &&
        catalog.size_of(store::read_directory(area, store::kSysopDirectory).location.trimmed(),
                        name) != 0) {
      terminal::boxed_title(board, "That file is already in the sysop directory.", 7, 1,
                            terminal::BoxStyle::kWhole);
      return;
    }
  }
  if (store::rtrim(file.description.str()).size() <= 2 || board.call.ending()) return;
  file.long_description = "";
  if (terminal::ask_yes_no(board, "Write more detailed description?", terminal::Answer::kNo)) {
    enter_long_description(board, file);
  } else {
    file.long_description = "*-*";
  }

  bool forwarded = false;
  int16_t rate = area.dir.kb_per_credit;
  if (existing) {
    new_line(board);
    print_text(board, "Please wait, adding file .. ");
  } else {
    // The target depends on the file's record, so it can be worked out only after the description
    // has been entered.
    const int16_t target = store::upload_target(area, file, true);
    const store::DirRecord target_dir =
        target == area.current ? area.dir : store::read_directory(area, target);
    // The name is joined directly, so a location has to end in its own separator.
    const std::string path = target_dir.location.trimmed() + name;
    // What lands here could be run by the board: no batch file it runs (any .BAT, or a file a
    // protocol or a door names) comes from the line unless the host settings allow it.
    if (board::batch_file_kept_from_call(board, path)) {
      terminal::boxed_title(board,
                            "That is a batch file the board runs: no remote call may upload it.", 4,
                            0, terminal::BoxStyle::kWhole);
      board.activity.append("\r" + colour(4) + "TRIED TO U/L a batch file-->" + name + colour(0));
      return;
    }
    // File points follow the directory the file really lands in, not the one the caller is
    // standing in.
    rate = target_dir.kb_per_credit;
    forwarded = target != area.current;
    // An upload may use the free space but the last 10K.
    std::optional<int64_t> limit;
    const int32_t target_free =
        target_dir.location.trimmed().size() > 1 && target_dir.location[1] == ':'
            ? dos.free_space(target_dir.location.trimmed().substr(0, 1))
            : -1;
    // With 50000 bytes free the limit is 39760; with 8000 free it is 0, not negative. Without a
    // drive letter in the target's location no limit is passed.
    if (target_free >= 0) limit = std::max<int64_t>(0, int64_t{target_free} - kLowSpace);
    const TransferOutcome received = choose_upload_protocol(board, path, limit);
    // The size is read from disk, not taken from the outcome: a protocol that reports success but
    // leaves nothing gives 0 and ends in the abort below.
    size = dos.file_size(path);
    // A file counts only when the transfer says it went through: what a failed or cut transfer
    // left at the path was never the caller's whole file.
    if (size != 0 && !received.completed()) {
      dos.delete_if_present(path);
      size = 0;
    }
  }
  if (size == 0) {
    new_line(board);
    print_line(board, colour(2) + "Transfer aborted!!" + colour(0));
    board.activity.append("\r" + colour(4) + "Upload TRANSFER ABORT! -> " + name + colour(0));
    return;
  }
  file.file_name = name;
  (void)append_file(area, true);
  // A local call gets this far only by listing a file already on disk, so there is no upload to
  // credit.
  if (!board.call.remote()) {
    print_line(board, colour(1) + "Done!" + colour(0));
    return;
  }
  // A rate of zero or less earns no points, but the upload is still counted and still brings bonus
  // time.
  credit_upload(area, name, size, std::max<int16_t>(rate, 0), forwarded);
}

}  // namespace tw::xferbase
