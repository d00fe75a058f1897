/*
 * Keeps two records of each letter in step: the mark on its slot in the mail file and the entry in
 * its owner's mailbox. Delivery and removal both set a pending mark before they write the user
 * record and settle it afterwards, and repair settles a leftover mark by reading the mailboxes.
 * Delivery and repair take the caller's mailbox from the current user record, since the stored
 * copy may be behind.
 */
#include "store/mail/mail_file.h"

#include <algorithm>

#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/users/user_file.h"

namespace tw::store {
namespace {

platform::DosFile& mail_file(const MailFiles& store) {
  if (!store.mail.is_open())
    store.mail =
        store.users.dos.open(store.users.files[FileNameTable::kMail], platform::OpenMode::kBinary);
  return store.mail;
}

// With nobody logged on caller_account is 0, and the lower bound keeps account 0 from matching it.
bool is_current(const MailFiles& store, int32_t account) {
  return account >= 1 && account == store.caller_account;
}

// Every slot some mailbox lists: the accounts' records as stored, except the caller's own,
// whose mailbox is the one in the current user record.
std::vector<char> listed_slots(const MailFiles& store) {
  // Indexed by slot number, so element 0 collects the entries that name no slot and is cleared at
  // the end.
  std::vector<char> listed(static_cast<size_t>(kSlotCount) + 1, 0);
  const auto add = [&listed](std::string_view mail_waiting) {
    const LetterList letters{mail_waiting};
    for (size_t i = 0; i < letters.size(); ++i)
      listed[static_cast<size_t>(letters.slot(i))] = 1;
  };
  scan_users(store.users, 1, store.users.user_count, [&](int32_t number, const UserRecord& record) {
    if (is_current(store, number) || is_deleted(record)) return;
    add(record.mail_waiting.view());
  });
  if (store.caller_account >= 1 && !is_deleted(store.caller)) add(store.caller.mail_waiting.view());
  listed[0] = 0;
  return listed;
}

// Damaged entries name slot 0 and are dropped here, so they never reach the map.
std::vector<int32_t> slots_of(const LetterList& letters) {
  std::vector<int32_t> slots;
  for (size_t i = 0; i < letters.size(); ++i)
    if (letters.slot(i) != 0) slots.push_back(letters.slot(i));
  return slots;
}

void empty_mailbox(const MailFiles& store, int32_t account, UserRecord& record,
                   bool delete_account) {
  // The slots are collected before the list is blanked, because the list is what names them.
  const std::vector<int32_t> leaving = slots_of(LetterList(record.mail_waiting.view()));
  record.mail_waiting = "";
  if (delete_account) record.name = kDeletedName;
  rewrite_mailbox(store, account, record, leaving);
}

}  // namespace

int32_t entry_slot(std::string_view entry) {
  if (entry.size() != kLetterEntryWidth) return 0;
  return std::max(digits_value(entry, kSlotCount), 0);
}

std::string letter_entry(int32_t slot) {
  return ZeroPad(slot, static_cast<int>(kLetterEntryWidth));
}

LetterList::LetterList(std::string_view mail_waiting) {
  // Twelve characters such as "000120034567" give the entries "00012" and "00345"; the last two
  // characters are dropped, and text() no longer has them.
  const std::string text = rtrim(mail_waiting);
  for (size_t at = 0; at + kLetterEntryWidth <= text.size(); at += kLetterEntryWidth)
    entries_.push_back(text.substr(at, kLetterEntryWidth));
}

std::string LetterList::text() const {
  std::string text;
  for (const std::string& entry : entries_)
    text += entry;
  return text;
}

SlotFile mail_slots(const MailFiles& store) {
  return SlotFile(mail_file(store));
}

void create_mail_file(const MailFiles& store) {
  mail_slots(store).write_fresh_map();
}

void check_mail_file(const MailFiles& store) {
  // A new user list (an empty user file) starts with an empty mail file; a user file cut short
  // is not taken for one.
  const bool fresh = mail_file(store).length() < static_cast<int64_t>(kSlotCount) ||
                     (store.users.user_count <= 0 && user_file_empty(store.users));
  // The file must hold a full map before the repair below reads it.
  if (fresh) create_mail_file(store);
  // A map laid down afresh under mailboxes that still list letters would hand their slots to
  // new letters.
  if (store.users.user_count > 0)
    (void)repair_mail_file(store, fresh ? MailRepair::kFull : MailRepair::kPending);
}

int32_t free_mail_slot(const MailFiles& store) {
  const int32_t slot = mail_slots(store).read_map().first_free();
  if (slot != 0) return slot;
  // A result of 0 means that no mark changed, so the mail is full. Other results may only mean
  // that pending marks became used, so the map is searched again and can still give 0.
  if (repair_mail_file(store, MailRepair::kFull) == 0) return 0;
  return mail_slots(store).read_map().first_free();
}

std::optional<std::string> read_letter_block(const MailFiles& store, int32_t slot) {
  return mail_slots(store).read_block(slot);
}

Delivery deliver_letter(const MailFiles& store, int32_t recipient, int32_t slot,
                        std::string_view text) {
  if (!is_account(store.users, recipient)) return Delivery::kNoSuchAccount;
  if (text.size() > kTextBlockSize) return Delivery::kTooLong;
  SlotFile slots = mail_slots(store);
  if (!slots.read_map().is_free(slot)) return Delivery::kSlotTaken;
  UserRecord record = read_user(store.users, recipient);
  if (is_current(store, recipient)) record.mail_waiting = store.caller.mail_waiting;
  // Forty entries take 200 characters and still pass, so the letter below becomes the forty-first;
  // 205 characters are refused.
  if (mailbox_full(record)) return Delivery::kMailboxFull;

  if (!slots.write_block(slot, text)) return Delivery::kTooLong;
  // If the run stops after this mark, repair frees the slot when the mailbox was not yet written
  // and marks it used when it was.
  slots.set_mark(slot, kSlotPending);
  // A mailbox of "00007" and slot 12 give "0000700012"; without the trim, padding could shift the
  // new entry off the five-character grid.
  record.mail_waiting = record.mail_waiting.trimmed() + letter_entry(slot);
  write_user(store.users, recipient, record);
  if (is_current(store, recipient)) store.caller.mail_waiting = record.mail_waiting;
  slots.set_mark(slot, kSlotUsed);
  return Delivery::kDelivered;
}

void rewrite_mailbox(const MailFiles& store, int32_t account, const UserRecord& record,
                     const std::vector<int32_t>& leaving_asked) {
  // A slot the mailbox still lists (an entry that stood in it twice) stays.
  const std::vector<int32_t> still = slots_of(LetterList(record.mail_waiting.view()));
  std::vector<int32_t> leaving;
  for (const int32_t slot : leaving_asked)
    if (std::find(still.begin(), still.end(), slot) == still.end()) leaving.push_back(slot);
  SlotFile slots = mail_slots(store);
  SlotMap map = slots.read_map();
  for (const int32_t slot : leaving)
    map.set_mark(slot, kSlotPending);
  // The pending marks reach the file before the mailbox changes, so a stop between the two writes
  // leaves marks that repair can settle.
  if (!leaving.empty()) slots.write_map(map);
  write_user(store.users, account, record);
  if (is_current(store, account)) store.caller.mail_waiting = record.mail_waiting;
  if (leaving.empty()) return;
  for (const int32_t slot : leaving)
    map.set_mark(slot, kSlotFree);
  slots.write_map(map);
}

void clear_mailbox(const MailFiles& store, int32_t account, UserRecord& record) {
  empty_mailbox(store, account, record, false);
}

void remove_mailbox(const MailFiles& store, int32_t account, UserRecord& record) {
  empty_mailbox(store, account, record, true);
}

void delete_all_mail(const MailFiles& store) {
  // The letters first become pending, so that a pass cut short leaves the ones still listed to
  // the start-up's repair instead of a fresh map under mailboxes that list them.
  SlotFile slots = mail_slots(store);
  SlotMap map = slots.read_map();
  for (int32_t slot = 1; slot <= kSlotCount; ++slot)
    if (!map.is_free(slot)) map.set_mark(slot, kSlotPending);
  slots.write_map(map);

  rewrite_users(store.users, 1, store.users.user_count, [](int32_t, UserRecord& record) {
    record.mail_waiting = "";
    record.notices = "";
  });
  // The current user record must be blanked too, or writing it at the end of the call would bring
  // back a list of slots that are now free.
  store.caller.mail_waiting = "";
  store.caller.notices = "";

  const std::string& path = store.users.files[FileNameTable::kMail];
  // The file is closed before its path is deleted, and mail_file opens it again when the fresh map
  // is written.
  store.mail.close();
  store.users.dos.delete_if_present(path);
  create_mail_file(store);
}

int32_t repair_mail_file(const MailFiles& store, MailRepair scope) {
  SlotFile slots = mail_slots(store);
  SlotMap map = slots.read_map();
  // Without a pending mark the work ends here, which spares a pass over all accounts.
  if (scope == MailRepair::kPending && map.bytes().find(kSlotPending) == std::string::npos)
    return 0;
  const std::vector<char> listed = listed_slots(store);
  int32_t changed = 0;
  for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
    const char mark = map.mark(slot);
    if (scope == MailRepair::kPending && mark != kSlotPending) continue;
    // In a full pass a mark that is neither free, used nor pending, as in a garbled map, is
    // settled here too.
    const char settled = listed[static_cast<size_t>(slot)] != 0 ? kSlotUsed : kSlotFree;
    if (mark == settled) continue;
    map.set_mark(slot, settled);
    ++changed;
  }
  if (changed != 0) slots.write_map(map);
  return changed;
}

}  // namespace tw::store
