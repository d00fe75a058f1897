#pragma once
// The account fixture with mail: MAIL.@SC laid down empty in C:\TWBBS\MAIL, the send-letter
// service installed, the sysop and three callers in the user file, and response texts for the
// mail reader's lists, help and messages. Letters can be laid down directly, as if sent.

#include <filesystem>
#include <string>
#include <vector>

#include "board/store_access.h"
#include "mail/send_letter.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"
#include "store/system/response_source.h"
#include "users/account_fixture.h"

namespace tw::mail {

class MailFixture : public testing::AccountTest {
 protected:
  MailFixture() {
    test_pc.write_file(kResponse, store::build_response_file({{151, "Sysop help one."},
                                                              {164, "Sysop help end."},
                                                              {165, "ANSI help one."},
                                                              {174, "ANSI help end."},
                                                              {175, "Plain help one."},
                                                              {182, "Plain help end."},
                                                              {186, "Plain sysop end."},
                                                              {187, "Nobody there."},
                                                              {188, "TOP OF LIST"},
                                                              {189, "HEADINGS"},
                                                              {190, "UNDER HEADINGS"},
                                                              {191, "END OF LIST"}}));
    reopen();
    board.files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
    std::filesystem::create_directories(test_pc.drive_c() / "TWBBS" / "BATCH");
    lay_mail_file();
    install_send_letter(board);
    add_user(1, "THE SYSOP", "SYS", 99);
    add_user(2, "MARY JONES", "PW", 20);
    add_user(3, "JOHN SMITH", "PW", 20);
    add_user(4, "ANN LEE", "PW", 20);
  }

  // The caller on line: account n, its record in memory.
  void log_on(int n) {
    put_on_line(n, board::read_user(board, n));
    board.user.ansi = 0;
  }

  // A letter from `sender` to `recipient`, stored as send_letter would; returns its slot.
  int32_t lay_letter(int recipient, int sender, const std::string& title,
                     std::vector<std::string> lines = {"Hello."}, bool anonymous = false) {
    store::LetterDraft draft;
    draft.anonymous = anonymous;
    draft.sender_account = sender;
    draft.title = title;
    draft.sender = store::letter_sender(store::ProperCase(board::user_name(board, sender)), sender);
    draft.date = "Aug 04, 1992 10:00 AM";
    draft.lines = std::move(lines);
    const int32_t slot = board::free_mail_slot(board);
    EXPECT_EQ(board::deliver_letter(board, recipient, slot, store::build_letter(draft).text),
              store::Delivery::kDelivered);
    return slot;
  }

  [[nodiscard]] char mark(int32_t slot) { return board::mail_slots(board).read_map().mark(slot); }
  [[nodiscard]] std::string mailbox(int account) {
    return board::read_user(board, account).mail_waiting.trimmed();
  }
};

}  // namespace tw::mail
