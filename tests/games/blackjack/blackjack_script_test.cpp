// The scripted server side of an online blackjack table.

#include <gmock/gmock.h>

#include "support/server/blackjack_script.h"
#include "support/server/recording_table.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A step made with send() goes out as soon as it is reached, while one with a message type holds
// back all that follow until that message comes.
TEST(BlackjackScript, StepsWaitForTheirMessageAndAnswerFromIt) {
  BlackjackScript script({BlackjackScript::send({{{"t", "bj_round"}}}),
                          {"bj_bet",
                           [](json const& bet) {
                             return std::vector<json>{{{"t", "echo"}, {"n", bet["amount"]}}};
                           }},
                          BlackjackScript::send({{{"t", "bj_deal"}}}),
                          BlackjackScript::after("bj_hit", {{{"t", "bj_card"}}})});
  RecordingTable table({"Ann"});
  script.start(table);
  EXPECT_THAT(table.typesOf("Ann"), ElementsAre("bj_round"));
  script.message(table, "Ann", {{"t", "bj_hit"}});
  // The hit comes while the script waits for a bet: it is neither answered nor kept for the later
  // bj_hit step, though received() still counts it.
  EXPECT_EQ(table.sent.size(), 1u);
  script.message(table, "Ann", {{"t", "bj_bet"}, {"amount", 40}});
  EXPECT_THAT(table.typesOf("Ann"), ElementsAre("bj_round", "echo", "bj_deal"));
  EXPECT_EQ(table.of("Ann")[1]["n"], 40);
  // The step left is the one waiting for bj_hit, since the early hit did not use it up.
  EXPECT_EQ(script.stepsLeft(), 1u);
  EXPECT_EQ(script.received().size(), 2u);
}

TEST(BlackjackScript, OneHandPaysTheStakeThatWasBet) {
  BlackjackScript script(BlackjackScript::oneHand("Ann", 500));
  RecordingTable table({"Ann", "Bob"});
  script.start(table);
  script.message(table, "Bob", {{"t", "bj_bet"}, {"amount", 90}});
  EXPECT_EQ(script.stepsLeft(), 3u) << "a guest's bet does not deal the player's hand";
  // The lower-case "ann" still counts as the player the hand was made for, and each of the three
  // messages uses up one waiting step.
  for (json const& m : std::vector<json>{{{"t", "bj_bet"}, {"amount", 30}}, {{"t", "bj_hit"}}, {{"t", "bj_stand"}}})
    script.message(table, "ann", m);
  EXPECT_EQ(script.stepsLeft(), 0u);
  auto const all = table.of("Ann");
  auto const result = std::find_if(all.begin(), all.end(), [](json const& m) { return m["t"] == "bj_result"; });
  ASSERT_NE(result, all.end());
  // The win equals the stake taken from the bet message, 30, and the balance is the 500 given to
  // oneHand() plus that: 530.
  EXPECT_EQ((*result)["items"][0]["net"], 30);
  EXPECT_EQ((*result)["balances"][0]["balance"], 530);
  EXPECT_EQ(all.back()["t"], "bj_round");
}

TEST(BlackjackScript, WithoutStepsItDealsOneHandToTheTablesFirstPlayer) {
  BlackjackScript script;
  RecordingTable table({"Zoe", "Ann"});
  script.start(table);
  ASSERT_GE(table.sent.size(), 2u);
  // Each entry in sent pairs a recipient with a message. Only Zoe, first in the table's list, is
  // dealt in, although Ann sits there too.
  EXPECT_EQ(table.sent[1].second["players"], json::array({"Zoe"}));
  EXPECT_EQ(script.stepsLeft(), 3u);
}

}  // namespace
}  // namespace orv::test
