#pragma once
// A board of many accounts for the benchmarks: USERS.@SC with one record per account (a random
// name of capital letters and its number), the index built, an empty MAIL.@SC, on a PC with the
// virtual clock whose drive C: is a temporary directory.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "scratch_dir.h"
#include "serial/port_driver.h"
#include "store/mail/mail_file.h"
#include "store/users/user_file.h"

namespace tw::board {

inline constexpr int kFullBoard = 32767;

// A name of 6 to 15 capital letters, a blank and the number: different for every account.
inline std::string account_name(int number, std::mt19937& rng) {
  std::string name;
  const int length = 6 + static_cast<int>(rng() % 10);
  for (int i = 0; i < length; ++i)
    name += static_cast<char>('A' + rng() % 26);
  return name + " " + std::to_string(number);
}

class FullBoard {
 public:
  explicit FullBoard(int accounts) {
    const std::filesystem::path& root = scratch_.path();
    std::filesystem::create_directories(root / "DATA");
    std::filesystem::create_directories(root / "MAIL");
    pc_.dos().map_drive('C', root);
    std::mt19937 rng(1992);
    std::ofstream out(root / "DATA" / "USERS.@SC", std::ios::binary);
    store::UserRecord record;
    record.mail_sent = 1;
    record.security_level = 20;
    record.last_call = "Aug 01, 1992 10:00 A";
    for (int k = 1; k <= accounts; ++k) {
      names_.push_back(account_name(k, rng));
      record.name = names_.back();
      out << store::encode_record(record);
    }
    out.close();
    board_.files[store::FileNameTable::kUsers] = "C:\\DATA\\USERS.@SC";
    board_.files[store::FileNameTable::kAlphaIndex] = "C:\\DATA\\ALPHAUSR.@SC";
    board_.files[store::FileNameTable::kMail] = "C:\\MAIL\\MAIL.@SC";
    board_.files[store::FileNameTable::kTempMessage] = "C:\\DATA\\TEMPMSG.TXT";
    board_.counters.user_count = static_cast<int16_t>(accounts);
    update_index(board_, 2);
    create_mail_file(board_);
    // Keys go to the program one at a time, each when it waits for one (a key typed ahead would
    // be taken for one pressed during the output before the prompt). With none left the clock
    // runs on.
    scripted_->set_idle_handler([this](int timeout_ms) {
      if (keys_.empty()) {
        scripted_->clock().advance_ms(timeout_ms < 0 ? 1000 : timeout_ms);
        return;
      }
      pc_.keyboard().type(keys_.substr(0, 1));
      keys_.erase(0, 1);
    });
  }
  ~FullBoard() { board_.open.close_all(); }
  FullBoard(const FullBoard&) = delete;
  FullBoard& operator=(const FullBoard&) = delete;

  Board& board() { return board_; }
  void type_when_asked(std::string keys) { keys_ += keys; }
  platform::Pc& pc() { return pc_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::filesystem::path& dir() const { return scratch_.path(); }

 private:
  platform::Pc::Devices devices() {
    platform::Pc::Devices d;
    scripted_ = &platform::simulate_time(d);
    return d;
  }
  bench::ScratchDir scratch_{"users"};
  platform::ScriptedWait* scripted_ = nullptr;  // the PC's wait
  platform::Pc pc_{devices()};
  serial::PortDriver port_{pc_};
  Board board_{pc_, port_};
  std::vector<std::string> names_;
  std::string keys_;
};

}  // namespace tw::board
