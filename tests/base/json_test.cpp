/*
 * Checks how JSON text is read and how typed values are taken from it. Unreadable input has to
 * give nlohmann's discarded value instead of an exception. The typed readers take a key and a
 * fallback, and the numeric ones also a range: a value of the wrong kind gives the fallback, while
 * a number outside the range gives the nearest bound.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using nlohmann::json;
using orv::test::TempDir;
using orv::test::writeFile;

TEST(Json, ParseNeverThrows) {
  EXPECT_EQ(orv::parseJson(R"({"a": [1, "x"]})")["a"][1], "x");
  for (char const* bad : {"", "{", "{\"a\": 1} x", "// c\n{}", "{\"a\": \"\xff\"}", "[1,]"}) {
    EXPECT_TRUE(orv::parseJson(bad).is_discarded()) << bad;
  }
  TempDir t;
  EXPECT_TRUE(orv::parseJsonFile(t / "missing.json").is_discarded());
  EXPECT_TRUE(orv::parseJsonFile(t.path()).is_discarded()) << "a folder is not a file";
  writeFile(t / "a.json", "[true]");
  EXPECT_EQ(orv::parseJsonFile(t / "a.json"), json::parse("[true]"));
}

namespace {
// `depth` arrays nested in one another, around `inner`.
std::string nested(int depth, std::string const& inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}
}  // namespace

TEST(Json, DeepNestingIsUnreadable) {
  struct Case {
    std::string text;
    bool readable;
  };
  // Objects count as levels too: one object inside kMaxJsonDepth - 1 arrays just fits, while an
  // empty object inside kMaxJsonDepth arrays is one level too deep.
  for (Case const& c : std::initializer_list<Case>{
           {nested(orv::kMaxJsonDepth), true},
           {nested(orv::kMaxJsonDepth - 1, R"({"a": 1})"), true},
           {nested(orv::kMaxJsonDepth + 1), false},
           {nested(orv::kMaxJsonDepth, "{}"), false},
           {R"({"a": )" + nested(orv::kMaxJsonDepth) + "}", false},
           {nested(100000), false},  // copying or writing this overflows the stack
       }) {
    EXPECT_EQ(!orv::parseJson(c.text).is_discarded(), c.readable) << c.text.substr(0, 80);
  }
}

TEST(Json, TextAndFlagTakeTheFallbackForWrongKinds) {
  auto j = json::parse(R"({"s": "x", "b": false, "n": null, "i": 1})");
  EXPECT_EQ(orv::jsonText(j, "s", "d"), "x");
  EXPECT_FALSE(orv::jsonFlag(j, "b", true));
  for (char const* key : {"n", "i", "missing"}) {
    EXPECT_EQ(orv::jsonText(j, key, "d"), "d") << key;
    EXPECT_TRUE(orv::jsonFlag(j, key, true)) << key;
  }
  // With no fallback given, a wrong kind reads as empty text.
  EXPECT_EQ(orv::jsonText(j, "b"), "");
  EXPECT_EQ(orv::jsonText(json::array({"s"}), "s", "d"), "d") << "not an object";
  EXPECT_EQ(orv::jsonMember(json("s"), "s"), nullptr);
}

TEST(Json, IntegersClampBeforeNarrowing) {
  struct Case {
    char const* value;
    int expected;  // read as int32 with fallback 7, range -5..50
  };
  for (Case c : std::initializer_list<Case>{
           {"42", 42},
           {"-3", -3},
           {"-90", -5},
           {"250", 50},
           {"4294967306", 50},             // 2^32 + 10: a narrowing cast first would give 10
           {"18446744073709551615", 50},  // beyond int64
           {"-9223372036854775808", -5},
           {"55.5", 7},
           {"1e20", 7},  // not an integer
           {"\"5\"", 7},
           {"true", 7},
           {"null", 7},
           {"{}", 7},
       }) {
    // The value is pasted in as raw JSON, so "5" in quotes arrives as a string and 1e20 as a
    // floating-point number; both give the fallback 7, not a bound.
    auto j = json::parse(std::string(R"({"k": )") + c.value + "}");
    EXPECT_EQ(orv::jsonInteger<int>(j, "k", 7, -5, 50), c.expected) << c.value;
  }
  auto j = json::parse(R"({"wrap": 4294967297, "big": 9223372036854775808})");
  // Without a range the target type's own limits apply: 4294967297 is 2^32 + 1, which a plain cast
  // would turn into 1.
  EXPECT_EQ(orv::jsonInteger<int>(j, "wrap", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(orv::jsonInteger<long long>(j, "big", 0), std::numeric_limits<long long>::max());
  // A negative number clamps to 0 for an unsigned type; it neither wraps to 4294967295 nor takes
  // the fallback 9.
  EXPECT_EQ(orv::jsonInteger<std::uint32_t>(json::parse(R"({"k": -1})"), "k", 9u), 0u);
}

TEST(Json, NumbersAcceptFractionsAndClamp) {
  struct Case {
    char const* value;
    int expected;  // read as int32 with fallback 7, range 0..500
  };
  // Unlike jsonInteger, fractions are cut off (12.9 gives 12) and 1e20 clamps to 500. 4294967396
  // is 2^32 + 100, so narrowing before clamping would give a believable 100.
  for (Case c : std::initializer_list<Case>{
           {"12", 12},
           {"12.9", 12},
           {"-0.5", 0},
           {"1e20", 500},
           {"-1e20", 0},
           {"4294967396", 500},
           {"\"3\"", 7},
           {"false", 7},
       }) {
    auto j = json::parse(std::string(R"({"k": )") + c.value + "}");
    EXPECT_EQ(orv::jsonNumber<int>(j, "k", 7, 0, 500), c.expected) << c.value;
  }
  auto j = json::parse(R"({"big": 1e30, "small": -1e30, "f": 0.25})");
  EXPECT_EQ(orv::jsonNumber<int>(j, "big", 0), std::numeric_limits<int>::max());
  // Converting a double that long long cannot hold is undefined in C++, so the clamp has to come
  // before the conversion.
  EXPECT_EQ(orv::jsonNumber<long long>(j, "big", 0), std::numeric_limits<long long>::max());
  EXPECT_EQ(orv::jsonNumber<long long>(j, "small", 0), std::numeric_limits<long long>::min());
  EXPECT_DOUBLE_EQ(orv::jsonNumber<double>(j, "f", 0.0, 0.0, 1.0), 0.25);
  EXPECT_DOUBLE_EQ(orv::jsonNumber<double>(j, "big", 0.0, 0.0, 1.0), 1.0);
}
