// The record kit: a layout lists each field once, and the encoder, the decoder, the size check
// and the file of records all come from it.
#include "store/kit/record_file.h"

#include <gtest/gtest.h>

#include "platform/core/runtime_error.h"
#include "support/test_pc.h"

namespace tw::store {
namespace {

// A record with a field of every kind, and a last byte that is never written.
struct Sample {
  FixedText<5> name;
  int16_t small = 0;
  int32_t large = 0;
  float factor = 0;
  std::array<char, 3> spare{};
  // The offsets run without a gap: name 0 to 4, small 5 and 6, large 7 to 10, factor 11 to 14,
  // spare 15 to 17. Byte 18 belongs to the record's size but not to what a write puts out.
  static constexpr auto kLayout = record_layout<19>(
      field(0, &Sample::name), field(5, &Sample::small), field(7, &Sample::large),
      field(11, &Sample::factor), field(15, &Sample::spare), never_written(18, 1));
  bool operator==(const Sample&) const = default;
};

static_assert(kRecordSize<Sample> == 19 && kWrittenSize<Sample> == 18);
// The size check, on layouts that are wrong.
static_assert(layout_fault<7>(field(0, &Sample::name), field(6, &Sample::small)) ==
              LayoutFault::kGapOrOverlap);
// The name fills bytes 0 to 4, so a field at 4 overlaps its last byte.
static_assert(layout_fault<7>(field(0, &Sample::name), field(4, &Sample::small)) ==
              LayoutFault::kGapOrOverlap);
// Byte 0 belongs to no field; a gap at the start counts like one in the middle.
static_assert(layout_fault<7>(field(1, &Sample::name), field(6, &Sample::small)) ==
              LayoutFault::kGapOrOverlap);
// The fields end at 7 bytes while the record claims 8; a spare byte has to be listed to count.
static_assert(layout_fault<8>(field(0, &Sample::name), field(5, &Sample::small)) ==
              LayoutFault::kWrongSize);
// Leaving bytes out works only at the end, where a write can simply stop early; in the middle, the
// fields after them would have to shift.
static_assert(layout_fault<8>(field(0, &Sample::name), never_written(5, 1),
                              field(6, &Sample::small)) == LayoutFault::kNeverWrittenNotLast);
static_assert(layout_fault<7>(field(0, &Sample::name), field(5, &Sample::small)) ==
              LayoutFault::kNone);

// Hand-made bytes: "ANNE ", -2, 70000, 0.5 (3F000000h), "xyz".
const std::string kSampleBytes = std::string("ANNE ") + std::string("\xFE\xFF", 2) +
                                 std::string("\x70\x11\x01\x00", 4) +
                                 std::string("\x00\x00\x00\x3F", 4) + "xyz";

// Holds the same values as kSampleBytes, so encoding and decoding can each be checked against
// bytes written by hand, not only against each other.
Sample anne() {
  Sample s;
  s.name = "ANNE";
  s.small = -2;
  s.large = 70000;
  s.factor = 0.5F;
  s.spare = {'x', 'y', 'z'};
  return s;
}

// Decoding accepts 18 bytes, the written part, or 19, the full size, and ignores the content of
// the last one. With 17 or 20 bytes it throws.
TEST(RecordLayout, EncodesAndDecodesEveryKindAtItsOffset) {
  EXPECT_EQ(encode_record(anne()), kSampleBytes);
  EXPECT_EQ(decode_record<Sample>(kSampleBytes), anne());
  EXPECT_EQ(decode_record<Sample>(kSampleBytes + "?"), anne()) << "the never-written byte";
  EXPECT_THROW((void)decode_record<Sample>(kSampleBytes.substr(1)), std::invalid_argument);
  EXPECT_THROW((void)decode_record<Sample>(kSampleBytes + "??"), std::invalid_argument);

  // A file of records: the never-written bytes between records as blanks, none after the last.
  Sample bob = anne();
  bob.name = "BOB";
  // Two records take 18 + 1 + 18 = 37 bytes. With one byte less the second has only 17, too few
  // for its written part, and is dropped without an error.
  const std::string two = encode_records(std::vector<Sample>{anne(), bob});
  EXPECT_EQ(two, kSampleBytes + " " + encode_record(bob));
  EXPECT_EQ(decode_records<Sample>(two), (std::vector<Sample>{anne(), bob}));
  EXPECT_EQ(decode_records<Sample>(two.substr(0, two.size() - 1)), std::vector<Sample>{anne()})
      << "a last record cut short is left out";
}

// A record that holds a row of records: element k at k times the element's size.
struct Name {
  FixedText<5> name;
  static constexpr auto kLayout = record_layout<5>(field(0, &Name::name));
};
struct Names {
  int16_t count = 0;
  std::array<Name, 3> names;
  // Two bytes of count and three names of 5 bytes make 17; an array of records takes part in the
  // size check like a plain field.
  static constexpr auto kLayout =
      record_layout<17>(field(0, &Names::count), field(2, &Names::names));
};
static_assert(layout_fault<16>(field(0, &Names::count), field(2, &Names::names)) ==
              LayoutFault::kWrongSize);

TEST(RecordLayout, ARowOfRecordsLiesElementAfterElement) {
  Names n;
  n.names[0].name = "ANN";
  n.names[2].name = "BOB";
  n.count = 2;
  // The explicit length 2 keeps the NUL, at which a plain literal would end. The name that was
  // never set is written as five blanks, so "BOB" still starts at its own offset, 12.
  EXPECT_EQ(encode_record(n), std::string("\x02\x00", 2) + "ANN       BOB  ");
  const Names back = decode_record<Names>(std::string("\x03\x00", 2) + "ZOE  ANN  ABCDE");
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.names[0].name.str(), "ZOE  ");
  EXPECT_EQ(back.names[2].name.str(), "ABCDE");
}

// The file exists but is empty at the start. Each reopen() gives a new RecordFile on the same
// path, so a test can look at the disk state through a fresh object.
class RecordFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "C:\\DATA\\SAMPLE.@SC";
  RecordFileTest() { pc.write_file(kPath, ""); }
  RecordFile<Sample> reopen() { return RecordFile<Sample>(pc.dos(), kPath); }
  testing::TestPc pc;
};

