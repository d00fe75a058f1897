#include "platform/core/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace tw::platform {
namespace {

// What each byte shows on the PC screen. The control codes have glyphs of their own in the
// character generator; 0x00 and 0xFF (the no-break space) show as blanks.
constexpr std::array<char32_t, 256> kGlyphs = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t kLow[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
  };
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
  };
  for (size_t i = 0; i < 32; ++i)
    t[i] = kLow[i];
  for (size_t i = 32; i < 127; ++i)
    t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (size_t i = 0; i < 128; ++i)
    t[128 + i] = kHigh[i];
  return t;
}();

// Characters a UTF-8 client may send for something code page 437 shows with another code point:
// look-alike letters and symbols, and typographic punctuation that word processors and phones
// put in for the plain forms.
constexpr std::pair<char32_t, uint8_t> kEquivalents[] = {
    {0x00A6, 0xB3},  // broken bar
    {0x00D8, 0xED},  // capital O with stroke
    {0x00F0, 0xEB},  // eth
    {0x00F8, 0xED},  // small o with stroke
    {0x03B2, 0xE1},  // small beta
    {0x03A0, 0xE3},  // capital pi
    {0x03BC, 0xE6},  // small mu
    {0x03D5, 0xED},  // phi symbol
    {0x03F5, 0xEE},  // lunate epsilon
    {0x2010, '-'},   // hyphen
    {0x2011, '-'},   // non-breaking hyphen
    {0x2012, '-'},   // figure dash
    {0x2013, '-'},   // en dash
    {0x2014, '-'},   // em dash
    {0x2018, '\''},  // left single quotation mark
    {0x2019, '\''},  // right single quotation mark
    {0x201A, ','},   // single low quotation mark
    {0x201B, '\''},  // single high reversed quotation mark
    {0x201C, '"'},   // left double quotation mark
    {0x201D, '"'},   // right double quotation mark
    {0x201E, '"'},   // double low quotation mark
    {0x2032, '\''},  // prime
    {0x2033, '"'},   // double prime
    {0x2126, 0xEA},  // ohm sign
    {0x2202, 0xEB},  // partial differential
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of
    {0x2211, 0xE4},  // n-ary summation
    {0x2212, '-'},   // minus sign
    {0x2215, '/'},   // division slash
    {0x2216, '\\'},  // set minus
    {0x2223, 0xB3},  // divides
    {0x22C5, 0xFA},  // dot operator
    {0x25AA, 0xFE},  // black small square
    {0x25CF, 0x07},  // black circle
    {0x25FC, 0xFE},  // black medium square
    {0x25FE, 0xFE},  // black medium small square
};

struct Reverse {
  char32_t code_point;
  uint8_t byte;
};

// Every glyph back to its byte, then the equivalents, sorted by code point for a binary search.
constexpr auto kReverse = [] {
  constexpr size_t kEquivalentCount = std::size(kEquivalents);
  std::array<Reverse, 256 + kEquivalentCount> table{};
  size_t n = 0;
  for (size_t b = 0; b < 256; ++b)
    table[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
  for (const auto& [cp, byte] : kEquivalents)
    table[n++] = {cp, byte};
  std::sort(table.begin(), table.end(), [](const Reverse& a, const Reverse& b) {
    return a.code_point < b.code_point || (a.code_point == b.code_point && a.byte < b.byte);
  });
  return table;
}();

// Outside ASCII each code point has one byte: an equivalent never shadows a glyph.
static_assert([] {
  for (size_t i = 1; i < kReverse.size(); ++i) {
    if (kReverse[i].code_point >= 0x80 && kReverse[i].code_point == kReverse[i - 1].code_point) {
      return false;
    }
  }
  return true;
}());

}  // namespace

char32_t cp437_to_unicode(uint8_t b) {
  return kGlyphs[b];
}

std::optional<uint8_t> unicode_to_cp437(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  const auto* it = std::lower_bound(
      kReverse.begin(), kReverse.end(), c,
      [](const Reverse& entry, char32_t value) { return entry.code_point < value; });
  if (it == kReverse.end() || it->code_point != c) return std::nullopt;
  return it->byte;
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string cp437_glyphs_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes)
    append_utf8(out, kGlyphs[static_cast<uint8_t>(c)]);
  return out;
}

void Utf8Decoder::feed(uint8_t byte, std::u32string& out) {
  if (needed_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--needed_ > 0) return;
      // Overlong forms, surrogates and values past the last plane are not characters.
      const bool valid = code_point_ >= minimum_ && code_point_ <= 0x10FFFF &&
                         !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
      out.push_back(valid ? code_point_ : U'\uFFFD');
      return;
    }
    needed_ = 0;
    out.push_back(U'\uFFFD');
  }
  if (byte < 0x80) {
    out.push_back(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    needed_ = 1;
    minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    needed_ = 2;
    minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    needed_ = 3;
    minimum_ = 0x10000;
  } else {
    out.push_back(U'\uFFFD');
  }
}

}  // namespace tw::platform
