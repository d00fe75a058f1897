#pragma once
// The text block of a voting topic: 3780 bytes, blank-padded, numbers as decimal digits.
//
//   1-40      the author line          41-70  the date of creation
//   71        the number of categories, one digit 2 to 9
//   72-76     total votes, five digits ("00001" at creation: the author's own vote)
//   50k+27    category k's name, 45 characters (k = 1 to 9)
//   50k+72    category k's votes, five digits
//   549+a     account a's vote: its category digit; blank or "0" when it has not voted
//   1799      ">" when an elaboration follows
//   1800-     the elaboration, lines ended by CR; or "*-*" when there is none
//
// Positions are 1-based, as above. Account numbers past 1249 have no vote byte (the next byte
// belongs to the elaboration): such accounts cannot vote, rather than write into the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::msgbase {

inline constexpr int kMostCategories = 9;
inline constexpr int kCategoryWidth = 45;
inline constexpr int32_t kLastVotingAccount = 1249;
inline constexpr int32_t kMostVotes = 99999;  // what five digits hold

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

  [[nodiscard]] const std::string& bytes() const { return bytes_; }

 private:
  [[nodiscard]] std::string field(int first, int width) const;  // 1-based
  void put(int first, int width, std::string_view text);        // blank-padded, cut to width
  std::string bytes_;
};

// count * 100 / total in whole numbers, rounded down; 0 when total is not above 0.
[[nodiscard]] int64_t percent(int64_t count, int64_t total);

}  // namespace tw::msgbase
