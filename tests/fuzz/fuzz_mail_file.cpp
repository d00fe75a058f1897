// MAIL.@SC and the mailboxes from any bytes, then the mail reader at them with keys from the same
// bytes: nothing may crash or read past the files, and once the marks are settled the reader
// must never leave a letter listed on a free slot, nor a slot pending.
//
// The input: one byte for the number of accounts (1 to 6) and the caller (2 to 6 reads), one
// byte of flags (ANSI, sysop), two bytes for the length of the map, the map, then for each
// account a length byte and its mailbox, then a length byte and the keys typed, and the rest is
// what follows the map in MAIL.@SC (letters, whole or cut short).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "fuzz_check.h"
#include "mail/read_mail.h"
#include "mail/send_letter.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "serial/port_driver.h"
#include "store/mail/mail_file.h"
#include "store/users/user_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tw;

using tw::fuzz::check;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
  uint8_t byte() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  std::string take(size_t n) {
    const std::string_view part = bytes_.substr(at_, std::min(n, bytes_.size() - at_));
    at_ += part.size();
    return std::string(part);
  }
  std::string rest() { return take(bytes_.size()); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Every listed slot of the accounts in use, with the reader's own mailbox from memory.
std::vector<int32_t> listed(board::Board& b, int accounts) {
  std::vector<int32_t> slots;
  for (int n = 1; n <= accounts; ++n) {
    const store::UserRecord r = n == b.call.account_number ? b.user : board::read_user(b, n);
    if (r.name.trimmed() == "*-*") continue;
    const store::LetterList list(r.mail_waiting.view());
    for (size_t i = 0; i < list.size(); ++i)
      if (list.slot(i) != 0) slots.push_back(list.slot(i));
  }
  return slots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t shape = in.byte();
  const int accounts = 1 + shape % 6;
  const int reader = std::min(accounts, 2 + (shape >> 4) % 5);
  const uint8_t flags = in.byte();
  const size_t map_length = (size_t{in.byte()} << 8 | in.byte()) % (store::kSlotCount + 1);
  const std::string map = in.take(map_length);
  std::vector<std::string> mailboxes;
  for (int n = 1; n <= accounts; ++n)
    mailboxes.push_back(in.take(in.byte() * 2));
  const std::string keys = in.take(in.byte());
  const std::string letters = in.rest();

  const fs::path dir = fs::temp_directory_path() / ("tw-fuzz-mail-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "MAIL");
  {
    platform::Pc::Devices devices;
    platform::ScriptedWait& scripted = platform::simulate_time(devices);
    platform::Pc pc(std::move(devices));
    pc.dos().map_drive('C', dir);
    serial::PortDriver port(pc);
    board::Board b(pc, port);
    b.files[store::FileNameTable::kUsers] = "C:\\USERS.@SC";
    b.files[store::FileNameTable::kAlphaIndex] = "C:\\ALPHAUSR.@SC";
    b.files[store::FileNameTable::kMail] = "C:\\MAIL\\MAIL.@SC";
    b.files[store::FileNameTable::kTempMessage] = "C:\\TEMPMSG.TXT";
    b.counters.user_count = static_cast<int16_t>(accounts);
    for (int n = 1; n <= accounts; ++n) {
      store::UserRecord r;
      r.name = (n == 3 && (flags & 4)) ? std::string("*-*") : "CALLER " + std::to_string(n);
      r.security_level = (n == reader && (flags & 2)) ? 99 : 20;
      r.mail_sent = 1;
      r.mail_waiting = mailboxes[static_cast<size_t>(n - 1)];
      board::write_user(b, n, r);
    }
    b.open.mail = pc.dos().open(b.files[store::FileNameTable::kMail], platform::OpenMode::kBinary);
    b.open.mail.write_at(0, map + letters);
    board::check_mail_file(b);
    // A slot two mailboxes list (only a damaged file has one) would be freed under the other.
    (void)board::repair_mail_file(b, store::MailRepair::kFull);

    b.call.account_number = static_cast<int16_t>(reader);
    b.user = board::read_user(b, reader);
    b.user.ansi = flags & 1;
    b.user.page_length = 0;
    b.call.user_name = "Caller";
    mail::install_send_letter(b);
    std::vector<int32_t> before = listed(b, accounts);
    std::sort(before.begin(), before.end());
    const bool shared = std::adjacent_find(before.begin(), before.end()) != before.end();
    // The keys one at a time, each when the reader waits for one, then F10: the sysop ends the
    // call wherever the reader is waiting.
    std::string script = "Y" + keys;
    scripted.set_idle_handler([&pc, &scripted, &script](int timeout_ms) {
      if (script.empty()) {
        pc.keyboard().type(std::string("\0\x44", 2));
        scripted.clock().advance_ms(timeout_ms < 0 ? 1000 : timeout_ms);
        return;
      }
      pc.keyboard().type(script.substr(0, 1));
      script.erase(0, 1);
    });
    mail::read_mail(b);

    const store::SlotMap marks = board::mail_slots(b).read_map();
    check(marks.bytes().find(store::kSlotPending) == std::string::npos);
    if (!shared)
      for (const int32_t slot : listed(b, accounts))
        check(!marks.is_free(slot));
  }
  fs::remove_all(dir);
  return 0;
}
