#pragma once
// The board fixture with a mail file: MAIL.@SC in C:\TWBBS\MAIL, laid down empty, and helpers to
// look at its map and at the accounts' mailboxes.

#include <string>
#include <vector>

#include "board/store_access.h"
#include "store/mail/mail_file.h"
#include "store_fixture.h"

namespace tw::store {

class MailStoreTest : public StoreTest {
 protected:
  static constexpr const char* kMail = "C:\\TWBBS\\MAIL\\MAIL.@SC";

  MailStoreTest() {
    std::filesystem::create_directories(pc.drive_c() / "TWBBS" / "MAIL");
    board.files[FileNameTable::kMail] = kMail;
    create_mail_file(board);
  }

  // The map character of a slot, as the file holds it now.
  [[nodiscard]] char mark(int32_t slot) { return mail_slots(board).read_map().mark(slot); }
  [[nodiscard]] std::string mailbox(int account) {
    return read_user(board, account).mail_waiting.trimmed();
  }
  // Sets an account's mailbox in the user file.
  void set_mailbox(int account, const std::string& entries) {
    UserRecord record = read_user(board, account);
    record.mail_waiting = entries;
    write_user(board, account, record);
  }
  // Marks these slots in the map, leaving the rest.
  void set_marks(const std::vector<int32_t>& slots, char c) {
    SlotFile file = mail_slots(board);
    for (const int32_t slot : slots)
      file.set_mark(slot, c);
  }
};

}  // namespace tw::store
