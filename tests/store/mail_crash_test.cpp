// A writer of the mail store killed with SIGKILL before each of its file changes in turn:
// sending a letter, reading mail (rewriting the mailbox and freeing slots), deleting an account
// and deleting all mail. After every kill the files must already list no letter on a free slot;
// after the next start-up's check of the mail file no slot may stay pending or leak, every
// listed letter must read as it was written, and only the item being written may be missing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/store_access.h"
#include "mail_store_fixture.h"
#include "store/mail/mail_file.h"
#include "support/crash_points.h"

namespace tw::store {
namespace {

using Mailboxes = std::map<int, std::vector<int32_t>>;

std::string text_of(int32_t slot) {
  return "Letter in slot " + std::to_string(slot) + "\r";
}

class MailCrashTest : public MailStoreTest {
 protected:
  // Accounts 1 to count with the given mailboxes, every listed letter stored in its slot.
  void lay_down(int count, const Mailboxes& boxes) {
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k)
      names.push_back(k == 1 ? "SYSOP" : "CALLER " + std::to_string(k));
    make_users(names);
    board.open.mail.close();
    pc.write_file(kMail, "");
    create_mail_file(board);
    SlotFile slots = mail_slots(board);
    for (const auto& [account, letters] : boxes) {
      std::string list;
      for (const int32_t slot : letters) {
        ASSERT_TRUE(slots.write_block(slot, text_of(slot)));
        slots.mark(slot, true);
        list += letter_entry(slot);
      }
      set_mailbox(account, list);
    }
    users_bytes_ = pc.read_file(kUsers);
    mail_bytes_ = pc.read_file(kMail);
  }
  void restore() {
    board.open.close_all();
    pc.write_file(kUsers, users_bytes_);
    pc.write_file(kMail, mail_bytes_);
    reopen();
    board.call.account_number = 0;
    board.user = UserRecord();
  }

  [[nodiscard]] Mailboxes mailboxes() {
    Mailboxes boxes;
    for (int k = 1; k <= board.counters.user_count; ++k) {
      const UserRecord record = read_user(board, k);
      if (record.name.trimmed() == "*-*") continue;
      const LetterList letters(record.mail_waiting.view());
      for (size_t i = 0; i < letters.size(); ++i)
        boxes[k].push_back(letters.slot(i));
    }
    return boxes;
  }

  // What every kill must leave, before and after the start-up; returns the mailboxes found.
  Mailboxes check_files(const std::string& where) {
    board.open.close_all();
    reopen();
    board.call.account_number = 0;
    board.user = UserRecord();
    // Right after the kill: no listed letter on a free slot.
    std::set<int32_t> listed;
    if (pc.file_exists(kMail) && pc.read_file(kMail).size() >= static_cast<size_t>(kSlotCount)) {
      const SlotMap map = mail_slots(board).read_map();
      for (const auto& [account, slots] : mailboxes())
        for (const int32_t slot : slots)
          EXPECT_FALSE(map.is_free(slot)) << where << ": account " << account << " slot " << slot;
    }
    // After the start-up's look: nothing pending, nothing leaked, every letter intact.
    check_mail_file(board);
    const SlotMap map = mail_slots(board).read_map();
    const Mailboxes boxes = mailboxes();
    for (const auto& [account, slots] : boxes) {
      for (const int32_t slot : slots) {
        EXPECT_TRUE(listed.insert(slot).second) << where << ": slot " << slot << " listed twice";
        EXPECT_TRUE(map.is_used(slot)) << where << ": slot " << slot;
        const std::optional<std::string> block = read_letter_block(board, slot);
        EXPECT_TRUE(block && block->starts_with(text_of(slot))) << where << ": slot " << slot;
      }
    }
    for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
      if (!map.is_free(slot)) {
        EXPECT_TRUE(listed.count(slot)) << where << ": slot " << slot << " leaked";
      }
    }
    return boxes;
  }

