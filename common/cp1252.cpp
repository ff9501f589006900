#include "common/cp1252.h"

#include <array>
#include <cstdint>

namespace velnoris {
namespace {

// Code points of the bytes 0x80..0x9F; the five bytes Windows leaves undefined map to the
// C1 control of the same value, so every byte has a code point and back.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOfByte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHighControls[b - 0x80u];
  return b;
}

// The cp1252 byte of a code point, or -1 when it has none.
int ByteOfCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {  // every cp1252 code point lies in the basic plane
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one sequence at text[pos]. Returns the number of bytes consumed (at least 1) and sets
// cp, or sets valid = false for a malformed sequence (the bytes consumed then form its maximal
// valid prefix, replaced by one '?').
std::size_t DecodeOne(std::string_view text, std::size_t pos, char32_t& cp, bool& valid) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  valid = false;
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    cp = lead;
    valid = true;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, cp = lead & 0x07u;
  } else {
    return 1;
  }
  std::size_t used = 1;
  while (used < length) {
    if (pos + used >= text.size()) return used;
    const auto b = static_cast<unsigned char>(text[pos + used]);
    if (!IsContinuation(b)) return used;
    cp = (cp << 6) | (b & 0x3Fu);
    ++used;
    // Reject overlong forms, surrogates and values beyond U+10FFFF as early as they show.
    if (used == 2 && length > 2) {
      const char32_t shifted = cp << (6 * (length - 2));
      if (shifted < minimum || shifted > 0x10FFFF || (shifted >= 0xD800 && shifted <= 0xDFFF)) {
        return 1;
      }
    }
  }
  valid = true;
  return used;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (char c : cp1252) AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    bool valid = false;
    pos += DecodeOne(utf8, pos, cp, valid);
    const int byte = valid ? ByteOfCodePoint(cp) : -1;
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

}  // namespace velnoris
