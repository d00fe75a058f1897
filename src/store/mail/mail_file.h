#pragma once
// The mail store: MAIL.@SC, a slot file (store/kit/slot_file.h) whose blocks are letters
// (store/mail/letter_block.h), and the mailboxes, each account's `mail_waiting`: the LetterList of
// its letters' slot numbers, five digits each, oldest first.
//
// A writer killed at any moment never leaves a mailbox listing a slot the map calls free (the
// slot would go to the next letter, which its old owner would then read):
//  - a letter comes in by writing its block, marking its slot pending, writing the mailbox that
//    lists it, and marking the slot used;
//  - letters leave a mailbox by marking their slots pending, writing the mailbox without them,
//    and marking them free.
// A pending mark that a killed writer left is settled at the next start-up by the mailboxes: a
// slot some mailbox lists is used, any other free (repair_mail_file). The full repair settles
// every slot that way; it runs when no free slot is left (freeing slots nobody lists, from
// older crashes or a garbled map) and when the map had to be laid down afresh under mailboxes
// that still list letters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "store/kit/slot_file.h"
#include "store/users/user_file.h"
#include "store/users/user_record.h"

namespace tw::store {

// The mail file and the user file it keeps its mailboxes in, and the caller on line: the
// caller's own mailbox is the one in the current user record, which the end of the call writes,
// so every change to it is made there too.
struct MailFiles {
  UserFiles users;
  platform::DosFile& mail;     // MAIL.@SC, opened on first use on its path from the file names
  int16_t caller_account = 0;  // 0: nobody logged on
  UserRecord& caller;          // the current user record
};

inline constexpr size_t kLetterEntryWidth = 5;
// A mailbox whose list is longer than this (41 letters) takes no more.
inline constexpr size_t kMailboxFullAfter = 204;

// The slot number a mailbox entry names: five digits for a slot 1 to 3780, else 0.
[[nodiscard]] int32_t entry_slot(std::string_view entry);
// A slot number as a mailbox entry: five digits with leading zeros.
[[nodiscard]] std::string letter_entry(int32_t slot);

// A mailbox: the entries of `mail_waiting` without its trailing blanks, five characters each
// (a piece shorter than five at the end is no entry). Entries are kept as stored, so one that
// names no slot (a damaged file) is still counted, shown as damaged and can be deleted.
class LetterList {
 public:
  LetterList() = default;
  explicit LetterList(std::string_view mail_waiting);

  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const std::string& entry(size_t i) const { return entries_[i]; }
  // The slot of entry i (0-based), 0 when the entry names none.
  [[nodiscard]] int32_t slot(size_t i) const { return entry_slot(entries_[i]); }
  [[nodiscard]] std::string text() const;

 private:
  std::vector<std::string> entries_;
};

[[nodiscard]] inline bool mailbox_full(const UserRecord& record) {
  return record.mail_waiting.trimmed().size() > kMailboxFullAfter;
}

// The mail file as the board's shared file MAIL.@SC (opened on first use).
[[nodiscard]] SlotFile mail_slots(const MailFiles& store);

// Lays down an empty mail file: 3780 "0" characters at byte 1.
void create_mail_file(const MailFiles& store);

// The start-up's look at the mail file, once the user count is known: an empty mail file is
// laid down when MAIL.@SC is shorter than its map or the user list is new (no account and an
// empty user file); then, with accounts, the marks are settled (every slot when the map is new,
// else the pending ones).
void check_mail_file(const MailFiles& store);

// The first free slot, or 0 when the mail system is full. When none is free, the full repair
// runs first and frees what no mailbox lists.
[[nodiscard]] int32_t free_mail_slot(const MailFiles& store);

// The block of a letter, or nullopt when the slot number names no slot or the file ends before
// the block does.
[[nodiscard]] std::optional<std::string> read_letter_block(const MailFiles& store, int32_t slot);

enum class Delivery {
  kDelivered,
  kNoSuchAccount,  // the recipient is not an account of the user file
  kMailboxFull,
  kSlotTaken,  // the slot is not free (the caller must look again)
  kTooLong,    // the text does not fit a block
};

// Stores a letter for an account in the given free slot: the block, the pending mark, the
// recipient's mailbox (read afresh from the user file and written back; for the caller's own
// account the current user record's mailbox is the one extended, and it gets the letter too, so
// the end of the call does not write it away), and the used mark. Nothing is written unless the
// result is kDelivered.
[[nodiscard]] Delivery deliver_letter(const MailFiles& store, int32_t recipient, int32_t slot,
                                      std::string_view text);

// Writes an account's record, whose mailbox no longer lists the slots `leaving`, and frees those
// slots, in the order above (a slot the new mailbox still lists is not freed). For the caller's
// own account the current user record gets the mailbox as written.
void rewrite_mailbox(const MailFiles& store, int32_t account, const UserRecord& record,
                     const std::vector<int32_t>& leaving);

// Empties an account's mailbox (record holds the account; it is written with the mailbox blank)
// and frees its letters.
void clear_mailbox(const MailFiles& store, int32_t account, UserRecord& record);
// Removes an account's mailbox: as clear_mailbox, and the account is marked deleted ("*-*").
void remove_mailbox(const MailFiles& store, int32_t account, UserRecord& record);

// Deletes all mail: every account's mailbox and notices are blanked in one pass over the user
// file (the current user record's too), then MAIL.@SC is deleted and laid down empty.
void delete_all_mail(const MailFiles& store);

enum class MailRepair {
  kPending,  // only slots marked pending; nothing is read when there are none
  kFull,     // every slot: used when a mailbox lists it, free otherwise
};
// Settles slot marks by the mailboxes of accounts 1 to the user count (deleted accounts have
// none; the caller's own is the current user record's). Returns the number of marks changed.
int32_t repair_mail_file(const MailFiles& store, MailRepair scope);

}  // namespace tw::store
