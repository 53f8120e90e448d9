// Every phrase key the core names literally must have an English text, so no
// player ever hears a raw key. Keys built at run time (a prefix plus a number
// or an id) cannot be found this way.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string_view>

#include "base/lang.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

std::string readText(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier or number that ends at position i.
std::string_view tokenBefore(std::string const& src, std::size_t i, bool withQuotes) {
  std::size_t start = i;
  while (start > 0 && (identifierChar(src[start - 1]) || (withQuotes && src[start - 1] == '\''))) {
    --start;
  }
  return std::string_view(src).substr(start, i - start);
}

// A quote inside a number such as 1'000.
bool isDigitSeparator(std::string const& src, std::size_t i) {
  auto const token = tokenBefore(src, i, true);
  return !token.empty() && std::isdigit(static_cast<unsigned char>(token.front()));
}

bool isRawStringStart(std::string const& src, std::size_t i) {
  auto const token = tokenBefore(src, i, false);
  return token == "R" || token == "LR" || token == "uR" || token == "UR" || token == "u8R";
}

// The contents of the string literals of a C++ source; comments and
// character literals are skipped.
std::vector<std::string> stringLiterals(std::string const& src) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < src.size()) {
    char const c = src[i];
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i != std::string::npos) i += 2;
    } else if (c == '\'' && isDigitSeparator(src, i)) {
      ++i;
    } else if (c == '"' && isRawStringStart(src, i)) {
      auto const open = src.find('(', i + 1);
      if (open == std::string::npos) break;
      std::string const close = ")" + src.substr(i + 1, open - i - 1) + "\"";
      auto const end = src.find(close, open + 1);
      if (end == std::string::npos) break;
      out.push_back(src.substr(open + 1, end - open - 1));
      i = end + close.size();
    } else if (c == '"' || c == '\'') {
      std::string text;
      for (++i; i < src.size() && src[i] != c; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) ++i;
        text += src[i];
      }
      if (c == '"') out.push_back(std::move(text));
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// A whole key whose first part is one of the key families: the frame's own,
// "common", "latency", "language", and each game id. A literal ending in "_"
// or "." is the start of a key built at run time.
bool isPhraseKey(std::string const& literal) {
  static std::regex const key(
      "(platform|common|latency|language|archery|archery_intermediate|archery_advanced|"
      "blackjack|hen_sprint|poker|president|hangman)(\\.[a-z0-9_]+)+");
  return std::regex_match(literal, key) && literal.back() != '_';
}

}  // namespace

TEST(PhraseKeys, RecognisesKeysOnly) {
  auto const literals = stringLiterals(
      "say(lang.get(\"platform.welcome\")); // \"platform.in_comment\"\n"
      "/* \"poker.in_block\" */ char q = '\"'; int big = 1'000;\n"
      "f(\"settings.json\", \"Casino/chips\", \"poker_event\", \"blackjack: \", "
      "\"latency.start\");\n"
      "g(\"archery.idle_\" + n, \"blackjack.\" + code, R\"x(common.x)x\", \"a\\\"b\");\n");
  std::vector<std::string> keys;
  for (auto const& l : literals) {
    if (isPhraseKey(l)) keys.push_back(l);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"platform.welcome", "latency.start", "common.x"}));
  EXPECT_EQ(literals.back(), "a\"b");
}

TEST(PhraseKeys, EveryKeyNamedInTheCoreAndTheHostHasAnEnglishText) {
  fs::path const root(ORV_SOURCE_DIR);
  orv::Lang::Table english;
  ASSERT_TRUE(orv::Lang::parse(root / "resources" / "Lang" / "en.txt", english));

  // The terminal host hands the core phrase keys to say as well.
  for (char const* folder : {"orv_core", "shell"}) {
    std::set<std::string> found;
    for (auto const& entry : fs::recursive_directory_iterator(root / folder)) {
      auto const ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      for (auto const& literal : stringLiterals(readText(entry.path()))) {
        if (!isPhraseKey(literal)) continue;
        found.insert(literal);
        EXPECT_TRUE(english.contains(literal))
            << literal << " (" << fs::relative(entry.path(), root).string() << ") is not in en.txt";
      }
    }
    EXPECT_FALSE(found.empty()) << folder << ": the scan finds the keys its code names";
    if (folder == std::string_view("orv_core")) {
      EXPECT_TRUE(found.contains("language.plural"));
    }
  }
}

// A saved table's title names the part it reached with a key made from the
// game's id: each game with saved tables has the word in every language.
TEST(PhraseKeys, EveryGameWithSavedTablesNamesItsPartInEveryLanguage) {
  fs::path const root(ORV_SOURCE_DIR);
  for (char const* language : {"en", "fr"}) {
    orv::Lang::Table table;
    ASSERT_TRUE(orv::Lang::parse(root / "resources" / "Lang" / (std::string(language) + ".txt"), table));
    for (char const* game : {"blackjack", "poker", "president", "hangman", "archery"})
      EXPECT_TRUE(table.contains(std::string(game) + ".saved_part")) << language << ": " << game;
  }
}