// Record n starts at (n - 1) * 19, and a last record counts once its 18 written bytes are there.
// Reading past the end gives a record of NUL bytes, not an error.
TEST_F(RecordFileTest, CountsWholeRecordsAndTakesACutRecordForAbsent) {
  RecordFile<Sample> file = reopen();
  EXPECT_EQ(file.count(), 0);
  EXPECT_EQ(file.append(anne()), 1);
  EXPECT_EQ(pc.read_file(kPath), kSampleBytes) << "a write puts the written part only";
  Sample bob = anne();
  bob.name = "BOB";
  // Record 3 starts at byte 38 while the file has only 18, so the space between, with the whole of
  // record 2 in it, is filled with NUL bytes.
  file.write(3, bob);  // past the end: record 2 reads as NUL bytes
  EXPECT_EQ(file.count(), 3);
  EXPECT_EQ(file.read(2), nul_record<Sample>());
  EXPECT_EQ(file.read(3), bob);
  // A range that runs past the end is cut to the records present, without NUL records added to
  // fill it.
  EXPECT_EQ(file.read_range(2, 5), (std::vector<Sample>{nul_record<Sample>(), bob}));
  EXPECT_EQ(file.read_field(3, &Sample::large), 70000);
  EXPECT_EQ(file.read_fields(1, 9, &Sample::small), (std::vector<int16_t>{-2, 0, -2}));

  // A record cut short at the end of the file is not a record.
  for (const size_t cut : {1U, 10U}) {
    pc.write_file(kPath, pc.read_file(kPath).substr(0, 2 * 19 + cut));
    file = reopen();
    EXPECT_EQ(file.count(), 2) << cut;
    EXPECT_FALSE(file.contains(3));
    EXPECT_EQ(file.read(3), nul_record<Sample>()) << cut;
    EXPECT_EQ(file.read_field(3, &Sample::name), FixedText<5>(std::string(5, '\0')));
    EXPECT_EQ(file.read_all().size(), 2U);
  }
  // The new record goes to byte 38, where the cut one began, and not to the end of the file, which
  // would put it off the 19-byte grid.
  EXPECT_EQ(file.append(bob), 3) << "an append writes over the cut record";
  EXPECT_EQ(file.read(3), bob);
  // 56 bytes: the last record lacks its never-written byte.
  EXPECT_EQ(file.length(), 3 * 19 - 1);
}

// Record numbers start at 1, so 0 and below are refused for reads and writes alike, unlike numbers
// past the end. A file that was closed, never opened or has a bad name raises the same error type.
TEST_F(RecordFileTest, ABadNumberOrAClosedFileIsARunTimeError) {
  RecordFile<Sample> file = reopen();
  for (const int32_t n : {0, -1}) {
    try {
      (void)file.read(n);
      // Reached only if the read did not throw.
      ADD_FAILURE() << n;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), platform::ErrorNumber::kBadRecordNumber);
      EXPECT_NE(std::string(e.what()).find(kPath), std::string::npos) << e.what();
    }
    EXPECT_THROW(file.write(n, anne()), platform::RuntimeError);
  }
  file.close();
  EXPECT_THROW((void)file.read(1), platform::RuntimeError);
  EXPECT_THROW(RecordFile<Sample>().replace_all({}), platform::RuntimeError);
  EXPECT_THROW(RecordFile<Sample>(pc.dos(), "C:\\BAD:NAME\\X.@SC"), platform::RuntimeError);
}

// The new content is shorter than the old, so records 3 and 4 must be gone and not left behind the
// two new ones.
TEST_F(RecordFileTest, ReplaceAllRewritesTheFileAtOnceAndKeepsItOpen) {
  RecordFile<Sample> file = reopen();
  for (int k = 0; k < 4; ++k)
    (void)file.append(anne());
  Sample bob = anne();
  bob.name = "BOB";
  file.replace_all({bob, bob});
  EXPECT_EQ(pc.read_file(kPath), encode_records(std::vector<Sample>{bob, bob}));
  EXPECT_EQ(file.count(), 2);
  EXPECT_EQ(file.append(anne()), 3) << "still open, on the new file";
  // Reading through a second object shows that the append reached the file now under this path,
  // not the one that was replaced.
  EXPECT_EQ(reopen().read(3), anne());
}

}  // namespace
}  // namespace tw::store
