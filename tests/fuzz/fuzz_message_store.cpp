// The message base's store from any bytes: SUBDATA.@SC, a title/record file and SUB.1 as the
// fuzzer gives them (split at each "\xFF\xFE"; the first byte chooses the sub count). Opening the
// table and every sub, reading every header and text, taking the texts and voting topics apart,
// and then a post and a kill must never throw, and the post must leave every text the readers
// found before it as it was (message 2 aside, which a full sub purges).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "fuzz_board.h"
#include "msgbase/author.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/slot_file.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/messages/vote_block.h"

namespace {

namespace fs = std::filesystem;
using namespace tw::msgbase;
using namespace tw::store;

const fs::path& drive() {
  static const fs::path path = tw::fuzz::make_drive("store");
  return path;
}

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<std::string_view> parts_of(std::string_view bytes) {
  std::vector<std::string_view> parts;
  for (size_t at = bytes.find("\xFF\xFE"); at != std::string_view::npos;
       at = bytes.find("\xFF\xFE")) {
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + 2);
  }
  parts.push_back(bytes);
  return parts;
}

// Every readable text of every sub, by sub record and serial.
std::map<std::pair<int, int32_t>, std::string> read_everything(tw::board::Board& board) {
  std::map<std::pair<int, int32_t>, std::string> texts;
  SubTable table(stores(board));
  for (int r = 1; r <= table.total(); ++r) {
    OpenSub sub(stores(board), table, r);
    for (int i = 1; i <= sub.count(); ++i) {
      const MessageHeader h = sub.header(i);
      const StoredText t = sub.text(h);
      if (t.state != StoredText::State::kFound) continue;
      const MessageParts parts = t.in_file ? parse_file(t.bytes) : parse_block(t.bytes);
      (void)parts;
      if (h.is_voting_topic()) {
        const VoteBlock v(t.bytes);
        for (int k = 1; k <= v.categories(); ++k)
          tw::fuzz::check(percent(v.votes(k), v.total()) <= 100 || v.votes(k) > v.total());
        (void)v.elaboration();
        (void)v.has_voted(7);
      }
      if (i != 2) texts[{r, h.serial}] = t.bytes;
    }
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> parts = parts_of(input);
  std::error_code error;
  fs::remove_all(drive() / "TWBBS", error);
  const fs::path twbbs = drive() / "TWBBS";
  write(twbbs / "DATA" / "SUBDATA.@SC", parts.size() > 0 ? parts[0] : "");
  write(twbbs / "MSGS" / "TTL.1", parts.size() > 1 ? parts[1] : "");
  write(twbbs / "MSGS" / "SUB.1", parts.size() > 2 ? parts[2] : "");
  write(twbbs / "BBSDATA.@SC",
        "0,1,0,0,100,0\r\n0,1,0,1,0\r\n10,.5,1,1,0\r\n\"\",\"\",\"\",\"\",\"*-*\",\"*-*\"\r\n");

  // One PC for the whole run (building one costs more than an input); a fresh Board each time.
  static const std::unique_ptr<tw::platform::Pc> the_pc = tw::fuzz::make_pc(drive());
  tw::platform::Pc& pc = *the_pc;
  static tw::serial::PortDriver port(pc);
  tw::board::Board board(pc, port);
  board.config.data_directory = "C:\\TWBBS\\DATA\\";
  board.config.message_directory = "C:\\TWBBS\\MSGS\\";
  board.files[tw::store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
  board.counters.sub_count = static_cast<int16_t>(data[0] % 4);
  board.counters.sub_id_counter = static_cast<int16_t>(data[0] >> 4);
  board.counters.message_serial = 1000;
  board.user.name = "FUZZ";
  board.call.account_number = 2;

  const auto before = read_everything(board);
  {
    SubTable table(stores(board));
    if (table.total() >= 1) {
      OpenSub sub(stores(board), table, 1);
      NewMessage m;
      m.title = "Fuzz";
      m.text = message_text(message_head("FUZZ  (#2)", "date"), {"new"});
      (void)sub.post(m, author_of(board));
    }
  }
  const auto after = read_everything(board);
  for (const auto& [key, text] : before) {
    const auto found = after.find(key);
    if (found != after.end()) tw::fuzz::check(found->second == text);
  }
  {
    SubTable table(stores(board));
    if (table.total() >= 1) {
      OpenSub sub(stores(board), table, 1);
      sub.kill(1);
      (void)sub.replace_text(1, std::string(5000, 'x'));
    }
  }
  (void)read_everything(board);
  return 0;
}
