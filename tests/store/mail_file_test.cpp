// The mail store: mailbox entries, storing letters, emptying mailboxes, deleting all mail and
// settling the slot map by the mailboxes.
#include "store/mail/mail_file.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include <string>

#include "mail_store_fixture.h"

namespace tw::store {
namespace {

std::string entries(std::initializer_list<int32_t> slots) {
  std::string text;
  for (const int32_t slot : slots)
    text += letter_entry(slot);
  return text;
}

// Slot 0 is the answer for an entry that names no slot: a number outside 1 to 3780, or anything
// but five digits.
TEST(LetterListTest, EntriesAreFiveDigitsNamingASlot) {
  const struct {
    const char* entry;
    int32_t slot;
  } cases[] = {{"00001", 1}, {"03780", 3780}, {"03781", 0}, {"00000", 0},
               {"0001 ", 0}, {" 0001", 0},    {"ab123", 0}, {"1234", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(entry_slot(c.entry), c.slot) << c.entry;
  EXPECT_EQ(letter_entry(7), "00007");

  // A damaged entry still counts as a letter; a piece shorter than an entry does not.
  const LetterList list("0000100002   0003" + std::string(20, ' '));
  // Without its trailing blanks the text has 17 characters: three entries of five, the last being
  // three blanks and "00", and a remainder "03" that is dropped.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.slot(0), 1);
  EXPECT_EQ(list.slot(1), 2);
  EXPECT_EQ(list.slot(2), 0);
  EXPECT_EQ(list.text(), "0000100002   00");
  EXPECT_TRUE(LetterList(std::string(512, ' ')).empty());
}

// Accounts are numbered from 1 in the order of the names: Mary is 2, John 3 and Ann 4, so 5 is the
// first number without an account. The base class has already laid down the empty mail file.
class MailFileTest : public MailStoreTest {
 protected:
  MailFileTest() { make_users({"SYSOP", "MARY JONES", "JOHN SMITH", "ANN LEE"}); }
};

TEST_F(MailFileTest, TheFirstLetterTakesSlotOneAndTheMailboxListsIt) {
  EXPECT_EQ(pc.read_file(kMail), std::string(kSlotCount, '0'));
  ASSERT_EQ(free_mail_slot(board), 1);
  ASSERT_EQ(deliver_letter(board, 3, 1, "first letter"), Delivery::kDelivered);
  const std::string bytes = pc.read_file(kMail);
  // The map fills the first block and slot 1 the second, so a letter of 12 characters makes the
  // file two blocks long.
  ASSERT_EQ(bytes.size(), 2 * kTextBlockSize);
  EXPECT_EQ(bytes.substr(3780, 12), "first letter");
  EXPECT_EQ(mark(1), kSlotUsed);
  EXPECT_EQ(mailbox(3), "00001");

  ASSERT_EQ(free_mail_slot(board), 2);
  ASSERT_EQ(deliver_letter(board, 3, 2, "second"), Delivery::kDelivered);
  EXPECT_EQ(mailbox(3), "0000100002");
  EXPECT_EQ(*read_letter_block(board, 2), "second" + std::string(kTextBlockSize - 6, ' '));
}

TEST_F(MailFileTest, ALetterThatCanNotBeStoredWritesNothing) {
  std::string forty;
  for (int32_t slot = 101; slot <= 140; ++slot)
    forty += letter_entry(slot);
  set_mailbox(2, forty + letter_entry(141));  // 41 letters: 205 characters
  set_mailbox(3, forty);
  set_marks({9}, kSlotUsed);
  // Both files are compared as a whole, so a refused letter may leave neither a map mark, nor
  // text, nor a mailbox entry behind. Each call below has one thing wrong with it; the last of
  // them is too long by a single character.
  const auto files = [this] { return pc.read_file(kMail) + pc.read_file(kUsers); };
  const std::string before = files();

  EXPECT_EQ(deliver_letter(board, 2, 1, "x"), Delivery::kMailboxFull);
  EXPECT_EQ(deliver_letter(board, 0, 1, "x"), Delivery::kNoSuchAccount);
  EXPECT_EQ(deliver_letter(board, 5, 1, "x"), Delivery::kNoSuchAccount);
  EXPECT_EQ(deliver_letter(board, 3, 9, "x"), Delivery::kSlotTaken);
  EXPECT_EQ(deliver_letter(board, 3, 1, std::string(kTextBlockSize + 1, 'x')), Delivery::kTooLong);
  EXPECT_EQ(files(), before);

  EXPECT_EQ(deliver_letter(board, 3, 1, "x"), Delivery::kDelivered) << "40 letters take one more";
  EXPECT_EQ(mailbox(3), forty + "00001");
}

TEST_F(MailFileTest, ALetterToTheCallersOwnAccountReachesTheRecordInMemory) {
  board.call.account_number = 2;
  board.user = read_user(board, 2);
  // The user file still has an empty mailbox for Mary at this point. Delivery has to add to the
  // list in memory and write that out; starting from the file's record would lose letter 5 and
  // give "00001" alone.
  board.user.mail_waiting = "00005";  // the record in memory is the caller's mailbox
  board.user.calls = 9;               // and holds what the call changed
  set_marks({5}, kSlotUsed);
  ASSERT_EQ(deliver_letter(board, 2, 1, "to myself"), Delivery::kDelivered);
  EXPECT_EQ(board.user.mail_waiting.trimmed(), "0000500001");
  EXPECT_EQ(mailbox(2), "0000500001");
  EXPECT_EQ(board.user.calls, 9);
}

TEST_F(MailFileTest, EmptyingAMailboxFreesItsLettersAndNoOthers) {
  set_marks({1, 2, 3, 4}, kSlotUsed);
  set_mailbox(2, entries({1, 2}) + "xx9x7");
  set_mailbox(3, entries({3}));
  UserRecord mary = read_user(board, 2);
  UserRecord kept = mary;
  // The caller passes both halves of the change: the record with the list to keep, and the slots
  // to free. Slot 1 is therefore freed while 2 stays listed and used.
  kept.mail_waiting = entries({2});
  rewrite_mailbox(board, 2, kept, {1});
  EXPECT_EQ(mailbox(2), "00002");
  EXPECT_EQ(std::string({mark(1), mark(2), mark(3), mark(4)}), "0111");

  remove_mailbox(board, 2, mary);  // the damaged entry frees nothing
  EXPECT_EQ(read_user(board, 2).name.trimmed(), "*-*");
  EXPECT_EQ(mailbox(2), "");
  // Slot 4 stays used although no mailbox lists it: deleting an account frees only that account's
  // letters and does not look for leaks.
  EXPECT_EQ(std::string({mark(1), mark(2), mark(3), mark(4)}), "0011");

  UserRecord john = read_user(board, 3);
  // Unlike remove_mailbox, this empties the mailbox and leaves the account its name.
  clear_mailbox(board, 3, john);
  EXPECT_EQ(read_user(board, 3).name.trimmed(), "JOHN SMITH");
  EXPECT_EQ(mailbox(3), "");
  EXPECT_EQ(mark(3), kSlotFree);
}

TEST_F(MailFileTest, DeletingAllMailEmptiesEveryMailboxAndNoticeAndTheRecordInMemory) {
  ASSERT_EQ(deliver_letter(board, 2, 1, "one"), Delivery::kDelivered);
  ASSERT_EQ(deliver_letter(board, 4, 2, "two"), Delivery::kDelivered);
  // Ann's record is read after the delivery so that it lists slot 2; writing back an older copy
  // would wipe that entry before the deletion is tested.
  UserRecord ann = read_user(board, 4);
  ann.notices = "0002read and deleted your mail Aug 05\r";
  ann.calls = 17;
  write_user(board, 4, ann);
  board.call.account_number = 4;
  board.user = ann;

  delete_all_mail(board);
  // The file is back to the bare map: the text blocks are cut off, not just marked free.
  EXPECT_EQ(pc.read_file(kMail), std::string(kSlotCount, '0'));
  for (int account = 1; account <= 4; ++account) {
    const UserRecord record = read_user(board, account);
    EXPECT_TRUE(record.mail_waiting.blank()) << account;
    EXPECT_TRUE(record.notices.blank()) << account;
  }
  EXPECT_EQ(read_user(board, 4).calls, 17);
  EXPECT_TRUE(board.user.mail_waiting.blank()) << "the end of the call would write them back";
  EXPECT_TRUE(board.user.notices.blank());
}

TEST_F(MailFileTest, RepairSettlesMarksByTheMailboxes) {
  // Mary lists 1, 2 and 8; the deleted account 3 still lists 3 (deleted accounts have no mail);
  // the caller, account 4, lists 4 in the record in memory only.
  set_mailbox(2, entries({1, 2, 8}));
  UserRecord deleted = read_user(board, 3);
  deleted.name = "*-*";
  deleted.mail_waiting = entries({3});
  write_user(board, 3, deleted);
  board.call.account_number = 4;
  board.user = read_user(board, 4);
  board.user.mail_waiting = entries({4});
  const std::string marks = "2112212x0";  // slots 1 to 9
  // Lays the whole map afresh, so the full repair starts from the same marks as the pending one
  // and not from its result.
  const auto lay_marks = [&] {
    create_mail_file(board);
    for (size_t i = 0; i < marks.size(); ++i)
      set_marks({static_cast<int32_t>(i + 1)}, marks[i]);
  };
  const auto now = [&] {
    std::string out;
    for (int32_t slot = 1; slot <= 9; ++slot)
      out += mark(slot);
    return out;
  };

  lay_marks();
  // The pending marks, 2, stand at slots 1, 4, 5 and 7. Slots 1 and 4 are listed and become used,
  // 5 and 7 are not and become free: four changes. The second call finds no pending mark and
  // returns 0.
  EXPECT_EQ(repair_mail_file(board, MailRepair::kPending), 4);
  EXPECT_EQ(now(), "1111010x0") << "only the pending marks are settled";
  EXPECT_EQ(repair_mail_file(board, MailRepair::kPending), 0);

  lay_marks();
  // A full repair settles the same four and three more: 3 and 6 are marked used but count as
  // unlisted, and 8 is listed under the unreadable mark x.
  EXPECT_EQ(repair_mail_file(board, MailRepair::kFull), 7);
  EXPECT_EQ(now(), "110100010") << "leaks and garbage freed, a listed slot used";
}

TEST_F(MailFileTest, AFullMailFileFreesWhatNoMailboxListsBeforeItCountsAsFull) {
  set_mailbox(2, entries({1, 2}));
  mail_slots(board).write_map(SlotMap(std::string(kSlotCount, '1')));
  // The map shows no free slot, so the mailboxes are consulted. Only 1 and 2 are listed, which
  // makes 3 the lowest slot freed.
  EXPECT_EQ(free_mail_slot(board), 3);
  EXPECT_EQ(mark(kSlotCount), kSlotFree);

  // Every slot listed: the mail system is full.
  std::string all;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot)
    all += letter_entry(slot);
  // The search above freed most of the map, so it is filled again to force a second settling.
  mail_slots(board).write_map(SlotMap(std::string(kSlotCount, '1')));
  // A piece of 505 characters is 101 entries, so account 1 lists slots 1 to 101 and account 4 ends
  // at 404. The first unlisted slot is 405.
  for (int account = 1; account <= 4; ++account)
    set_mailbox(account, all.substr(static_cast<size_t>(account - 1) * 505, 505));
  // 4 * 101 letters listed; the rest of the slots are leaks.
  EXPECT_EQ(free_mail_slot(board), 405);
}

TEST_F(MailFileTest, AMapLaidDownAfreshKeepsTheLettersMailboxesStillList) {
  set_mailbox(2, entries({3, 1}));
  pc.write_file(kMail, "11");  // cut short by a bad copy
  // The file was replaced behind the board's back, so the board's own handle is closed before the
  // check looks at it.
  board.open.mail.close();
  board.counters.user_count = 4;
  check_mail_file(board);
  const std::string bytes = pc.read_file(kMail);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kSlotCount));
  // Only slots 1 and 3 are marked used again, as Mary's mailbox lists them; the order of her
  // entries does not matter.
  EXPECT_EQ(bytes.substr(0, 4), "1010");
  EXPECT_EQ(read_letter_block(board, 1), std::nullopt) << "its text is gone: shown as damaged";
}

}  // namespace
}  // namespace tw::store
