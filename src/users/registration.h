#pragma once
// New-user registration: a caller who answers the logon prompt with NEW gets an account here.

#include <cstdint>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::users {

// What became of the letter to the sysop that every registration but the first one writes.
enum class LetterOutcome {
  kSent,
  kHungUp,       // the call ended while the letter was being written
  kUnavailable,  // it could not be stored (a full mailbox or mail file): no account is opened
};

// The letter to the sysop a new user writes before the account is opened, sent through
// board.send_letter to account 1 (the caller's account number is already the new one, so the
// letter names its sender). When it can not be stored the caller is told and it is logged.
[[nodiscard]] LetterOutcome write_registration_letter(board::Board& board);

// Registers a new account: fills the current user record, sets the current account number and
// the user count, writes the record and BBSDATA.@SC, and asks for the index insertion at
// logoff. When registration is closed, refused or abandoned it sets the call-ending flag and
// writes nothing. new_user_password "*=*" closes registration, "*-*" asks no password.
void register_new_user(board::Board& board, std::string_view new_user_password,
                       int16_t new_user_level, int16_t new_user_points);

}  // namespace tw::users
