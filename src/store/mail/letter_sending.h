#pragma once
// The rules of sending a letter, without a screen: who may still send, which mailboxes take a
// letter, who may send anonymously, and storing a finished letter from the caller. The board's
// send-letter service (mail/) asks these before it opens the editor; a program outside a call
// (an offline-mail door sending a caller's replies) asks the same and stores through the same
// call, so every letter is written one way.

#include <cstdint>
#include <string_view>

#include "store/mail/mail_file.h"
#include "store/system/board_config.h"
#include "store/users/user_record.h"

namespace tw::store {

// Below this level a caller sends at most three letters.
inline constexpr int16_t kFreeMailLevel = 20;

enum class LetterRefusal {
  kNone,
  kAllowanceUsed,  // "You can not send any more mail."
  kNoSuchAccount,  // "That account does not exist."
  kDeletedUser,    // "That user was deleted."
  kMailboxFull,    // "Sorry, but that mailbox is currently full."
  kMailFull,       // "The mail system is full now.."
};

// Why the caller (store.caller) may not send a letter to `recipient`, or kNone. The recipient's
// record is read afresh (the caller's own is the current user record).
[[nodiscard]] LetterRefusal letter_refusal(const MailFiles& store, int32_t recipient);

// Whether the caller may send a letter to `recipient` anonymously: never to the sysop's account;
// otherwise at the anonymous level, or when the board's option letters hold "A".
[[nodiscard]] bool may_send_anonymously(const UserRecord& caller, const BoardConfig& config,
                                        int32_t recipient);

// Stores a finished letter (built_letter's text) from the caller: a free slot is found (once
// more should another writer have taken it), the letter delivered, and the caller's mail_sent
// raised. kMailboxFull or kSlotTaken (the mail system is full) when it could not be stored.
[[nodiscard]] Delivery store_caller_letter(const MailFiles& store, int32_t recipient,
                                           std::string_view text);

}  // namespace tw::store
