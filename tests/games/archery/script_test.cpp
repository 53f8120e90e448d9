// The scripted server's archery match: the order of turns, who hears a
// draw, refusals, an archer out below the requirement, the end and the
// places.

#include <gmock/gmock.h>

#include "support/server/archery_script.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// Flattens each message to one string: its "t", then "@" and the recipient when m.to is set, then
// ":" and the "player" field when there is one. A draw by Ann that is told to Bo reads
// "archery_drawing@Bo:Ann", so a single ElementsAre checks order, recipients and subject together.
std::vector<std::string> types(std::vector<TableMessage> const& out) {
  std::vector<std::string> list;
  for (auto const& m : out)
    list.push_back(m.message.value("t", "") + (m.to.empty() ? "" : "@" + m.to) +
                   (m.message.contains("player") ? ":" + m.message.value("player", "") : ""));
  return list;
}

// The message names no archer and no score: who shoots comes from the name passed to receive(),
// and what it scores from the script's options.
json shoot() { return {{"t", "archery_shoot"}, {"elapsed", 1.0}}; }

TEST(ArcheryScript, TwoArchersShootInTurnToTheEnd) {
  ArcheryScript script({.points = {10, 2}, .requirement = 15});
  EXPECT_THAT(types(script.begin({"Ann", "Bo"})),
              ElementsAre("archery_start", "archery_round", "archery_turn:Ann"));
  // A shot out of turn is answered to its sender alone and does not move the turn, which is still
  // Ann's below.
  EXPECT_THAT(types(script.receive("Bo", shoot())), ElementsAre("account_error@Bo"));
  // Names match whatever their case: "ann" draws, and the message carries "Ann" as she was seated.
  EXPECT_THAT(types(script.receive("ann", {{"t", "archery_draw"}})), ElementsAre("archery_drawing@Bo:Ann"));
  EXPECT_TRUE(script.receive("Ann", {{"t", "archery_aim"}}).empty());
  EXPECT_THAT(types(script.receive("Ann", shoot())), ElementsAre("archery_shot:Ann", "archery_turn:Bo"));
  script.receive("Bo", shoot());   // Ann 10, Bo 2
  script.receive("Ann", shoot());  // Ann 20
  script.receive("Bo", shoot());   // Bo 4
  script.receive("Ann", shoot());  // Ann 30
  // Bo's third arrow brings 2 + 2 + 2 = 6, under the requirement of 15, so he is told out before
  // the end. He still gets a place, unlike an archer who gives up.
  auto const last = script.receive("Bo", shoot());  // Bo 6, below 15
  EXPECT_THAT(types(last), ElementsAre("archery_shot:Bo", "archery_out:Bo", "archery_end", "archery_place@Ann",
                                       "archery_place@Bo"));
  json const end = last[2].message;
  EXPECT_EQ(end["winners"], json({"Ann"}));
  EXPECT_EQ(end["ranking"], json({{{"name", "Ann"}, {"total", 30}}, {{"name", "Bo"}, {"total", 6}}}));
  EXPECT_EQ(last[3].message["score"], 30);
  // After the end the script answers nothing, not even with an error.
  EXPECT_TRUE(script.receive("Ann", shoot()).empty());
}

TEST(ArcheryScript, GivingUpAndSaving) {
  ArcheryScript script({});
  script.begin({"Ann", "Bo"});
  EXPECT_THAT(types(script.receive("Ann", {{"t", "archery_quit"}})),
              ElementsAre("archery_out:Ann", "archery_turn:Bo"));
  EXPECT_THAT(types(script.receive("Bo", {{"t", "save_game"}})), ElementsAre("archery_saved"));
  // Saving ends the match for the script too: a shot that would have been Bo's turn gets no
  // answer.
  EXPECT_TRUE(script.receive("Bo", shoot()).empty());
}

TEST(ArcheryScript, AnArcherWhoGaveUpGetsNoPlace) {
  ArcheryScript script({.points = {10}, .requirement = 15});
  script.begin({"Ann", "Bo"});
  script.receive("Ann", {{"t", "archery_quit"}});
  // With Ann gone the turn comes straight back to Bo, so three shots in a row are all his. They
  // total 30, above 15, and no archery_out comes before the end.
  script.receive("Bo", shoot());
  script.receive("Bo", shoot());
  EXPECT_THAT(types(script.receive("Bo", shoot())),
              ElementsAre("archery_shot:Bo", "archery_end", "archery_place@Bo"));
}

TEST(ArcheryScript, TheHostsBotsShootAsSoonAsTheirTurnComes) {
  ArcheryScript script({.points = {10}, .requirement = 15});
  EXPECT_THAT(types(script.begin({"Bot 1", "Ann", "Bot 2"})),
              ElementsAre("archery_start", "archery_round", "archery_turn:Bot 1", "archery_shot:Bot 1",
                          "archery_turn:Ann"));
  // One call returns everything up to the next turn of a person: Ann's shot, then those of Bot 2
  // and Bot 1, then Ann's turn again.
  EXPECT_THAT(types(script.receive("Ann", shoot())),
              ElementsAre("archery_shot:Ann", "archery_turn:Bot 2", "archery_shot:Bot 2", "archery_turn:Bot 1",
                          "archery_shot:Bot 1", "archery_turn:Ann"));
  script.receive("Ann", shoot());
  // Bot 1 has already shot three times, once in begin() and once after each of Ann's first two
  // arrows. Ann's third arrow therefore leaves only Bot 2's, and the end comes in the same answer.
  auto const last = script.receive("Ann", shoot());
  EXPECT_EQ(types(last).back(), "archery_place@Bot 2") << "the match ends without waiting for a bot";
}

TEST(ArcheryScript, AnArcherWhoLeftIsOutAndTheTurnGoesOn) {
  ArcheryScript script({});
  script.begin({"Ann", "Bo"});
  EXPECT_THAT(types(script.leave("ann")), ElementsAre("archery_out:Ann", "archery_turn:Bo"));
  // The second call spells the name differently from the first, yet finds the archer already out
  // and passes no turn.
  EXPECT_TRUE(script.leave("Ann").empty()) << "once";
}

}  // namespace
}  // namespace orv::test
