/*
 * Checks whether the caller may send a letter, and stores the finished text. The refusal checks
 * run from the caller's allowance to the recipient's mailbox to a free slot, and the first failure
 * wins. Storing finds its own slot and delivers through the mail file.
 */
#include "store/mail/letter_sending.h"

namespace tw::store {

LetterRefusal letter_refusal(const MailFiles& store, int32_t recipient) {
  const UserRecord& me = store.caller;
  // A count of 2 still passes, so the third letter goes out and the fourth is refused.
  if (me.security_level < kFreeMailLevel && me.mail_sent > 2) return LetterRefusal::kAllowanceUsed;
  if (!is_account(store.users, recipient)) return LetterRefusal::kNoSuchAccount;
  UserRecord record = read_user(store.users, recipient);
  if (recipient == store.caller_account) record.mail_waiting = me.mail_waiting;
  if (is_deleted(record)) return LetterRefusal::kDeletedUser;
  if (mailbox_full(record)) return LetterRefusal::kMailboxFull;
  if (free_mail_slot(store) == 0) return LetterRefusal::kMailFull;
  return LetterRefusal::kNone;
}

bool may_send_anonymously(const UserRecord& caller, const BoardConfig& config, int32_t recipient) {
  return recipient != 1 && (caller.security_level >= kAnonymousLevel || config.has_option('A'));
}

Delivery store_caller_letter(const MailFiles& store, int32_t recipient, std::string_view text) {
  Delivery delivery = Delivery::kSlotTaken;
  // A slot taken since the search earns one more search; any other result ends the loop.
  for (int attempt = 0; attempt < 2 && delivery == Delivery::kSlotTaken; ++attempt) {
    const int32_t slot = free_mail_slot(store);
    if (slot == 0) break;
    delivery = deliver_letter(store, recipient, slot, text);
  }
  if (delivery == Delivery::kDelivered && store.caller.mail_sent < INT16_MAX)
    ++store.caller.mail_sent;
  return delivery;
}

}  // namespace tw::store
