#pragma once
// The stores as a call uses them: each store takes the DOS view and what it needs of the run,
// and these hand it the Board's own (its DOS files, configuration, file names, counters, open
// files and the caller on line), so the board's sections call a store with the Board alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/kit/slot_file.h"
#include "store/mail/mail_file.h"
#include "store/system/store_view.h"
#include "store/users/index_record.h"
#include "store/users/user_file.h"
#include "store/users/user_record.h"

namespace tw::board {

struct Board;

// The Board's views of its stores.
[[nodiscard]] store::StoreView stores(Board& board);
[[nodiscard]] store::UserFiles user_files(Board& board);
[[nodiscard]] store::MailFiles mail_files(Board& board);

// The counters (store/system/counters_file.h) and the response texts (response_text.h).
void save_counters(Board& board);
[[nodiscard]] std::string ResponseText(Board& board, int n);

// The user file and its index (store/users/user_file.h). update_index inserts the current user
// (board.user as account board.call.account_number).
[[nodiscard]] int32_t user_records(Board& board);
[[nodiscard]] int32_t index_records(Board& board);
[[nodiscard]] int32_t account_count(Board& board);
[[nodiscard]] bool is_account(Board& board, int32_t number);
void read_user(Board& board, int number, store::UserRecord& record);
[[nodiscard]] store::UserRecord read_user(Board& board, int number);
void write_user(Board& board, int number, const store::UserRecord& record);
void scan_users(Board& board, int32_t first, int32_t last,
                const std::function<void(int32_t number, const store::UserRecord& record)>& visit);
void rewrite_users(Board& board, int32_t first, int32_t last,
                   const std::function<void(int32_t number, store::UserRecord& record)>& change);
[[nodiscard]] bool user_file_empty(Board& board);
[[nodiscard]] std::string user_name(Board& board, int number);
[[nodiscard]] int16_t find_user(Board& board, std::string_view name, int* index_reads = nullptr);
void update_index(Board& board, int action);
[[nodiscard]] bool index_is_sound(Board& board);
void scan_index(Board& board, const std::function<bool(const store::IndexEntry& entry)>& visit,
                int* reads = nullptr);

// A notice by the current caller (store/users/notices.h). The recipient's record is read afresh
// into the work copy; when it is the caller's own account, the current user record gets the
// notice too, so the end of the call does not write it away. True when the notice was added.
bool add_notice(Board& board, int32_t recipient, std::string_view text);

// The mail store (store/mail/mail_file.h), with the caller's mailbox in board.user.
[[nodiscard]] store::SlotFile mail_slots(Board& board);
void create_mail_file(Board& board);
void check_mail_file(Board& board);
[[nodiscard]] int32_t free_mail_slot(Board& board);
[[nodiscard]] std::optional<std::string> read_letter_block(Board& board, int32_t slot);
[[nodiscard]] store::Delivery deliver_letter(Board& board, int32_t recipient, int32_t slot,
                                             std::string_view text);
void rewrite_mailbox(Board& board, int32_t account, const store::UserRecord& record,
                     const std::vector<int32_t>& leaving);
void clear_mailbox(Board& board, int32_t account, store::UserRecord& record);
void remove_mailbox(Board& board, int32_t account, store::UserRecord& record);
void delete_all_mail(Board& board);
int32_t repair_mail_file(Board& board, store::MailRepair scope);

}  // namespace tw::board
