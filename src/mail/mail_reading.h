#pragma once
// The state of one reading of the caller's mail, shared by the reader (read_mail.cpp) and the
// letter commands that act on the current letter's sender (letter_commands.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/store_access.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"

namespace tw::board {
struct Board;
}

namespace tw::mail {

struct MailReading {
  store::LetterList letters;      // the mailbox as it stood at the start
  size_t current = 0;             // 0-based: letter number current + 1
  size_t saved = 0;               // letter number last saved with S; 0 for none
  std::vector<std::string> keep;  // entries that stay in the mailbox, in order
  std::vector<int32_t> deleted;   // slots of the letters deleted in this reading
  // The current letter: its block (nullopt when it can not be read) and header.
  std::optional<std::string> block;
  store::LetterHeader header;

  [[nodiscard]] size_t count() const { return letters.size(); }
  [[nodiscard]] size_t number() const { return current + 1; }
  [[nodiscard]] int32_t slot() const { return letters.slot(current); }
};

// Reads the current letter's block and header from the mail file.
void load_letter(board::Board& board, MailReading& reading);

// The current letter's sender when it is an account of the user file, else 0.
[[nodiscard]] int32_t known_sender(board::Board& board, const MailReading& reading);

// What became of the current letter after a command.
enum class LetterLeft {
  kStays,    // the letter prompt again
  kDeleted,  // left as with D
};

// R: the reply. kDeleted when a reply went out (the letter is then left as with D).
[[nodiscard]] LetterLeft reply_to_letter(board::Board& board, MailReading& reading);
// The sysop's commands on the sender: C (security level), K (delete the account), E (edit it).
[[nodiscard]] LetterLeft change_sender_level(board::Board& board, MailReading& reading);
[[nodiscard]] LetterLeft kill_sender(board::Board& board, MailReading& reading);
[[nodiscard]] LetterLeft edit_sender(board::Board& board, MailReading& reading);

// Leaves a notice for the sender of a letter that is not anonymous.
void notice_for_sender(board::Board& board, const MailReading& reading, std::string_view text);

}  // namespace tw::mail
