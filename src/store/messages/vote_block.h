#pragma once
// The text block of a voting topic: 3780 bytes, blank-padded, numbers as decimal digits (VoteTopic
// below lays it out). The author line and the date of creation; the number of categories, one
// digit 2 to 9; the total of votes, five digits ("00001" at creation: the author's own vote);
// nine categories of a name and a five-digit count; one byte for each account's vote, its
// category digit (blank or "0" when it has not voted); ">" when an elaboration follows; and the
// elaboration, lines ended by CR, or "*-*" when there is none.
//
// Account numbers past 1249 have no vote byte (the next byte belongs to the elaboration): such
// accounts cannot vote, rather than write into the text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

inline constexpr int kMostCategories = 9;
inline constexpr int kCategoryWidth = 45;
inline constexpr int32_t kLastVotingAccount = 1249;
inline constexpr int32_t kMostVotes = 99999;  // what five digits hold

// One category: its name and its count of votes, 50 bytes.
struct VoteCategory {
  FixedText<kCategoryWidth> name;
  FixedText<5> votes;

  static constexpr auto kLayout =
      record_layout<50>(field(0, &VoteCategory::name), field(45, &VoteCategory::votes));
};

// The block's fields as stored.
struct VoteTopic {
  FixedText<40> author;
  FixedText<30> date;
  FixedText<1> categories;
  FixedText<5> total;
  std::array<VoteCategory, kMostCategories> category;  // category k is category[k - 1]
  std::array<char, 23> unused_526{};
  FixedText<kLastVotingAccount> votes;  // account a's vote is votes[a - 1]
  FixedText<1> elaboration_mark;
  FixedText<1981> elaboration;

  static constexpr auto kLayout = record_layout<3780>(
      field(0, &VoteTopic::author), field(40, &VoteTopic::date), field(70, &VoteTopic::categories),
      field(71, &VoteTopic::total), field(76, &VoteTopic::category),
      field(526, &VoteTopic::unused_526), field(549, &VoteTopic::votes),
      field(1798, &VoteTopic::elaboration_mark), field(1799, &VoteTopic::elaboration));
};

class VoteBlock {
 public:
  // A stored block (padded or cut to 3780 bytes).
  explicit VoteBlock(std::string_view block);
  // A new topic: author line, date, no categories, a total of 1, no elaboration.
  [[nodiscard]] static VoteBlock create(std::string_view author, std::string_view date);

  [[nodiscard]] std::string author() const;
  [[nodiscard]] std::string date() const;
  // 2 to 9; 0 when byte 71 holds anything else (a damaged topic, which takes no votes).
  [[nodiscard]] int categories() const;
  void set_categories(int n);
  // The counts: the digits the field begins with (what VAL reads), 0 for none.
  [[nodiscard]] int32_t total() const;
  void set_total(int32_t n);
  [[nodiscard]] std::string category(int k) const;  // trailing blanks removed
  void set_category(int k, std::string_view name);
  void clear_category(int k);
  [[nodiscard]] int32_t votes(int k) const;
  void set_votes(int k, int32_t n);

  // Whether an account has a vote byte, and what it holds (a blank for none).
  [[nodiscard]] static bool can_vote(int32_t account) {
    return account >= 1 && account <= kLastVotingAccount;
  }
  [[nodiscard]] char vote_of(int32_t account) const;
  // True when the account's byte holds a category digit above 0.
  [[nodiscard]] bool has_voted(int32_t account) const;
  void set_vote(int32_t account, char digit);
  // One vote for category k by the account: the total and the count rise (never past five
  // digits) and the account's byte takes the digit. False when the vote cannot be taken.
  bool cast(int32_t account, int k);

  [[nodiscard]] bool has_elaboration() const;
  // The elaboration's lines (empty without one).
  [[nodiscard]] std::vector<std::string> elaboration() const;
  // Lines written from byte 1800, each ended by CR, as many as fit.
  void set_elaboration(const std::vector<std::string>& lines);

  [[nodiscard]] std::string bytes() const { return encode_record(topic_); }

 private:
  VoteTopic topic_;
};

// count * 100 / total in whole numbers, rounded down; 0 when total is not above 0.
[[nodiscard]] int64_t percent(int64_t count, int64_t total);

}  // namespace tw::store
