// The typed member reader every message handler uses.

#include "net/message_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace orv::net {
namespace {

using nlohmann::json;

TEST(MessageReader, IntegersAreCutAndClampedWithoutOverflow) {
  auto const i32max = std::numeric_limits<std::int32_t>::max();
  auto const i32min = std::numeric_limits<std::int32_t>::min();
  auto const i64max = std::numeric_limits<std::int64_t>::max();
  auto const i64min = std::numeric_limits<std::int64_t>::min();
  struct {
    char const* text;
    std::int32_t i32;
    std::int64_t i64;
  } const cases[] = {
      {R"({"v":2.9})", 2, 2},
      {R"({"v":-2.9})", -2, -2},
      {R"({"v":7})", 7, 7},
      {R"({"v":1e300})", i32max, i64max},
      {R"({"v":-1e40})", i32min, i64min},
      {R"({"v":18446744073709551615})", i32max, i64max},
      {R"({"v":9223372036854775808})", i32max, i64max},
      {R"({"v":-9223372036854775808})", i32min, i64min},
      {R"({"v":4294967396})", i32max, 4294967396},
      {R"({"v":9.3e18})", i32max, i64max},
      {R"({})", 5, 5},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    auto const m = parseMessage(c.text);
    ASSERT_FALSE(m.is_discarded());
    EXPECT_EQ(readI32(m, "v", 5), c.i32);
    EXPECT_EQ(readI64(m, "v", 5), c.i64);
  }
  // A number past the double range is not JSON the parser accepts.
  EXPECT_TRUE(parseMessage(R"({"v":1e400})").is_discarded());
}

TEST(MessageReader, TypesAreStrictExceptBooleansAsSmallIntegers) {
  json const m = json::parse(R"({"b":true,"f":false,"s":"x","n":3,"a":[1],"z":null})");
  EXPECT_EQ(readI32(m, "b"), 1);
  EXPECT_EQ(readI32(m, "f"), 0);
  EXPECT_EQ(readText(m, "s"), "x");
  EXPECT_TRUE(readFlag(m, "b"));
  EXPECT_EQ(readText(m, "missing", "d"), "d");

  struct {
    std::function<void()> read;
    char const* what;
  } const failures[] = {
      {[&] { readI64(m, "b"); }, "type must be number, but is boolean"},
      {[&] { readI32(m, "s"); }, "type must be number, but is string"},
      {[&] { readText(m, "n"); }, "type must be string, but is number"},
      {[&] { readText(m, "z"); }, "type must be string, but is null"},
      {[&] { readFlag(m, "n"); }, "type must be boolean, but is number"},
      {[&] { readDouble(m, "a"); }, "type must be number, but is array"},
      {[&] { asObject(m["a"]); }, "cannot use value() with array"},
  };
  for (auto const& f : failures) {
    try {
      f.read();
      ADD_FAILURE() << "no error for " << f.what;
    } catch (MessageError const& e) {
      EXPECT_STREQ(e.what(), f.what);
    }
  }
}

TEST(MessageReader, ListsAreWalkedWhateverTheirShape) {
  struct {
    char const* text;
    std::vector<std::string> names;
  } const cases[] = {
      {R"({"v":["a",1,"b",null,"c"]})", {"a", "b", "c"}},
      {R"({"v":{"k2":"b","k1":"a"}})", {"a", "b"}},
      {R"({"v":"solo"})", {"solo"}},
      {R"({"v":null})", {}},
      {R"({"v":4})", {}},
      {R"({})", {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readNames(json::parse(c.text), "v"), c.names);
  }
}

TEST(MessageReader, LogTextHasNoControlCharacters) {
  EXPECT_EQ(logSafe("a\nb\rc\td\x1b[2Je\x7f"), "a\\nb\\rc\\td\\x1b[2Je\\x7f");
  EXPECT_EQ(logSafe("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace orv::net
