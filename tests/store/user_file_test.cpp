/*
 * Tests the user file, the sorted name index beside it, and the search that joins them. make_users
 * writes accounts and the user count, update_index or make_index supplies the index, and find_user
 * turns a name into an account number. The two files can disagree, so many tests damage one of
 * them and check that the search gives the right account or 0. An update either rebuilds the index
 * from the user file or inserts the current user, taken from board.user and board.call.
 */
#include "store/users/user_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board/store_access.h"
#include "platform/core/runtime_error.h"
#include "store_fixture.h"

namespace tw::store {
namespace {

using UserFileTest = StoreTest;
using FindUserTest = StoreTest;
using UpdateIndexTest = StoreTest;

IndexEntry entry(const std::string& name, int number) {
  return IndexEntry{FixedText<30>(name), static_cast<int16_t>(number)};
}

// The index of these accounts in the order of a selection sort that takes, for each position,
// the first-found smallest remaining name (so equal names keep the order they were found in).
std::vector<IndexEntry> selection_order(const std::vector<std::string>& names) {
  std::vector<IndexEntry> rest;
  for (size_t k = 0; k < names.size(); ++k)
    rest.push_back(entry(names[k], static_cast<int>(k + 1)));
  std::vector<IndexEntry> sorted;
  while (!rest.empty()) {
    size_t smallest = 0;
    // The strict comparison keeps the first of equal names, and erase leaves the rest in order, so
    // equal names stay in account order.
    for (size_t j = 1; j < rest.size(); ++j) {
      if (rest[j].name.view() < rest[smallest].name.view()) smallest = j;
    }
    sorted.push_back(rest[smallest]);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(smallest));
  }
  return sorted;
}

TEST_F(UserFileTest, WritesAndReadsWholeRecordsInPlace) {
  UserRecord seven;
  seven.name = "SEVEN";
  seven.security_level = 70;
  // A byte in an unused field must survive the round trip too, since records are compared whole.
  seven.unused_1528[3] = 'k';
  // Record 7 is written to an empty file, so the file grows to 7 * 1536 = 10752 bytes with six
  // unwritten records before it.
  write_user(board, 7, seven);
  EXPECT_EQ(pc.read_file(kUsers).size(), 7U * 1536);
  UserRecord two;
  two.name = "TWO";
  write_user(board, 2, two);
  // Record n starts at byte (n - 1) * 1536, and record 2 fills its place in the gap without moving
  // record 7.
  EXPECT_EQ(pc.read_file(kUsers).substr(1536, 1536), encode_record(two));
  EXPECT_EQ(read_user(board, 7), seven);
  EXPECT_EQ(read_user(board, 2), two);
  EXPECT_EQ(user_records(board), 7);

  // A record never written (inside or beyond the file) reads as NUL bytes.
  const std::string nul(1536, '\0');
  EXPECT_EQ(encode_record(read_user(board, 4)), nul);
  EXPECT_EQ(encode_record(read_user(board, 100)), nul);

  EXPECT_EQ(user_name(board, 7), "SEVEN");
  // user_name answers an empty string for a number without an account, whereas read_user and
  // write_user throw for numbers below 1.
  EXPECT_EQ(user_name(board, 0), "");
  EXPECT_EQ(user_name(board, -3), "");
  EXPECT_EQ(user_name(board, 8), "");

  UserRecord ignored;
  EXPECT_THROW(read_user(board, 0, ignored), platform::RuntimeError);
  EXPECT_THROW(write_user(board, -1, ignored), platform::RuntimeError);
}

TEST_F(FindUserTest, WithOneAccountChecksOnlyAccountOne) {
  make_users({"SYSOP"});
  make_index({entry("SYSOP", 1)});
  int reads = 0;
  EXPECT_EQ(find_user(board, "SYSOP", &reads), 1);
  EXPECT_EQ(find_user(board, "SYSOP   ", &reads), 1);
  EXPECT_EQ(find_user(board, "NOBODY", &reads), 0);
  // The counter stays at 0 because reads counts index records, and with one account the search
  // does not look at the index.
  EXPECT_EQ(reads, 0);
  // No index at all, but accounts: still account 1 is the only candidate.
  make_index({});
  EXPECT_EQ(find_user(board, "SYSOP"), 1);
  board.counters.user_count = 0;
  EXPECT_EQ(find_user(board, "SYSOP"), 0);
}

TEST_F(FindUserTest, FindsEveryNameOfASortedIndexAndNothingElse) {
  for (const int n : {2, 3, 4, 5, 7, 8, 16, 33, 100}) {
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k)
      names.push_back("USER " + std::string(1, static_cast<char>('A' + k % 26)) +
                      std::to_string(1000 + k * 7 % n));
    make_users(names);
    // make_users leaves the index file alone, so it has to be rebuilt before the searches.
    update_index(board, 2);
    int max_reads = 0;
    for (int k = 1; k <= n; ++k) {
      int reads = 0;
      EXPECT_EQ(find_user(board, names[static_cast<size_t>(k - 1)], &reads), k) << n << " " << k;
      max_reads = std::max(max_reads, reads);
      // Names next to a real one, that the search ends beside.
      EXPECT_EQ(find_user(board, names[static_cast<size_t>(k - 1)] + "X"), 0);
      EXPECT_EQ(find_user(board, names[static_cast<size_t>(k - 1)].substr(0, 6)), 0);
    }
    EXPECT_EQ(find_user(board, "AAAA"), 0);
    EXPECT_EQ(find_user(board, "ZZZZ"), 0);
    EXPECT_EQ(find_user(board, ""), 0);
    // An index name holds 30 characters, so a name of 31 cannot match and must not be found by its
    // first 30.
    EXPECT_EQ(find_user(board, std::string(31, 'U')), 0);
    // Holds the search to the cost of halving: for 100 names log2(101) is about 6.7, which allows
    // 7 + 1 = 8 index reads.
    EXPECT_LE(max_reads, static_cast<int>(std::ceil(std::log2(n + 1))) + 1) << n;
  }
}

