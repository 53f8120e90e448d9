// The typed member reader every message handler uses.

#include "net/message_reader.h"

#include "net/kept_bytes.h"

#include <gmock/gmock.h>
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

// A number outside what its member means (after the fraction is cut) is a
// malformed member; inside, it is read as any other.
TEST(MessageReader, NumbersOutsideTheirSenseAreRefused) {
  constexpr std::int64_t kRefused = -42;
  struct {
    char const* text;
    NumberSense sense;
    std::int64_t i32;  // kRefused where refused
    std::int64_t i64;
  } const cases[] = {
      {R"({"v":-1e20})", kCount, kRefused, kRefused},
      {R"({"v":-1})", kCount, kRefused, kRefused},
      {R"({"v":-0.9})", kCount, 0, 0},
      {R"({"v":0})", kCount, 0, 0},
      {R"({"v":4294967296})", kCount, kRefused, 4294967296},  // past 32 bits
      {R"({"v":2147483647})", kCount, 2147483647, 2147483647},
      {R"({"v":9223372036854775807})", kCount, kRefused, 9223372036854775807},
      {R"({"v":9223372036854775808})", kCount, kRefused, kRefused},
      {R"({"v":18446744073709551615})", kCount, kRefused, kRefused},
      {R"({"v":9.3e18})", kCount, kRefused, kRefused},
      {R"({"v":1e30})", kSeats, kRefused, kRefused},
      {R"({"v":-5})", kSeats, kRefused, kRefused},
      {R"({"v":0})", kSeats, kRefused, kRefused},
      {R"({"v":0.99})", kSeats, kRefused, kRefused},
      {R"({"v":1})", kSeats, 1, 1},
      {R"({"v":64.5})", kSeats, 64, 64},
      {R"({"v":65})", kSeats, kRefused, kRefused},
      {R"({"v":-1})", kDaysAgo, -1, -1},
      {R"({"v":-2})", kDaysAgo, kRefused, kRefused},
      {R"({"v":-1e300})", kAnyNumber, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int64_t>::min()},
      {R"({})", kSeats, 5, 5},  // the fallback is the caller's
  };
  auto const read = [](auto&& fn) -> std::int64_t {
    try {
      return fn();
    } catch (MessageError const& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("number out of range: v "));
      return kRefused;
    }
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    auto const m = parseMessage(c.text);
    EXPECT_EQ(read([&] { return readI32(m, "v", 5, c.sense); }), c.i32);
    EXPECT_EQ(read([&] { return readI64(m, "v", 5, c.sense); }), c.i64);
  }
  // A boolean is 1 or 0 to a 32-bit member, and 0 is no number of seats.
  EXPECT_EQ(readI32(json{{"v", true}}, "v", 5, kSeats), 1);
  EXPECT_THROW(readI32(json{{"v", false}}, "v", 5, kSeats), MessageError);
}