  // Kills the writer before each of its file changes in turn, checks the files each time (and
  // once more after a run not killed), and hands the mailboxes found to `judge`.
  void kill_everywhere(const std::function<void()>& writer,
                       const std::function<void(const Mailboxes&, const std::string&)>& judge) {
    for (int n = 1;; ++n) {
      restore();
      const bool killed = testing::run_killed_at_change(n, writer);
      const std::string where = killed ? "killed before change " + std::to_string(n) : "not killed";
      judge(check_files(where), where);
      if (!killed) break;
    }
  }

  std::string users_bytes_;
  std::string mail_bytes_;
};

const Mailboxes kBoxes = {{2, {1, 2, 3}}, {3, {4, 5}}, {4, {6}}};

// Everything but the accounts in `except` as kBoxes has it.
void expect_others_untouched(const Mailboxes& boxes, std::set<int> except,
                             const std::string& where) {
  for (const auto& [account, slots] : kBoxes) {
    if (except.count(account)) continue;
    ASSERT_TRUE(boxes.count(account)) << where << ": account " << account;
    EXPECT_EQ(boxes.at(account), slots) << where << ": account " << account;
  }
}

TEST_F(MailCrashTest, SendingALetter) {
  lay_down(6, kBoxes);
  const auto writer = [this] {
    board.call.account_number = 2;
    board.user = read_user(board, 2);
    const int32_t slot = free_mail_slot(board);
    if (deliver_letter(board, 3, slot, text_of(slot)) != Delivery::kDelivered) throw 1;
  };
  kill_everywhere(writer, [](const Mailboxes& boxes, const std::string& where) {
    const std::vector<int32_t> before{4, 5};
    const std::vector<int32_t> after{4, 5, 7};
    EXPECT_TRUE(boxes.at(3) == before || boxes.at(3) == after) << where;
    expect_others_untouched(boxes, {3}, where);
  });
}

TEST_F(MailCrashTest, ReadingMailDeletesLettersAfterTheMailboxNoLongerListsThem) {
  lay_down(6, kBoxes);
  const auto writer = [this] {
    board.call.account_number = 2;
    board.user = read_user(board, 2);
    board.user.mail_waiting = letter_entry(2);
    rewrite_mailbox(board, 2, board.user, {1, 3});
  };
  kill_everywhere(writer, [](const Mailboxes& boxes, const std::string& where) {
    const std::vector<int32_t> before{1, 2, 3};
    const std::vector<int32_t> after{2};
    EXPECT_TRUE(boxes.at(2) == before || boxes.at(2) == after) << where;
    expect_others_untouched(boxes, {2}, where);
  });
}

TEST_F(MailCrashTest, DeletingAnAccount) {
  lay_down(6, kBoxes);
  const auto writer = [this] {
    UserRecord record = read_user(board, 3);
    remove_mailbox(board, 3, record);
  };
  kill_everywhere(writer, [this](const Mailboxes& boxes, const std::string& where) {
    const bool deleted = read_user(board, 3).name.trimmed() == "*-*";
    EXPECT_EQ(boxes.count(3), deleted ? 0u : 1u) << where;
    if (!deleted) {
      EXPECT_EQ(boxes.at(3), (std::vector<int32_t>{4, 5})) << where;
    }
    expect_others_untouched(boxes, {3}, where);
  });
}

TEST_F(MailCrashTest, DeletingAllMailOverManyAccounts) {
  // Enough accounts for the pass over the user file to take several writes.
  Mailboxes boxes;
  int32_t slot = 1;
  for (int account = 2; account <= 700; account += 50)
    boxes[account] = {slot++, slot++};
  lay_down(700, boxes);
  const auto writer = [this] { delete_all_mail(board); };
  kill_everywhere(writer, [&boxes](const Mailboxes& found, const std::string& where) {
    // Each account has its letters as they were, or none; once one account is emptied, every
    // account before it is too.
    bool emptied_later = false;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
      const auto at = found.find(it->first);
      if (at == found.end()) {
        emptied_later = true;
        continue;
      }
      EXPECT_EQ(at->second, it->second) << where << ": account " << it->first;
      EXPECT_FALSE(emptied_later) << where << ": account " << it->first << " kept its mail";
    }
  });
}

}  // namespace
}  // namespace tw::store