TEST_F(FindUserTest, NeverGivesAWrongAccountWhateverTheIndexHolds) {
  const std::vector<std::string> names = {"ALICE", "BOB",   "CAROL", "DAVE",  "*-*",
                                          "ERIN",  "FRANK", "*-*",   "GRACE", "HEIDI"};
  make_users(names);
  // A miss counts as sound, because a damaged index may hide a name. What must not happen is an
  // account whose name in the user file differs. Either account is right for the repeated "*-*".
  const auto answer_is_sound = [&](const std::string& name) {
    const int16_t found = find_user(board, name);
    if (found == 0) return true;
    return found >= 1 && found <= board.counters.user_count &&
           names[static_cast<size_t>(found - 1)] == name;
  };
  // The fixed seed gives the same damaged files on each run, so a failing round can be repeated.
  std::mt19937 rng(1992);
  for (int round = 0; round < 300; ++round) {
    std::vector<IndexEntry> garbage;
    const int records = static_cast<int>(rng() % 14);
    for (int k = 0; k < records; ++k) {
      const std::string& name = names[rng() % names.size()];
      // Numbers out of range, negative, wrong for the name; some names garbled.
      const int number = static_cast<int>(rng() % 40) - 10;
      garbage.push_back(entry(rng() % 5 == 0 ? name + "?" : name, number));
    }
    std::string bytes = encode_records(garbage);
    // Cuts up to two bytes, which reaches into the last record's number. The min keeps an empty
    // index from wrapping the unsigned size below zero.
    bytes.resize(bytes.size() - std::min<size_t>(bytes.size(), rng() % 3));  // truncated too
    pc.write_file(kAlpha, bytes);
    reopen();
    for (const std::string& name : names)
      EXPECT_TRUE(answer_is_sound(name)) << name << " round " << round;
  }
}

TEST_F(FindUserTest, AUserFileShorterThanTheCountIsNoProblem) {
  make_users({"ALICE", "BOB", "CAROL"});
  update_index(board, 2);
  board.counters.user_count = 500;  // BBSDATA.@SC claims more accounts than the file holds
  make_index({entry("ALICE", 1), entry("BOB", 2), entry("CAROL", 3), entry("ZED", 400)});
  EXPECT_EQ(find_user(board, "CAROL"), 3);
  // 400 is within the claimed count of 500 but past the three records of the file, so the count
  // alone is not enough to accept an index entry.
  EXPECT_EQ(find_user(board, "ZED"), 0);
  update_index(board, 2);
  // A rebuild goes by the records in the file too, and does not add entries up to the claimed 500.
  EXPECT_EQ(index().size(), 3U);
}

TEST_F(UpdateIndexTest, RebuildGivesTheSelectionSortsOrder) {
  // The repeated names test that ties keep account order: BOB is accounts 3 and 6, and the deleted
  // ones are 2, 5 and 8. ANN and ANNE test a name that begins another.
  const std::vector<std::string> names = {"MARY", "*-*", "BOB",  "ANN", "*-*",       "BOB",
                                          "ZOE",  "*-*", "ANNE", "ann", "\x80LATIN", "AL BUNDY"};
  make_users(names);
  update_index(board, 2);
  EXPECT_EQ(index(), selection_order(names));
  EXPECT_EQ(pc.read_file(kAlpha).size(), 33U * names.size() - 1);
  EXPECT_EQ(index().front(), entry("*-*", 2));  // deleted accounts sort before letters

  std::mt19937 rng(5);
  std::vector<std::string> many;
  // Two letters from 4 and 3 choices make only 12 different names, so 300 accounts hold many equal
  // ones.
  for (int k = 0; k < 300; ++k)
    many.push_back(std::string(1, static_cast<char>('A' + rng() % 4)) +
                   std::string(1, static_cast<char>('A' + rng() % 3)));
  make_users(many);
  update_index(board, 0);
  EXPECT_EQ(index(), selection_order(many));

  make_users({});
  update_index(board, 2);
  // Without accounts the file is empty; the size rule of 33 * N - 1 holds only from one record up.
  EXPECT_EQ(pc.read_file(kAlpha), "");
}

