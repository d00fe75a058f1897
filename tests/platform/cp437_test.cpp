/*
 * Checks the conversions between code page 437 bytes and Unicode in both directions, together with
 * the UTF-8 encoder and the decoder that takes one byte at a time. Most tests walk a table of
 * inputs and expected results, and no state passes from one test to another. The sweep over byte
 * values feeds the result of one conversion into the other, so a change to either mapping has to
 * keep the two in step.
 */
#include "platform/core/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace tw::platform {
namespace {

TEST(Cp437, GlyphsOfSampleBytes) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'},      {0x1B, U'←'}, {0x1F, U'▼'},
      {'A', U'A'},  {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},      {0xAB, U'½'}, {0xAC, U'¼'},
      {0xB3, U'│'}, {0xC4, U'─'}, {0xC5, U'┼'}, {0xCE, U'╬'},      {0xDA, U'┌'}, {0xDB, U'█'},
      {0xE0, U'α'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF9, U'∙'},      {0xFA, U'·'}, {0xFB, U'√'},
      {0xFC, U'ⁿ'}, {0xFD, U'²'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : cases)
    EXPECT_EQ(cp437_to_unicode(byte), glyph) << int{byte};
}

TEST(Cp437, EveryGlyphIsDistinctAndMapsBackToItsByte) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0x00 shows as a space, the glyph that byte 0x20 also has.
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " shares its glyph";
    // Glyphs in the ASCII range are left out of the way back. Low bytes with a picture glyph are
    // still covered: 0x01 gives U+263A, which must return to 1.
    if (glyph >= 0x80) {
      EXPECT_EQ(unicode_to_cp437(glyph), b) << b;
    }
  }
}

// Several code points may share one byte: U+03B2 goes to 0xE1, whose own glyph is U+00DF. An empty
// optional means that the code page has no equivalent.
TEST(Cp437, UnicodeToCp437TakesAsciiAndCommonEquivalents) {
  const std::pair<char32_t, std::optional<uint8_t>> cases[] = {
      {U'\r', 13},      {U'~', '~'},      {U'\u00A0', 0xFF},   {U'\u2019', '\''},
      {U'\u201C', '"'}, {U'\u2013', '-'}, {U'\u03B2', 0xE1},   {U'\u2211', 0xE4},
      {U'\u20AC', {}},  {U'\u4E2D', {}},  {U'\U0001F600', {}},
  };
  for (const auto& [code_point, byte] : cases)
    EXPECT_EQ(unicode_to_cp437(code_point), byte) << static_cast<uint32_t>(code_point);
}

TEST(Cp437, Utf8Encoding) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u2500', "\xE2\x94\x80"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {char32_t{0xD800}, "\xEF\xBF\xBD"},  // a lone surrogate is not encodable
      {char32_t{0x110000}, "\xEF\xBF\xBD"},
  };
  for (const auto& [code_point, utf8] : cases) {
    std::string out;
    append_utf8(out, code_point);
    EXPECT_EQ(out, utf8) << static_cast<uint32_t>(code_point);
  }
  // Byte 0x01 comes out as its picture glyph, not as a control character.
  EXPECT_EQ(cp437_glyphs_to_utf8("\xDA\xC4\xBF A\x01"),
            "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 A\xE2\x98\xBA");
}

TEST(Cp437, Utf8DecoderReportsBrokenSequencesAndResynchronises) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"A\xC3\xA9\xE2\x94\x80", U"A\u00E9\u2500"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC3"
       "A",
       U"\uFFFD"
       "A"},                                  // broken off by ASCII: both are reported
      {"\xE2\x94\xC3\xA9", U"\uFFFD\u00E9"},  // broken off by a new lead byte
      {"\x80Z",
       U"\uFFFD"
       "Z"},                        // a stray continuation byte
      {"\xC0\xAF", U"\uFFFD"},      // an overlong slash
      {"\xED\xA0\x80", U"\uFFFD"},  // an encoded surrogate
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& [bytes, expected] : cases) {
    Utf8Decoder decoder;
    std::u32string out;
    // One byte may add no code point, one or two. In E2 94 C3 A9 the first two bytes add nothing,
    // C3 reports U+FFFD and begins a new sequence, and A9 completes U+00E9.
    for (const char c : bytes)
      decoder.feed(static_cast<uint8_t>(c), out);
    EXPECT_EQ(out, expected) << bytes;
    EXPECT_FALSE(decoder.pending());
  }
}

}  // namespace
}  // namespace tw::platform
