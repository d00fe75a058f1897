/*
 * Builds small views of the Board's files, counters and current caller, and passes them to the
 * store functions of the same names. The views are made anew for each call and not kept, so the
 * Board has to be in the right state when the call is made. add_notice goes further and carries
 * the store's result back into the Board's own records.
 */
#include "board/store_access.h"

#include "board/board.h"
#include "platform/pc/pc.h"
#include "store/kit/time_helpers.h"
#include "store/system/counters_file.h"
#include "store/system/response_text.h"
#include "store/users/notices.h"

namespace tw::board {

// The values are matched by position, here and in the two views below, so their order must follow
// that of the view's members.
store::StoreView stores(Board& board) {
  return store::StoreView{board.pc.dos(), board.config, board.files, board.counters};
}

// The open files come from board.open and the user count from board.counters, so both must be set
// up before a store call relies on this view.
store::UserFiles user_files(Board& board) {
  return store::UserFiles{board.pc.dos(), board.files, board.open.users, board.open.alpha,
                          board.counters.user_count};
}

// The account number and board.user go in side by side and must describe the same caller.
store::MailFiles mail_files(Board& board) {
  return store::MailFiles{user_files(board), board.open.mail, board.call.account_number,
                          board.user};
}

// This is not a recursion: the argument is a StoreView, which the Board overload does not accept,
// so the compiler finds the store's function through the argument's namespace. The other
// unqualified calls here work the same way with their views.
void save_counters(Board& board) {
  save_counters(stores(board));
}

std::string ResponseText(Board& board, int n) {
  return store::ResponseText(board.open.response, n);
}

int32_t user_records(Board& board) {
  return user_records(user_files(board));
}

int32_t index_records(Board& board) {
  return index_records(user_files(board));
}

int32_t account_count(Board& board) {
  return account_count(user_files(board));
}

bool is_account(Board& board, int32_t number) {
  return is_account(user_files(board), number);
}

void read_user(Board& board, int number, store::UserRecord& record) {
  read_user(user_files(board), number, record);
}

store::UserRecord read_user(Board& board, int number) {
  return read_user(user_files(board), number);
}

void write_user(Board& board, int number, const store::UserRecord& record) {
  write_user(user_files(board), number, record);
}

// The visitor gets a const record; a pass that has to alter records goes through rewrite_users.
void scan_users(Board& board, int32_t first, int32_t last,
                const std::function<void(int32_t number, const store::UserRecord& record)>& visit) {
  scan_users(user_files(board), first, last, visit);
}

void rewrite_users(Board& board, int32_t first, int32_t last,
                   const std::function<void(int32_t number, store::UserRecord& record)>& change) {
  rewrite_users(user_files(board), first, last, change);
}

bool user_file_empty(Board& board) {
  return user_file_empty(user_files(board));
}

std::string user_name(Board& board, int number) {
  return user_name(user_files(board), number);
}

// index_reads may be null, which is its default in the header; it is passed on untouched.
int16_t find_user(Board& board, std::string_view name, int* index_reads) {
  return find_user(user_files(board), name, index_reads);
}

// The index entry is made from board.user.name and the current account number, so both must
// already hold what the index is to show when this is called.
void update_index(Board& board, int action) {
  update_index(user_files(board), action,
               store::IndexEntry{board.user.name, board.call.account_number});
}

bool index_is_sound(Board& board) {
  return index_is_sound(user_files(board));
}

void scan_index(Board& board, const std::function<bool(const store::IndexEntry& entry)>& visit,
                int* reads) {
  scan_index(user_files(board), visit, reads);
}

bool add_notice(Board& board, int32_t recipient, std::string_view text) {
  const store::NoticeReader reader{board.call.account_number, board.user.read_anonymously != 0,
                                   store::DateStamp(board.pc.clock())};
  const store::NoticeResult result = add_notice(user_files(board), reader, recipient, text);
  // The work copy is replaced whenever the store returns a record, even when no notice was added.
  // Without a record it keeps its earlier contents.
  if (result.record) board.work = *result.record;
  // Only the notices are copied, so the other fields of board.user keep the values this call has
  // given them. The line below relies on a record being present whenever added is true.
  if (result.added && recipient == board.call.account_number)
    board.user.notices = result.record->notices;
  return result.added;
}

store::SlotFile mail_slots(Board& board) {
  return mail_slots(mail_files(board));
}

void create_mail_file(Board& board) {
  create_mail_file(mail_files(board));
}

void check_mail_file(Board& board) {
  check_mail_file(mail_files(board));
}

int32_t free_mail_slot(Board& board) {
  return free_mail_slot(mail_files(board));
}

// An empty optional is distinct from a block of no bytes, so callers test the result before using
// it.
std::optional<std::string> read_letter_block(Board& board, int32_t slot) {
  return read_letter_block(mail_files(board), slot);
}

store::Delivery deliver_letter(Board& board, int32_t recipient, int32_t slot,
                               std::string_view text) {
  return deliver_letter(mail_files(board), recipient, slot, text);
}

void rewrite_mailbox(Board& board, int32_t account, const store::UserRecord& record,
                     const std::vector<int32_t>& leaving) {
  rewrite_mailbox(mail_files(board), account, record, leaving);
}

// The record is taken by non-const reference, as in remove_mailbox, so the caller must expect its
// copy to change; rewrite_mailbox takes it as const.
void clear_mailbox(Board& board, int32_t account, store::UserRecord& record) {
  clear_mailbox(mail_files(board), account, record);
}

void remove_mailbox(Board& board, int32_t account, store::UserRecord& record) {
  remove_mailbox(mail_files(board), account, record);
}

void delete_all_mail(Board& board) {
  delete_all_mail(mail_files(board));
}

int32_t repair_mail_file(Board& board, store::MailRepair scope) {
  return repair_mail_file(mail_files(board), scope);
}

}  // namespace tw::board
