/*
 * Collects what a door needs to know about the caller, the call and the board into one plain
 * struct, then formats that struct as one of three text layouts. The type picks both the file name
 * and the layout, through two switches that have to agree. Readers find an item by its line
 * number, so the order and the number of lines in each layout must not change. The seconds left
 * are passed in rather than worked out while gathering, so the caller can use the same figure
 * elsewhere.
 */
#include "doors/drop_files.h"
#include "board/call_time.h"

#include <initializer_list>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/door_access.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/users/user_file.h"

namespace tw::doors {

namespace {

// The last item gets its CR LF too, so "a" and "b" give "a\r\nb\r\n". An empty item still takes up
// a line, which keeps the items after it in place.
std::string lines(std::initializer_list<std::string> items) {
  std::string out;
  for (const std::string& item : items)
    out += item + "\r\n";
  return out;
}

std::string n(int64_t value) {
  return std::to_string(value);
}

// A name split at its first blank for two lines; a name without one goes whole on the first
// and the second is a single blank.
std::pair<std::string, std::string> split_name(const std::string& name) {
  // NIGHT OWL TWO gives NIGHT and OWL TWO: only the first blank splits. The single blank for a
  // one-word name keeps the second line from being empty.
  const size_t blank = name.find(' ');
  if (blank == std::string::npos) return {name, " "};
  return {name.substr(0, blank), name.substr(blank + 1)};
}

}  // namespace

int32_t door_seconds_left(board::Board& board) {
  if (store::has_no_limits(board.user)) return kUnlimitedSeconds;
  return board::TimeLeft(board);
}

DropFileFacts gather_drop_file_facts(board::Board& b, int32_t seconds_left) {
  const store::UserRecord& u = b.user;
  DropFileFacts f;
  f.account_number = b.call.account_number;
  f.user_name = u.name.trimmed();
  f.first_name = u.first_name.trimmed();
  f.password = u.password.trimmed();
  // Taken untrimmed, unlike the names, because door_sys cuts the number by position.
  f.phone = u.phone.str();
  f.last_call = u.last_call.trimmed();
  f.security_level = u.security_level;
  f.calls = u.calls;
  f.ansi = u.ansi;
  f.expert = u.expert;
  f.page_length = u.page_length;
  f.upload_kbytes = u.upload_kbytes;
  f.uploads = u.uploads;
  f.download_kbytes = u.download_kbytes;
  f.downloads = u.downloads;
  f.remote = b.call.remote();
  f.seconds_left = seconds_left;
  f.logon_time = b.call.logon_time;
  f.seconds_on = store::SecondsSince(b.pc.clock(), b.call.logon_time);
  f.port_rate = b.call.port_rate;
  f.port_speed = b.config.port_speed;
  f.com_port = b.config.com_port;
  f.board_name = b.config.board_name;
  f.sysop_name = board::user_name(b, 1);
  f.text_directory = b.config.text_directory;
  f.data_directory = b.files[store::FileNameTable::kData];
  return f;
}

std::string chain_txt(const DropFileFacts& f) {
  // A level at or above kSysopLevel is written as 255 with a 1 on the next line; a lower level is
  // written as it is, followed by 0.
  const bool sysop = f.security_level >= store::kSysopLevel;
  // The items of fixed text hold their places so that the later ones keep their line numbers. A
  // local call has KB where a remote one has its port rate.
  return lines({
      n(f.account_number),
      store::ProperCase(f.user_name),
      store::ProperCase(f.first_name),
      "Pork",
      "18",
      "MF",
      "0",
      f.last_call,
      "80",
      "25",
      sysop ? "255" : n(f.security_level),
      sysop ? "1" : "0",
      "0",
      n(f.ansi),
      f.remote ? "1" : "0",
      n(f.seconds_left),
      f.text_directory,
      f.data_directory,
      f.data_directory + "CALLLOG.@SC",
      f.remote ? n(f.port_rate) : "KB",
      n(f.com_port),
      f.board_name,
      store::ProperCase(f.sysop_name),
      n(f.logon_time),
      n(f.seconds_on),
      n(f.upload_kbytes),
      n(f.uploads),
      n(f.download_kbytes),
      n(f.downloads),
      "8N1",
  });
}

std::string dorinfo1_def(const DropFileFacts& f) {
  const auto [sysop_first, sysop_rest] = split_name(f.sysop_name);
  // Only the caller's name is put in upper case; the sysop's is split as gathered.
  const auto [user_first, user_rest] = split_name(store::ucase(f.user_name));
  // A local call is described as COM0 at 9600. A remote one at 19200 on port 2 gives COM2, 19200
  // and 19200 BAUD,N,8,1.
  const std::string rate = f.remote ? n(f.port_rate) : "9600";
  return lines({
      f.board_name,
      sysop_first,
      sysop_rest,
      f.remote ? "COM" + n(f.com_port) : "COM0",
      rate,
      rate + " BAUD,N,8,1",
      user_first,
      user_rest,
      "Nowhere.",
      n(f.ansi),
      n(f.security_level),
      n(f.seconds_left / 60),
      "0",
  });
}

std::string door_sys(const DropFileFacts& f) {
  // Joins the first 3 and the last 8 characters, so 555-123-4567 becomes 555, two blanks,
  // 123-4567. The separator in the fourth place is dropped. The text must have at least 8
  // characters, as the subtraction is unsigned.
  const std::string phone = f.phone.substr(0, 3) + "  " + f.phone.substr(f.phone.size() - 8);
  // A local call reports the configured port speed here, not the fixed rate of dorinfo1_def.
  // Minutes are whole ones, rounded down: 119 seconds give 1. A page length of 0 is written as 25,
  // any other as one more than stored, so 23 gives 24.
  return lines({
      f.remote ? "COM" + n(f.com_port) + ":" : "COM0:",
      f.remote ? n(f.port_rate) : n(f.port_speed),
      "8",
      "1",
      "N",
      "Y",
      "Y",
      f.account_number == 1 ? "Y" : "N",
      "N",
      store::ucase(f.user_name),
      "None of your business.",
      phone,
      phone,
      f.password,
      n(f.security_level),
      n(f.calls),
      f.last_call,
      n(f.seconds_left),
      n(f.seconds_left / 60),
      f.ansi != 0 ? "GR" : "NG",
      f.page_length != 0 ? n(f.page_length + 1) : "25",
      f.expert != 0 ? "Y" : "N",
      " ",
      "7",
      "01/01/99",
      n(f.account_number),
      "0",
      "0",
      "0",
      "0",
  });
}

std::string_view drop_file_name(store::DropFileType type) {
  // There is no default label, so a compiler can warn when a new type is added without a name. The
  // same holds for drop_file_text.
  switch (type) {
    case store::DropFileType::kChainTxt:
      return "CHAIN.TXT";
    case store::DropFileType::kDorinfo:
      return "DORINFO1.DEF";
    case store::DropFileType::kDoorSys:
      return "DOOR.SYS";
    case store::DropFileType::kNone:
      break;
  }
  return "";
}

std::string drop_file_text(store::DropFileType type, const DropFileFacts& facts) {
  switch (type) {
    case store::DropFileType::kChainTxt:
      return chain_txt(facts);
    case store::DropFileType::kDorinfo:
      return dorinfo1_def(facts);
    case store::DropFileType::kDoorSys:
      return door_sys(facts);
    case store::DropFileType::kNone:
      break;
  }
  return "";
}

}  // namespace tw::doors
