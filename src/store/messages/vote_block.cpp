/*
 * Keeps a voting topic in memory as one fixed-width record and changes it by category and account
 * number, both counted from 1. The constructor decodes a stored block, the setters alter that
 * copy, and bytes() encodes it again, so the caller has to store the result. Counts live as text,
 * read by leading_digits and written by five_digits. Category or account numbers out of range read
 * as empty, zero or blank, and writes to them are ignored.
 */
#include "store/messages/vote_block.h"

#include <algorithm>

#include "store/kit/fixed_text.h"
#include "store/kit/slot_file.h"
#include "store/kit/time_helpers.h"
#include "store/messages/message_text.h"

namespace tw::store {

// The constructor sizes its bytes to kTextBlockSize and decodes them as a VoteTopic, so the two
// sizes must agree.
static_assert(kRecordSize<VoteTopic> == kTextBlockSize);

namespace {

constexpr size_t kNumberWidth = decltype(VoteTopic::total)::kWidth;

bool valid_category(int k) {
  return k >= 1 && k <= kMostCategories;
}

// The digits a field begins with, as VAL reads them (blanks before them skipped).
int32_t leading_digits(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  // No overflow check is needed: the fields read here are five characters wide, so 99999 is the
  // most they give. "00042" gives 42, a blank field 0.
  int32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

std::string five_digits(int32_t n) {
  // Clamping keeps the text within the field: 42 becomes "00042", 100000 stays at "99999", and a
  // negative count becomes "00000".
  return ZeroPad(std::clamp(n, 0, kMostVotes), static_cast<int>(kNumberWidth));
}

}  // namespace

VoteBlock::VoteBlock(std::string_view block) {
  std::string bytes(block.substr(0, std::min(block.size(), kTextBlockSize)));
  bytes.resize(kTextBlockSize, ' ');
  topic_ = decode_record<VoteTopic>(bytes);
}

VoteBlock VoteBlock::create(std::string_view author, std::string_view date) {
  VoteBlock v(std::string(kTextBlockSize, ' '));
  v.topic_.author = author;
  v.topic_.date = date;
  v.topic_.categories = "0";
  v.set_total(1);
  v.set_elaboration({});
  return v;
}

std::string VoteBlock::author() const {
  return topic_.author.trimmed();
}

std::string VoteBlock::date() const {
  return topic_.date.trimmed();
}

int VoteBlock::categories() const {
  const char c = topic_.categories[0];
  return c >= '2' && c <= '9' ? c - '0' : 0;
}

void VoteBlock::set_categories(int n) {
  // A second digit would not fit the one-character field, so 12 is stored as "9". A stored "0" or
  // "1" reads back through categories() as 0.
  topic_.categories = std::to_string(std::clamp(n, 0, kMostCategories));
}

int32_t VoteBlock::total() const {
  return leading_digits(topic_.total.view());
}

void VoteBlock::set_total(int32_t n) {
  topic_.total = five_digits(n);
}

std::string VoteBlock::category(int k) const {
  if (!valid_category(k)) return {};
  return topic_.category[static_cast<size_t>(k - 1)].name.trimmed();
}

void VoteBlock::set_category(int k, std::string_view name) {
  if (valid_category(k)) topic_.category[static_cast<size_t>(k - 1)].name = name;
}

void VoteBlock::clear_category(int k) {
  if (valid_category(k)) topic_.category[static_cast<size_t>(k - 1)] = VoteCategory{};
}

int32_t VoteBlock::votes(int k) const {
  if (!valid_category(k)) return 0;
  return leading_digits(topic_.category[static_cast<size_t>(k - 1)].votes.view());
}

void VoteBlock::set_votes(int k, int32_t n) {
  if (valid_category(k)) topic_.category[static_cast<size_t>(k - 1)].votes = five_digits(n);
}

char VoteBlock::vote_of(int32_t account) const {
  if (!can_vote(account)) return ' ';
  return topic_.votes[static_cast<size_t>(account - 1)];
}

bool VoteBlock::has_voted(int32_t account) const {
  const char c = vote_of(account);
  return c >= '1' && c <= '9';
}

void VoteBlock::set_vote(int32_t account, char digit) {
  if (can_vote(account)) topic_.votes[static_cast<size_t>(account - 1)] = digit;
}

bool VoteBlock::cast(int32_t account, int k) {
  // A topic whose categories() is 0 refuses every k here. An account votes once; a vote for
  // category 3 leaves '3' in its byte, which has_voted then finds.
  if (!can_vote(account) || has_voted(account) || k < 1 || k > categories()) return false;
  set_total(total() + 1);
  set_votes(k, votes(k) + 1);
  set_vote(account, static_cast<char>('0' + k));
  return true;
}

bool VoteBlock::has_elaboration() const {
  return topic_.elaboration_mark[0] == '>';
}

std::vector<std::string> VoteBlock::elaboration() const {
  if (!has_elaboration()) return {};
  return block_lines(topic_.elaboration.view());
}

void VoteBlock::set_elaboration(const std::vector<std::string>& lines) {
  constexpr size_t room = decltype(VoteTopic::elaboration)::kWidth;
  std::string text;
  for (const std::string& line : lines) {
    const std::string next = rtrim(line) + '\r';
    // The CR counts towards the room. The first line that does not fit ends the copy, so later,
    // shorter lines are left out too and the stored text has no gap.
    if (text.size() + next.size() > room) break;
    text += next;
  }
  const bool any = !lines.empty();
  topic_.elaboration_mark = any ? ">" : " ";
  topic_.elaboration = any ? text : "*-*";
}

int64_t percent(int64_t count, int64_t total) {
  if (total <= 0 || count <= 0) return 0;
  // The product is taken in 64 bits, so a 32-bit count cannot overflow it. Shares may add up to
  // less than 100: three counts of 1 out of 3 give 33 each.
  return count * 100 / total;
}

}  // namespace tw::store
