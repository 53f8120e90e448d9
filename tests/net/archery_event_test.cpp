// Decoding of the archery messages shared by the server and the local referee.

#include "net/archery_event.h"

#include <gmock/gmock.h>

#include "net/message_reader.h"

namespace orv::net {
namespace {

using ::testing::ElementsAre;
using nlohmann::json;

// Turns archery messages into `GameEvent` values and checks which fields are read, what absent
// ones become and which values are refused. `decode` parses the text and passes its "t" and the
// whole message to `archeryEvent`. A text without a string "t" would fail with the JSON library's
// own exception, so the `MessageError` expectations concern the decoding itself. The tests go from
// accepted messages to wrong types and then to numbers out of range.
GameEvent decode(char const* text) {
  json const m = json::parse(text);
  return archeryEvent(m.at("t").get<std::string>(), m);
}

TEST(ArcheryEvent, DecodesEachMessage) {
  auto e = decode(R"({"t":"archery_start","players":["Ann",3,"Bob"],"resumed":true,
      "standings":[{"name":"Ann","total":5,"round_score":2},{"name":"Bob","alive":false}]})");
  // The 3 among the players is skipped and does not spoil the message.
  EXPECT_THAT(e.names, ElementsAre("Ann", "Bob"));
  EXPECT_TRUE(e.resumed);
  ASSERT_EQ(e.standings.size(), 2u);
  // Ann's entry has no "alive", which counts as still in the contest; only an explicit false puts
  // a player out.
  EXPECT_TRUE(e.standings[0].alive);
  EXPECT_EQ(e.standings[0].roundScore, 2);
  EXPECT_FALSE(e.standings[1].alive);
  EXPECT_TRUE(e.message.is_null()) << "read into its members";

  e = decode(R"({"t":"archery_round","round":2.9,"requirement":12,"order":["B","A"],"players":["X"]})");
  // A fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(e.round, 2);
  EXPECT_EQ(e.requirement, 12);
  // "order" wins over "players" when a message has both.
  EXPECT_THAT(e.names, ElementsAre("B", "A"));

  e = decode(R"({"t":"archery_turn","player":"Ann","arrow":true,"start":-0.25})");
  // A boolean is accepted as a number here, true being 1.
  EXPECT_EQ(e.arrow, 1);
  EXPECT_DOUBLE_EQ(e.start, -0.25);
  // The default when the message names no direction.
  EXPECT_EQ(e.direction, 1);

  e = decode(R"({"t":"archery_shot","player":"A","arrow":3,"points":8,"comic":true,"round_score":20,"total":44,"timeout":true})");
  EXPECT_EQ(e.points, 8);
  EXPECT_TRUE(e.flag);
  EXPECT_EQ(e.roundScore, 20);
  EXPECT_EQ(e.total, 44);
  EXPECT_TRUE(e.timeout);

  e = decode(R"({"t":"archery_place","total":7,"best":30,"week":2,"all":9})");
  // The 7 sent as "total" is not read for this message, so the member keeps its zero.
  EXPECT_EQ(e.total, 0);
  EXPECT_EQ(e.best, 30);
  EXPECT_EQ(e.week, 2);
  EXPECT_EQ(e.all, 9);

  e = decode(R"({"t":"archery_saved","player":"A","by":"B"})");
  // The name comes from "by" alone; without it the player stays empty, even though "player" is
  // given.
  EXPECT_EQ(e.player, "B");
  e = decode(R"({"t":"archery_saved","player":"A"})");
  EXPECT_EQ(e.player, "");

  e = decode(R"({"t":"archery_end","winners":"Ann","ranking":[{"name":"Ann","total":40},{"name":"Bob"}]})");
  // A single string is taken as a list of one name, while null below gives an empty list.
  EXPECT_THAT(e.names, ElementsAre("Ann"));
  ASSERT_EQ(e.ranking.size(), 2u);
  EXPECT_EQ(e.ranking[1].total, 0);
  EXPECT_TRUE(decode(R"({"t":"archery_end","winners":null})").names.empty());
  // An unfamiliar type does not throw, and its winners are still read.
  EXPECT_THAT(decode(R"({"t":"archery_other","winners":["W"]})").names, ElementsAre("W"));
  EXPECT_TRUE(decode(R"({"t":"archery_start"})").names.empty());
}

TEST(ArcheryEvent, FlagsStopAtTheFirstTrueAndWrongTypesThrow) {
  // "left" holds a string, which would throw if read, but "cancel" is already true and ends the
  // search. With "cancel" false, two lines below, the string is reached and throws.
  EXPECT_TRUE(decode(R"({"t":"archery_drawing","cancel":true,"left":"yes"})").flag);
  EXPECT_TRUE(decode(R"({"t":"archery_out","gave_up":true})").flag);
  EXPECT_THROW(decode(R"({"t":"archery_drawing","cancel":false,"left":"yes"})"), MessageError);
  EXPECT_THROW(decode(R"({"t":"archery_round","round":"2"})"), MessageError);
  EXPECT_THROW(decode(R"({"t":"archery_end","ranking":[5]})"), MessageError);
  EXPECT_THROW(decode(R"({"t":"archery_drawing","player":1})"), MessageError);
}

// Numbers outside what the contest allows are a malformed message.
TEST(ArcheryEvent, NumbersOutsideTheContestThrow) {
  // The arrow cases sit just outside both ends of the range 1 to 3, and 1e30 is far too large for
  // an integer total. Entries nested in standings and rankings are held to the same limits as the
  // top-level fields.
  for (char const* text : {
           R"({"t":"archery_round","round":-1})",
           R"({"t":"archery_round","round":2,"requirement":-12})",
           R"({"t":"archery_turn","player":"A","arrow":0})",
           R"({"t":"archery_turn","player":"A","arrow":4})",
           R"({"t":"archery_turn","player":"A","arrow":1,"direction":2})",
           R"({"t":"archery_shot","player":"A","arrow":1,"points":-5})",
           R"({"t":"archery_shot","player":"A","arrow":1,"total":1e30})",
           R"({"t":"archery_place","score":1,"week":-1})",
           R"({"t":"archery_start","standings":[{"name":"A","total":-1}]})",
           R"({"t":"archery_end","ranking":[{"name":"A","total":-3}]})",
       }) {
    EXPECT_THROW(decode(text), MessageError) << text;
  }
  // The accepted edge: the last arrow, and -1 as the other valid direction.
  GameEvent const e = decode(R"({"t":"archery_turn","player":"A","arrow":3,"direction":-1})");
  EXPECT_EQ(e.arrow, 3);
  EXPECT_EQ(e.direction, -1);
}

}  // namespace
}  // namespace orv::net
