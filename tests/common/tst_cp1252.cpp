/*
 * Checks Cp1252ToUtf8 and Utf8ToCp1252 against each other and against fixed tables. The round
 * trips show that no byte is lost, but two errors that cancel out would pass them, so the tables
 * pin each direction by itself. The replacement table feeds Utf8ToCp1252 text that is malformed or
 * has no cp1252 byte.
 */
#include "common/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace velnoris {
namespace {

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  // The counter is an int: an unsigned char would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  // Each byte alone as well, so that no byte leans on its neighbour.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << b;
  }
}

struct KnownMapping {
  unsigned char byte;
  const char* utf8;
};

TEST(Cp1252, KnownMappings) {
  // cp1252 assigns nothing to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they pass as the control code of
  // the same number, so 0x81 becomes U+0081, the bytes C2 81.
  const KnownMapping cases[] = {
      {0x41, "A"},           {0x80, "\u20AC"},      {0x82, "\u201A"},      {0x8A, "\u0160"},
      {0x92, "\u2019"},      {0x96, "\u2013"},      {0x99, "\u2122"},      {0x9F, "\u0178"},
      {0xA0, "\u00A0"},      {0xE9, "\u00E9"},      {0xFF, "\u00FF"},      {0x81, "\xC2\x81"},
      {0x8D, "\xC2\x8D"},    {0x8F, "\xC2\x8F"},    {0x90, "\xC2\x90"},    {0x9D, "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << "byte " << int{c.byte};
    EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << "byte " << int{c.byte};
  }
}

TEST(Cp1252, CaptionWithAccents) {
  // The literals are split because a hex escape takes in every hex digit that follows, and the
  // letter e is one.
  EXPECT_EQ(Cp1252ToUtf8("Entr\xE9" "e_A1"), "Entr\u00E9" "e_A1");
  EXPECT_EQ(Utf8ToCp1252("Porte ferm\u00E9" "e \u20AC"), "Porte ferm\xE9" "e \x80");
}

struct Replacement {
  const char* name;
  std::string utf8;
  std::string cp1252;
};

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
  // The number of marks matters. A sequence cut short counts once (E2 82 gives one), while bytes
  // that can't begin a valid sequence count one by one (E0 80 AF gives three). U+0080 has no byte
  // because 0x80 is the euro sign.
  const Replacement cases[] = {
      {"code point without a byte", "a\u4E2Db", "a?b"},
      {"C1 control that cp1252 replaces", "\xC2\x80", "?"},
      {"four-byte sequence", "\U0001F600", "?"},
      {"lone continuation byte", "a\x80z", "a?z"},
      {"truncated sequence at the end", "ab\xE2\x82", "ab?"},
      {"truncated sequence before ASCII", "\xE2\x82z", "?z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three-byte form", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"invalid lead byte", "\xFF", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.name;
}

TEST(Cp1252, EmptyText) {
  EXPECT_EQ(Cp1252ToUtf8(""), "");
  EXPECT_EQ(Utf8ToCp1252(""), "");
}

}  // namespace
}  // namespace velnoris
