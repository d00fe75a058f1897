/*
 * Runs the offline-mail menu and carries out the two transfers behind it. The constructor reads
 * the caller's subs once; toggles made under C stay in that list and are handed to each later
 * download of the session. A download gathers the packet files, zips them in the work directory,
 * sends the archive through a protocol batch file and then moves the read marks. An upload goes
 * the other way: receive, unpack, parse, import. Both transfers use the same work directory and
 * empty it before they start.
 */
#include "qwk/qwk_door.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "qwk/door_programs.h"
#include "qwk/packet_builder.h"
#include "qwk/protocols.h"
#include "qwk/qwk_format.h"
#include "qwk/rep_unpack.h"
#include "qwk/reply_import.h"
#include "store/kit/colour_code.h"

namespace tw::qwk {

namespace fs = std::filesystem;
using store::colour_code;

namespace {

// Cap on the unpacked reply file, 4 MiB. unpack_reply_packet compares the listed size with it and
// passes it on for the read itself.
constexpr size_t kMostReplyFile = 4 * 1024 * 1024;
// Cap on one reply's text, counted in whole blocks with their padding: 256 KiB is 2048 blocks of
// 128 bytes, so a reply with 2049 text blocks is left out.
constexpr size_t kMostReplyText = 256 * 1024;

// For 0 to 99: 7 gives "07" and 12 gives "12", which keeps the columns of the list aligned.
std::string two_digits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

// The board, the line and the clock are held by reference and must outlive the door; the drop file
// and the settings are its own copies.
QwkDoor::QwkDoor(DoorBoard& board, CallerLine& line, const DropFile& drop, DoorSettings settings,
                 const platform::Clock& clock)
    : board_(board), line_(line), drop_(drop), settings_(std::move(settings)), clock_(clock) {
  subs_ = visible_subs(board_);
}

void QwkDoor::run() {
  line_.line();
  line_.line(colour_code(8) + " Offline Mail " + colour_code(0) + "  " + board_.config.board_name +
             " packets (" + settings_.bbs_id + ".QWK) for your offline reader");
  bool menu = true;
  while (!line_.stopped()) {
    if (menu) {
      line_.line();
      line_.line(colour_code(1) + " D" + colour_code(0) + ") Download a packet of new mail");
      line_.line(colour_code(1) + " U" + colour_code(0) + ") Upload replies (" + settings_.bbs_id +
                 ".REP)");
      line_.line(colour_code(1) + " C" + colour_code(0) + ") Choose the subs in the packet");
      line_.line(colour_code(1) + " Q" + colour_code(0) + ") Back to the board");
      menu = false;
    }
    line_.line();
    line_.write(colour_code(3) + "Offline mail: [D, U, C, Q, ?]:" + colour_code(0) + " ");
    const std::optional<char> key = line_.answer("DUCQ?", 0);
    // No answer leaves the loop, and the stop reason is looked up below it; a stop for a reason
    // other than those two prints nothing.
    if (!key) break;
    switch (*key) {
      case 'D':
        download();
        break;
      case 'U':
        upload();
        break;
      case 'C':
        choose_subs();
        break;
      case '?':
        menu = true;
        break;
      case 'Q':
        line_.line(colour_code(5) + "Back to the board .." + colour_code(0));
        return;
    }
  }
  if (line_.stop() == CallerLine::Stop::kTimeUp) {
    line_.line();
    line_.line(colour_code(4) + "Your time is up: back to the board." + colour_code(0));
  } else if (line_.stop() == CallerLine::Stop::kIdle) {
    line_.line();
    line_.line("No keys for three minutes: back to the board.");
  }
}

void QwkDoor::list_subs() {
  line_.line();
  line_.line("  No  In?  Sub-board Name");
  line_.line("  --  ---  --------------");
  for (size_t i = 0; i < subs_.size(); ++i)
    line_.line("  " + colour_code(2) + two_digits(static_cast<int>(i) + 1) + colour_code(0) + "  " +
               (subs_[i].chosen ? colour_code(4) + "Yes" : colour_code(9) + "No ") +
               colour_code(0) + "  " + colour_code(5) + subs_[i].name + colour_code(0));
}

void QwkDoor::choose_subs() {
  if (subs_.empty()) {
    line_.line(colour_code(4) + "There are no subs for you here." + colour_code(0));
    return;
  }
  list_subs();
  while (!line_.stopped()) {
    line_.line();
    line_.write(colour_code(3) + "Enter #[1-" + std::to_string(subs_.size()) +
                "] to turn it on or off, (?)=List, (Q)uit:" + colour_code(0) + " ");
    // One or two digits, or a key.
    std::string entry;
    for (;;) {
      const std::optional<char> key = line_.key();
      if (!key) return;
      if (*key >= '0' && *key <= '9' && entry.size() < 2) {
        entry += *key;
        line_.write(std::string(1, *key));
        // A second digit ends the entry without Enter: with 12 subs, 1 then 2 picks sub 12 at
        // once, while sub 1 takes 1 and Enter, or 01.
        if (entry.size() == 2) break;
        continue;
      }
      if (*key == '\r' && !entry.empty()) break;
      if (entry.empty() && (*key == 'Q' || *key == '?' || *key == '\r')) {
        entry = *key == '\r' ? "Q" : std::string(1, *key);
        break;
      }
    }
    line_.line();
    if (entry == "Q") return;
    if (entry == "?") {
      list_subs();
      continue;
    }
    // The entry is one or two digits here, so stoi can neither throw nor overflow; 0, 00 and
    // numbers past the list just bring the prompt back.
    const size_t n = static_cast<size_t>(std::stoi(entry));
    if (n < 1 || n > subs_.size()) continue;
    SubChoice& sub = subs_[n - 1];
    sub.chosen = !sub.chosen;
    line_.line(sub.name + (sub.chosen ? " is in the packet." : " is left out."));
  }
}

// Returns the DOS path with its closing backslash, so callers append a file name directly.
// Emptying first matters to upload, which takes the mere presence of the .REP file as proof of
// arrival: one left from an earlier try would count as new.
std::string QwkDoor::fresh_work_directory() {
  const std::string dos = board_.system_directory + "QWKWORK\\";
  clear_work_directory();
  std::error_code ec;
  if (const std::optional<fs::path> host = board_.dos.try_resolve(board_.system_directory)) {
    const fs::path work = *host / "QWKWORK";
    fs::create_directory(work, ec);
    // Replaces the mode bits, so the packet's mail is open to the owning account and not to group
    // or others.
    fs::permissions(work, fs::perms::owner_all, ec);
  }
  return dos;
}

void QwkDoor::clear_work_directory() {
  std::error_code ec;
  if (const std::optional<fs::path> host = board_.dos.try_resolve(board_.system_directory))
    fs::remove_all(*host / "QWKWORK", ec);
}

bool QwkDoor::local_call() {
  // COM port 0 marks a local logon; both transfers ask this before they touch the work directory.
  if (drop_.com_port != 0) return false;
  line_.line(colour_code(4) + "Packets go over a caller's line; a local logon sends none." +
             colour_code(0));
  return true;
}

void QwkDoor::download() {
  if (local_call()) return;
  line_.line();
  line_.write(colour_code(2) + "Gathering your new mail .. " + colour_code(0));
  const Packet packet = build_packet(board_, subs_, settings_.bbs_id, clock_);
  line_.line(std::to_string(packet.messages) + " messages and " + std::to_string(packet.letters) +
             " letters.");
  // Ends before the work directory is made, so an empty packet neither runs zip nor offers a
  // protocol.
  if (packet.messages + packet.letters == 0) {
    line_.line(colour_code(2) + "There are no new messages!" + colour_code(0));
    return;
  }
  const std::string work = fresh_work_directory();
  const std::optional<fs::path> host = board_.dos.try_resolve(work);
  if (!host) return;
  // With -j zip stores bare file names without the host's directories, and -X leaves out extra
  // file attributes.
  std::vector<std::string> zip = {"zip", "-q", "-j", "-X",
                                  (*host / (settings_.bbs_id + ".QWK")).string()};
  for (const PacketFile& file : packet.files) {
    // The stream is closed at the end of each pass, so every file is flushed to disk before zip
    // reads it.
    std::ofstream out(*host / file.name, std::ios::binary);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    zip.push_back((*host / file.name).string());
  }
  if (run_quietly(zip) != 0) {
    line_.line(colour_code(4) + "The packet could not be packed: zip failed." + colour_code(0));
    clear_work_directory();
    return;
  }
  const std::optional<std::string> batch =
      choose_protocol(line_, board_.config, Direction::kDownload);
  if (batch && !line_.stopped() &&
      run_protocol(line_, board_, drop_, *batch, work + settings_.bbs_id + ".QWK")) {
    // Moved only after run_protocol reports success: an aborted transfer leaves the marks alone,
    // and the same mail is gathered again next time.
    move_read_mark(board_, packet);
    line_.line(colour_code(5) + "Your packet went through: those messages are read now." +
               colour_code(0));
  } else {
    line_.line(colour_code(4) + "The transfer was somehow aborted!" + colour_code(0));
  }
  clear_work_directory();
}

void QwkDoor::upload() {
  if (local_call()) return;
  const std::string work = fresh_work_directory();
  const std::string target = work + settings_.bbs_id + ".REP";
  line_.line();
  line_.line(colour_code(5) + "Send your reply packet " + settings_.bbs_id + ".REP now." +
             colour_code(0));
  const std::optional<std::string> batch =
      choose_protocol(line_, board_.config, Direction::kUpload);
  const std::optional<fs::path> host = board_.dos.try_resolve(target);
  // The reply counts as received when the file is there (the exit status aside), as for any
  // upload.
  if (batch && !line_.stopped() && host) (void)run_protocol(line_, board_, drop_, *batch, target);
  std::error_code ec;
  if (!batch || !host || !fs::is_regular_file(*host, ec)) {
    line_.line(colour_code(4) + "No reply packet arrived." + colour_code(0));
    clear_work_directory();
    return;
  }
  const Unpacked unpacked = unpack_reply_packet(host->string(), settings_.bbs_id, kMostReplyFile);
  // The reply file is in memory by now, so the directory can go before any of the early returns
  // below.
  clear_work_directory();
  if (!unpacked.reply_file) {
    line_.line(colour_code(4) + unpacked.problem + colour_code(0));
    return;
  }
  const ReplyFile replies = parse_reply_file(*unpacked.reply_file, kMostReplyText);
  // Problems found in single replies are shown but do not stop the import; the replies read whole
  // still go on.
  for (const std::string& problem : replies.problems)
    line_.line(colour_code(4) + problem + colour_code(0));
  // A blank id in the first block is let through; only an id that is present and different stops
  // the import.
  if (!replies.bbs_id.empty() && replies.bbs_id != settings_.bbs_id) {
    line_.line(colour_code(4) + "That reply packet is for " + replies.bbs_id + ", not for " +
               settings_.bbs_id + ": nothing posted." + colour_code(0));
    return;
  }
  const ImportReport report = import_replies(board_, replies, *unpacked.reply_file, clock_);
  if (report.already_imported) {
    line_.line(colour_code(2) + "That reply packet was imported already: nothing changed." +
               colour_code(0));
    return;
  }
  for (const std::string& refused : report.refused)
    line_.line(colour_code(4) + "Refused: " + colour_code(0) + refused);
  if (report.bombs > 0)
    line_.line(colour_code(9) + " AN ANSI BOMB ATTEMPT WAS MADE! " + colour_code(0));
  // With 3 posted, 1 letter and 2 refused this reads "3 replies posted, 1 letters sent, 2
  // refused."
  line_.line(
      colour_code(5) + std::to_string(report.posted) + " replies posted, " +
      std::to_string(report.letters) + " letters sent" +
      (report.refused.empty() ? "." : ", " + std::to_string(report.refused.size()) + " refused.") +
      colour_code(0));
}

}  // namespace tw::qwk
