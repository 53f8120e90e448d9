/*
 * Checks that a language code is two or three lowercase ASCII letters and nothing else.
 */
#include "base/language_code.h"

#include <gtest/gtest.h>

TEST(LanguageCode, OnlyPlainCodes) {
  for (char const* ok : {"en", "fr", "deu"}) {
    EXPECT_TRUE(orv::isValidLanguageCode(ok)) << ok;
  }
  for (char const* bad : {"", "e", "abcd", "abcdefghijklmnopq", "../en", "en/fr", "en.txt", "e n", "fr\\x", "é",
                          "Monkey42", "0", "en-US", "fr_FR", "pt-BR", "CON", "Fr", "x1"}) {
    EXPECT_FALSE(orv::isValidLanguageCode(bad)) << bad;
  }
  // The explicit length keeps the zero byte and the "x" in view.
  EXPECT_FALSE(orv::isValidLanguageCode(std::string_view("en\0x", 4)));
}