// Server text that would act on what surrounds it where it is shown: a NUL
// (which ends a C string), bidirectional embeddings, overrides, isolates and
// marks, and the line and paragraph separators become spaces, in every
// string of the message; their neighbours and right-to-left letters stay.
TEST(MessageReader, StringsLoseWhatWouldActBeyondThem) {
  auto const m = parseMessage(
      R"({"from":"Eve\u0000: hi","list":["a\u202Eb\u202Ac\u2066d\u2069e"],"deep":{"x":"1\u20282\u20293"}})");
  EXPECT_EQ(readText(m, "from"), "Eve : hi");
  EXPECT_EQ(readNames(m, "list"), std::vector<std::string>{"a b c d e"});
  EXPECT_EQ(readText(m["deep"], "x"), "1 2 3");
  // The three marks, at the start of a name, inside and at its end.
  auto const marks = parseMessage(R"({"from":"\u200FMallory","list":["a\u200Eb\u061Cc","d\u200F"]})");
  EXPECT_EQ(readText(marks, "from"), " Mallory");
  EXPECT_EQ(readNames(marks, "list"), (std::vector<std::string>{"a b c", "d "}));
  // The neighbours of the ranges and marks, and right-to-left letters.
  std::string const kept = "\u05E9\u05DC \u2027 \u202F \u2065 \u206A \u20AC \u200D \u2010 \u061B \u061D \u0627";
  EXPECT_EQ(readText(parseMessage(nlohmann::json{{"v", kept}}.dump()), "v"), kept);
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

// A list is kept up to its bound as it is read, however long it came; how
// many were left out is known to whoever walks it, and nothing the server
// sends can pose as that count.
TEST(MessageReader, ListsAreKeptToTheirBoundAsTheyAreRead) {
  std::size_t const n = kMaxListItems;
  json names = json::array();
  json members = json::object();
  json nested = json::array();
  for (std::size_t i = 0; i < n + 7; ++i) {
    names.push_back("p" + std::to_string(i));
    members["m" + std::to_string(100000 + i)] = i;
    nested.push_back(json{{"id", i}, {"seats", json::array({1, 2})}});
  }
  json const sent = {{"t", "x"},
                     {"names", names},
                     {"members", members},
                     {"deep", {{"items", nested}, {"after", "kept"}}},
                     {"rows", json::array({names, 5})},
                     {std::string("\0names", 6), 99}};
  std::string text = sent.dump();
  // A key with a NUL the server sent is made inert like any text.
  ASSERT_NE(text.find("\\u0000names"), std::string::npos);
  json const m = parseMessage(text);
  ASSERT_FALSE(m.is_discarded());
  EXPECT_EQ(m["names"].size(), n);
  EXPECT_EQ(m["names"].back(), "p" + std::to_string(n - 1));
  EXPECT_EQ(leftOut(m, "names"), 7u);
  EXPECT_EQ(m["members"].size(), n);
  EXPECT_EQ(leftOut(m, "members"), 7u);
  EXPECT_EQ(m["deep"]["items"].size(), n);
  EXPECT_EQ(leftOut(m["deep"], "items"), 7u);
  EXPECT_EQ(m["deep"]["after"], "kept") << "what follows a cut list is read";
  EXPECT_EQ(m["rows"][0].size(), n) << "a list in a list is cut without a count";
  EXPECT_EQ(m["rows"][1], 5);
  EXPECT_EQ(readI32(m, " names"), 99);
  EXPECT_EQ(leftOut(m, "t"), 0u);

  // Walked, each list tells one count of all left out, whatever its bound.
  std::size_t walked = 0;
  EXPECT_EQ(walkList(m, "names", [&](json const&) { ++walked; }, 10, false), n + 7 - 10);
  EXPECT_EQ(walked, 10u);
  EXPECT_EQ(readNames(m, "names").size(), n);
  walked = 0;
  walkList(m["deep"], "items", [&](json const& e) { walked += e.is_object() ? 1 : 0; });
  EXPECT_EQ(walked, n);
  // A count beside an object's members is not one of them.
  std::string ones;
  for (std::size_t i = 0; i < n + 2; ++i) ones += "1,";
  json const small = parseMessage(R"({"v":{"a":[)" + ones + R"(1],"b":"x"}})");
  EXPECT_EQ(leftOut(small["v"], "a"), 3u);
  EXPECT_EQ(readNames(small, "v"), std::vector<std::string>{"x"});
}

// Past its bound in bytes a tree keeps no more of any list, however the
// text folds into values; the message's own members are still read, and a
// list of the largest legal size is not cut by it.
TEST(MessageReader, ATreeIsKeptToItsBoundInBytes) {
  std::size_t const slack = 4096;  // what one value may add past the bound
  auto const text = [](std::size_t bytes, auto&& piece) {
    std::string s = R"({"t":"x","items":[)";
    for (std::size_t i = 0; s.size() < bytes; ++i) s += piece(i) + ",";
    s.back() = ']';
    return s + R"(,"after":"kept"})";
  };
  std::size_t const largest = 4 * 1024 * 1024;  // folds into more than the bound
  std::string names64;  // 64 seats of 20-character names
  for (int k = 0; k < 64; ++k) names64 += std::string(k ? "," : "") + "\"Player" + std::to_string(k) + "xxxxxxxxxxxx\"";
  struct Case {
    char const* what;
    std::string text;
  };
  Case const cases[] = {
      {"tables of 64 seats", text(largest, [&](std::size_t i) {
         return R"({"id":)" + std::to_string(i + 1) + R"(,"game":"poker","players":[)" + names64 + "]}";
       })},
      {"lists of one-letter names", text(largest, [](std::size_t) {
         std::string l = "[";
         for (int k = 0; k < 4000; ++k) l += "\"a\",";
         l.back() = ']';
         return l;
       })},
      {"lists of lists of digits", text(largest, [](std::size_t) {
         std::string l = "[";
         for (int k = 0; k < 100; ++k) l += "[1,2,3,4,5,6,7,8,9,0],";
         l.back() = ']';
         return l;
       })},
      {"objects of many members", text(largest, [](std::size_t i) {
         std::string o = "{";
         for (int k = 0; k < 300; ++k) o += "\"k" + std::to_string(i * 300 + k) + "\":{},";
         o.back() = '}';
         return o;
       })},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    json const m = parseMessage(c.text);
    ASSERT_FALSE(m.is_discarded());
    EXPECT_LE(keptBytes(m), kMaxTreeBytes + slack);
    EXPECT_EQ(m["after"], "kept");
    EXPECT_GT(leftOut(m, "items"), 0u);
  }

  // The largest lists a server sends in earnest fit whole: 5,000 friends,
  // and a casino of 5,000 players with its chat.
  json friends = json::array();
  json players = json::array();
  json history = json::array();
  for (int i = 0; i < 5000; ++i) {
    std::string const name(kNameLength, static_cast<char>('a' + i % 26));
    friends.push_back({{"name", name}, {"where", "table"}, {"table", i + 1}, {"game", "poker"}, {"players", 3},
                       {"max", 8}, {"days_ago", 0}});
    players.push_back({{"name", name}, {"admin", false}});
  }
  for (int i = 0; i < 50; ++i) history.push_back({{"from", "Ann"}, {"text", std::string(kLineLength, 'w')}});
  for (json const& sent : {json{{"t", "friends"}, {"items", friends}},
                           json{{"t", "casino"}, {"players", players}, {"history", history}}}) {
    json const m = parseMessage(sent.dump());
    EXPECT_EQ(m, sent) << sent["t"];
  }
}

TEST(MessageReader, LogTextHasNoControlCharacters) {
  EXPECT_EQ(logSafe("a\nb\rc\td\x1b[2Je\x7f"), "a\\nb\\rc\\td\\x1b[2Je\\x7f");
  EXPECT_EQ(logSafe("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace orv::net
