#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string asCp437(const char* utf8) {
  std::string out;
  appendUtf8AsCp437(utf8, out);
  return out;
}

TEST(Cp437, EveryCharacterOfTheUpperHalfComesBackFromItsUtf8) {
  for (int c = 0x80; c <= 0xFF; ++c) {
    std::string utf8;
    appendCp437AsUtf8(static_cast<unsigned char>(c), utf8);
    EXPECT_EQ(asCp437(utf8.c_str()), std::string(1, static_cast<char>(c))) << std::hex << c;
  }
}

TEST(Cp437, WhatTheCodePageLacksOrIsNotUtf8BecomesAQuestionMark) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"grafici/sen x.png", "grafici/sen x.png"},
      {"perché.svg", "perch\x82.svg"},
      {"\xE2\x82\xAC", "?"},          // the euro sign
      {"\xF0\x9F\x98\x80", "?"},      // a character beyond the first plane
      {"a\tb\nc\x7F", "a?b?c?"},      // control characters
      {"\xFF", "?"},                  // not a lead byte
      {"\xC3", "?"},                  // cut short
      {"\xC3(", "?("},                // a lead byte without its follower
      {"\xC0\xA8", "??"},             // an overlong form
      {"\xED\xA0\x80", "???"},        // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(asCp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
