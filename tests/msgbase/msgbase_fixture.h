#pragma once
// A board on a simulated PC for the message base: the account fixture's directories and user
// file, the message directory, the counters in BBSDATA.@SC, and helpers that lay down subs and
// messages through the store itself.

#include <gtest/gtest.h>

#include "board/store_access.h"
#include "msgbase/author.h"
#include "store/kit/record_layout.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/sections.h"
#include "msgbase/message_base.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/messages/vote_block.h"
#include "store/system/counters_file.h"
#include "support/dialogue.h"
#include "users/account_fixture.h"

namespace tw::msgbase {

class MessageBaseTest : public testing::AccountTest {
 protected:
  static constexpr const char* kSubData = "C:\\TWBBS\\DATA\\SUBDATA.@SC";
  static constexpr const char* kMessages = "C:\\TWBBS\\MSGS\\";
  // The message base's menu prompt and the read prompt, as a caller without ANSI sees them.
  static constexpr const char* kMenu = "<Message base><?/Hlp>: ";
  static constexpr const char* kRead = "<?/Help>: ";

  MessageBaseTest() {
    board.config.message_directory = kMessages;
    board.config.batch_directory = "C:\\TWBBS\\BATCH\\";
    board.files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
    test_pc.write_file("C:\\TWBBS\\MSGS\\KEEP", "");
    test_pc.write_file("C:\\TWBBS\\BATCH\\KEEP", "");
    board.counters.message_serial = 100;
    board::save_counters(board);
  }

  // Subs 1 to n as new records, the counters to match.
  void make_subs(int n) {
    std::string bytes;
    for (int k = 1; k <= n; ++k)
      bytes += store::encode_record(store::new_sub_record(static_cast<int16_t>(k), kMessages));
    test_pc.write_file(kSubData, bytes);
    board.counters.sub_count = static_cast<int16_t>(n);
    board.counters.sub_id_counter = static_cast<int16_t>(n);
    board::save_counters(board);
  }
  [[nodiscard]] store::SubRecord sub_on_disk(int record) {
    const std::string bytes = test_pc.read_file(kSubData);
    return store::decode_record<store::SubRecord>(
        bytes.substr(static_cast<size_t>(record - 1) * 128, 128));
  }
  void put_sub(int record, const store::SubRecord& sub) {
    std::string bytes = test_pc.read_file(kSubData);
    bytes.replace(static_cast<size_t>(record - 1) * 128, 128, store::encode_record(sub));
    test_pc.write_file(kSubData, bytes);
  }
  // Sub `record` on disk, changed.
  void edit_sub(int record, const std::function<void(store::SubRecord&)>& change) {
    store::SubRecord sub = sub_on_disk(record);
    change(sub);
    put_sub(record, sub);
  }

  // Posts as the current caller (board.user, board.call.account_number) into sub `record`.
  store::Posted post(int record, std::string_view title,
                     std::vector<std::string> lines = {"Hello."}) {
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, record);
    store::NewMessage m;
    m.title = title;
    m.line_count = static_cast<int16_t>(lines.size());
    m.text = store::message_text(store::message_head(store::author_line(board.user.name.trimmed(),
                                                                        board.call.account_number),
                                                     "Aug 05, 1992 03:07 PM"),
                                 lines);
    const std::optional<store::Posted> posted = sub.post(m, author_of(board));
    EXPECT_TRUE(posted.has_value());
    return posted.value_or(store::Posted{});
  }
  [[nodiscard]] std::vector<store::MessageHeader> headers(int record) {
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, record);
    return sub.headers();
  }
  [[nodiscard]] std::vector<std::string> titles(int record) {
    std::vector<std::string> out;
    for (const store::MessageHeader& h : headers(record))
      out.push_back(h.title.trimmed());
    return out;
  }
  // Runs `body` as another account (its name and number in place of the caller's), the caller
  // on line unchanged afterwards.
  void as_account(int number, std::string_view name, const std::function<void()>& body) {
    const store::UserRecord user = board.user;
    const int16_t account = board.call.account_number;
    board.user.name = name;
    board.call.account_number = static_cast<int16_t>(number);
    body();
    board.user = user;
    board.call.account_number = account;
  }
  // A message by another account, the caller on line unchanged.
  store::Posted post_as(int number, std::string_view name, int record, std::string_view title,
                        std::vector<std::string> lines = {"Hello."}) {
    store::Posted p;
    as_account(number, name, [&] { p = post(record, title, std::move(lines)); });
    return p;
  }
  // The caller on line, as the logon leaves it.
  void log_on(int number, std::string_view name, int16_t level) {
    put_on_line(number, add_user(number, name, "SECRET", level));
    board.user.ansi = 0;
    board.user.expert = 1;
    board.user.page_length = 0;
    board.user.sub_newscan = std::string(80, '1');
  }

  // The message base entered as the main menu enters it; where the caller went next is kept.
  [[nodiscard]] testing::Dialogue enter(board::SectionVisit visit = board::SectionVisit::kNormal) {
    return testing::Dialogue(
        test_pc, [this, visit](platform::Pc&) { next_section = message_base(board, visit); });
  }

  board::NextSection next_section = board::NextSection::kMainMenu;
};

}  // namespace tw::msgbase