TEST_F(UpdateIndexTest, InsertMarksTheReusedAccountAndPlacesTheNewName) {
  // Account 7 was deleted; a new user, MARY, takes it over.
  std::vector<std::string> names = {"SYSOP", "BOB", "CAROL", "DAVE", "ERIN", "FRANK", "*-*"};
  make_users(names);
  update_index(board, 2);
  ASSERT_EQ(find_user(board, "*-*"), 7);
  names[6] = "MARY";
  // Writes the new name to the user file but leaves the index as it was, with account 7 still
  // under "*-*", which is the state the insert starts from.
  make_users(names);
  board.user.name = "MARY";
  board.call.account_number = 7;
  update_index(board, 1);
  // The old entry is renamed to "*-*!" and not taken out, so seven accounts now have eight
  // entries. The changed name keeps a search for a deleted account from being offered account 7
  // again, and MARY goes between FRANK and SYSOP.
  EXPECT_EQ(index(), (std::vector<IndexEntry>{entry("*-*!", 7), entry("BOB", 2), entry("CAROL", 3),
                                              entry("DAVE", 4), entry("ERIN", 5), entry("FRANK", 6),
                                              entry("MARY", 7), entry("SYSOP", 1)}));
  EXPECT_EQ(find_user(board, "MARY"), 7);
  EXPECT_EQ(find_user(board, "*-*"), 0);

  // A name after every other one goes at the end.
  names.push_back("ZACK");
  make_users(names);
  board.user.name = "ZACK";
  board.call.account_number = 8;
  update_index(board, 1);
  EXPECT_EQ(index().back(), entry("ZACK", 8));
  // Eight accounts and the one marked entry, which later inserts leave in place.
  EXPECT_EQ(index().size(), 9U);
  EXPECT_EQ(find_user(board, "ZACK"), 8);
}

TEST_F(UpdateIndexTest, InsertFallsBackToARebuild) {
  // With one account, or a name holding '*', the index is rebuilt from the user file.
  make_users({"SYSOP"});
  // Neither entry matches the user file, so an insert would leave them behind; their absence below
  // shows that the index was built anew.
  make_index({entry("STALE", 9), entry("JUNK", 3)});
  board.user.name = "SYSOP";
  board.call.account_number = 1;
  update_index(board, 1);
  EXPECT_EQ(index(), (std::vector<IndexEntry>{entry("SYSOP", 1)}));

  // Two accounts are enough for an insert, so here it is the '*' in the name that brings the
  // rebuild.
  make_users({"SYSOP", "*-*"});
  make_index({entry("SYSOP", 1), entry("OLD NAME", 2)});
  board.user.name = "*-*";
  board.call.account_number = 2;
  update_index(board, 1);
  EXPECT_EQ(index(), (std::vector<IndexEntry>{entry("*-*", 2), entry("SYSOP", 1)}));
}

TEST(IndexFile, HoldsNRecordsIn33NMinus1Bytes) {
  // A record is 32 bytes, a 30-byte name and a 2-byte number, with one byte between records and
  // none after the last. So 64 bytes hold one record and 65 hold two.
  for (const auto& [size, records] : std::vector<std::pair<size_t, size_t>>{
           {0, 0}, {31, 0}, {32, 1}, {33, 1}, {64, 1}, {65, 2}, {33 * 100 - 1, 100}}) {
    EXPECT_EQ(decode_records<IndexEntry>(std::string(size, 'x')).size(), records) << size;
  }
  const std::string bytes =
      encode_records(std::vector<IndexEntry>{entry("ANN", 2), entry("BOB", -1)});
  // The number is stored low byte first, so 2 is 02 00 and -1 is FF FF. The length 3 is given
  // because the literal contains a NUL.
  EXPECT_EQ(bytes, "ANN" + std::string(27, ' ') + std::string("\x02\x00 ", 3) + "BOB" +
                       std::string(27, ' ') + "\xFF\xFF");
  EXPECT_EQ(decode_records<IndexEntry>(bytes),
            (std::vector<IndexEntry>{entry("ANN", 2), entry("BOB", -1)}));
}

TEST(ProperCase, CapitalisesEachWord) {
  // A new word starts after a blank, a hyphen, a full stop or a digit, but not after an
  // apostrophe: "c3po" becomes "C3Po" while "O'NEIL" becomes "O'neil". Blanks at both ends are
  // dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"JOHN O'NEIL-SMITH", "John O'neil-Smith"},
      {"  MARY-ANN  ", "Mary-Ann"},
      {"r2d2 AND c3po", "R2D2 And C3Po"},
      {"THE.DUDE", "The.Dude"},
      {"", ""},
      {"   ", ""},
      {"x", "X"},
  };
  for (const auto& [name, shown] : cases)
    EXPECT_EQ(ProperCase(name), shown) << name;
}

}  // namespace
}  // namespace tw::store
