#include "store/messages/vote_block.h"

#include <algorithm>

#include "store/kit/fixed_text.h"
#include "store/kit/slot_file.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"

namespace tw::msgbase {

namespace {

constexpr int kAuthorAt = 1;
constexpr int kAuthorWidth = 40;
constexpr int kDateAt = 41;
constexpr int kDateWidth = 30;
constexpr int kCountAt = 71;
constexpr int kTotalAt = 72;
constexpr int kNumberWidth = 5;
constexpr int kVotesBefore = 549;
constexpr int kElaborationMark = 1799;
constexpr int kElaborationAt = 1800;

int name_at(int k) {
  return 50 * k + 27;
}
int votes_at(int k) {
  return 50 * k + 72;
}
bool valid_category(int k) {
  return k >= 1 && k <= kMostCategories;
}

// The digits a field begins with, as VAL reads them (blanks before them skipped).
int32_t leading_digits(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  int32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

VoteBlock::VoteBlock(std::string_view block) : bytes_(block) {
  bytes_.resize(board::kTextBlockSize, ' ');
}

VoteBlock VoteBlock::create(std::string_view author, std::string_view date) {
  VoteBlock v(std::string(board::kTextBlockSize, ' '));
  v.put(kAuthorAt, kAuthorWidth, author);
  v.put(kDateAt, kDateWidth, date);
  v.put(kCountAt, 1, "0");
  v.set_total(1);
  v.set_elaboration({});
  return v;
}

std::string VoteBlock::field(int first, int width) const {
  return bytes_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(width));
}

void VoteBlock::put(int first, int width, std::string_view text) {
  std::string value(text.substr(0, static_cast<size_t>(width)));
  value.resize(static_cast<size_t>(width), ' ');
  bytes_.replace(static_cast<size_t>(first - 1), static_cast<size_t>(width), value);
}

std::string VoteBlock::author() const {
  return board::rtrim(field(kAuthorAt, kAuthorWidth));
}

std::string VoteBlock::date() const {
  return board::rtrim(field(kDateAt, kDateWidth));
}

int VoteBlock::categories() const {
  const char c = bytes_[kCountAt - 1];
  return c >= '2' && c <= '9' ? c - '0' : 0;
}

void VoteBlock::set_categories(int n) {
  put(kCountAt, 1, std::to_string(std::clamp(n, 0, kMostCategories)));
}

int32_t VoteBlock::total() const {
  return leading_digits(field(kTotalAt, kNumberWidth));
}

void VoteBlock::set_total(int32_t n) {
  put(kTotalAt, kNumberWidth, board::ZeroPad(std::clamp(n, 0, kMostVotes), kNumberWidth));
}

std::string VoteBlock::category(int k) const {
  if (!valid_category(k)) return {};
  return board::rtrim(field(name_at(k), kCategoryWidth));
}

void VoteBlock::set_category(int k, std::string_view name) {
  if (valid_category(k)) put(name_at(k), kCategoryWidth, name);
}

void VoteBlock::clear_category(int k) {
  if (valid_category(k)) put(name_at(k), 50, "");
}

int32_t VoteBlock::votes(int k) const {
  if (!valid_category(k)) return 0;
  return leading_digits(field(votes_at(k), kNumberWidth));
}

void VoteBlock::set_votes(int k, int32_t n) {
  if (valid_category(k))
    put(votes_at(k), kNumberWidth, board::ZeroPad(std::clamp(n, 0, kMostVotes), kNumberWidth));
}

char VoteBlock::vote_of(int32_t account) const {
  if (!can_vote(account)) return ' ';
  return bytes_[static_cast<size_t>(kVotesBefore + account - 1)];
}

bool VoteBlock::has_voted(int32_t account) const {
  const char c = vote_of(account);
  return c >= '1' && c <= '9';
}

void VoteBlock::set_vote(int32_t account, char digit) {
  if (can_vote(account)) bytes_[static_cast<size_t>(kVotesBefore + account - 1)] = digit;
}

bool VoteBlock::cast(int32_t account, int k) {
  if (!can_vote(account) || has_voted(account) || k < 1 || k > categories()) return false;
  set_total(total() + 1);
  set_votes(k, votes(k) + 1);
  set_vote(account, static_cast<char>('0' + k));
  return true;
}

bool VoteBlock::has_elaboration() const {
  return bytes_[kElaborationMark - 1] == '>';
}

std::vector<std::string> VoteBlock::elaboration() const {
  if (!has_elaboration()) return {};
  return block_lines(std::string_view(bytes_).substr(kElaborationAt - 1));
}

void VoteBlock::set_elaboration(const std::vector<std::string>& lines) {
  const size_t room = bytes_.size() - (kElaborationAt - 1);
  std::string text;
  for (const std::string& line : lines) {
    const std::string next = board::rtrim(line) + '\r';
    if (text.size() + next.size() > room) break;
    text += next;
  }
  const bool any = !lines.empty();
  bytes_[kElaborationMark - 1] = any ? '>' : ' ';
  std::string tail = any ? text : "*-*";
  tail.resize(room, ' ');
  bytes_.replace(kElaborationAt - 1, room, tail);
}

int64_t percent(int64_t count, int64_t total) {
  if (total <= 0 || count <= 0) return 0;
  return count * 100 / total;
}

}  // namespace tw::msgbase
