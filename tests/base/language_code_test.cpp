#include "base/language_code.h"

#include <gtest/gtest.h>

TEST(LanguageCode, OnlyShortCodesOfSafeCharacters) {
  for (char const* ok : {"en", "fr", "pt-BR", "zh_Hant", "x1", "abcdefghijklmnop"}) {
    EXPECT_TRUE(orv::isValidLanguageCode(ok)) << ok;
  }
  for (char const* bad : {"", "abcdefghijklmnopq", "../en", "en/fr", "en.txt", "e n", "fr\\x", "é"}) {
    EXPECT_FALSE(orv::isValidLanguageCode(bad)) << bad;
  }
  EXPECT_FALSE(orv::isValidLanguageCode(std::string_view("en\0x", 4)));
}
