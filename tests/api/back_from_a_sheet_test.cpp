// Back from a sheet of the host's own: the settings, which the host follows
// with orv_refresh, or the radio's station prompt, which covers the game
// while it is open. At a game with nothing left to say the player hears
// where they stand, as back from a side view; over a menu, in a side view or
// while the game still speaks nothing is added.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api/orv.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using Strings = std::vector<std::string>;

// The line a game said last that begins with the opening of `key`.
std::string saidLast(TestHost const& host, char const* key) {
  Strings const said = host.textsOf("speak");
  std::string const opening = host.opening(key);
  auto const at = std::find_if(said.rbegin(), said.rend(), [&](std::string const& s) { return s.starts_with(opening); });
  return at == said.rend() ? std::string() : *at;
}

TEST(BackFromASheet, AtAGameWithNothingToSayItSaysWhereThePlayerStands) {
  // Each game, at the moment the player is to act, once its lines are said:
  // the settings closed by Escape.
  struct Game {
    char const* category;
    char const* name;
    char const* level;
    int bots;
    std::vector<int> keys;         // pressed once the game opened
    std::vector<char const*> moment;  // one of these said: the player is to act
    std::function<Strings(TestHost&)> said;
  };
  auto const named = [](char const* game, char const* line) {
    return [game, line](TestHost& host) { return Strings{host.phrase(game) + ". " + host.phrase(line)}; };
  };
  // The table's own line of the moment, said again.
  auto const again = [](char const* game, char const* key) {
    return [game, key](TestHost& host) {
      std::string const line = saidLast(host, key);
      return Strings{game ? host.phrase(game) + ". " + line : line};
    };
  };
  std::vector<Game> const games{
      {"platform.category_cards", "president.name", nullptr, 3, {}, {"president.your_turn_open", "president.your_turn_beat"},
       named("president.name", "president.t_your_turn")},
      {"platform.category_casino", "poker.name", nullptr, 1, {}, {"poker.your_turn_check", "poker.your_turn_call"},
       named("poker.name", "poker.t_your_turn")},
      // The bet is the player's move between hands.
      {"platform.category_casino", "blackjack.name", nullptr, 0, {}, {"blackjack.online_round"},
       again("blackjack.name", "blackjack.online_round")},
      // Back from a cover the match says the arrow the player is at itself.
      {"platform.category_skill", "archery.game", "platform.level_beginner", 1, {}, {"archery.online_your_arrow"},
       again(nullptr, "archery.online_your_arrow")},
      // Enter skips the introduction; on the run the hen's score tells where
      // it stands.
      {"platform.category_skill", "hen_sprint.name", nullptr, 0, {ORV_ACTION_ACTIVATE}, {"hen_sprint.run"},
       [](TestHost& host) {
         std::string line = host.phrase("hen_sprint.score_info");
         line.replace(line.find("{n}"), 3, "0");
         line.replace(line.find("{coins}"), line.find('}', line.find("{coins:")) + 1 - line.find("{coins}"), "0 coins");
         return Strings{host.phrase("hen_sprint.name") + ". " + line};
       }},
  };
  for (Game const& game : games) {
    SCOPED_TRACE(game.name);
    TestHost host({.speech = orv::test::SpeechMode::AtOnce});
    host.start();
    ASSERT_TRUE(host.startLocalTable(game.category, game.name, game.bots, game.level));
    ASSERT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase(game.name); }));
    for (int key : game.keys) host.press(key);
    ASSERT_TRUE(host.tickUntilSaid(game.moment, 600));
    host.tick(0.05, 20);
    Strings const expected = game.said(host);
    host.clearCalls();
    orv_refresh(host.handle());
    host.tick(0.05, 20);
    EXPECT_EQ(host.textsOf("speak"), expected);
  }

  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  ASSERT_TRUE(host.startLocalTable("platform.category_cards", "president.name", 3));
  ASSERT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("president.name"); }));
  ASSERT_TRUE(host.tickUntilSaid({"president.your_turn_open", "president.your_turn_beat"}, 600));
  host.tick(0.05, 40);

  orv_handle* const h = host.handle();
  auto const where = [&] { return host.phrase("president.name") + ". " + host.phrase("president.t_your_turn"); };
  std::string const hand = host.opening("president.your_hand");
  struct Case {
    char const* what;
    std::function<void()> before;  // what came before the sheet closed
    std::function<Strings()> said;  // all that is said after it closed
    std::function<void()> after;    // back at the game on the player's turn
    bool settle = true;             // what came before is said before it closes
    std::function<void()> close;    // none: the settings, followed by a refresh
  };
  // The radio's prompt, answered by the host or not.
  auto const radio = [h](char const* answer) {
    return [h, answer] {
      orv_host_prompt_opened(h);
      if (answer) orv_say(h, answer);
      orv_host_prompt_closed(h);
    };
  };
  std::vector<Case> const cases{
      {"closed by Escape", [] {}, [&] { return Strings{where()}; }, [] {}},
      {"the language changed", [&] { orv_set_language(h, "fr"); }, [&] { return Strings{where()}; },
       [&] {
         orv_set_language(h, "en");
         orv_refresh(h);
       }},
      // The answer to a key waits to be said (the terminal's core rests
      // while its settings are open): it tells where the game is.
      {"the game still speaking", [&] { host.press(ORV_ACTION_PRESIDENT_HAND); },
       [&] { return Strings{hand}; }, [] {}, false},
      // The pause menu says its line again, as any menu does.
      {"over the pause menu", [&] { host.press(ORV_ACTION_BACK); },
       [&] { return Strings{host.phrase("platform.resume")}; }, [&] { host.press(ORV_ACTION_BACK); }},
      // A side view's list has the keys: the game beneath stays quiet.
      {"in a side view", [&] { orv_view_entered(h, 5); }, [] { return Strings{}; }, [&] { orv_view_entered(h, 1); }},
      {"the radio's sheet closed", [] {}, [&] { return Strings{where()}; }, [] {}, true, radio(nullptr)},
      {"the radio's prompt cancelled", [] {}, [&] { return Strings{"No station chosen.", where()}; }, [] {}, true,
       radio("No station chosen.")},
      {"the radio's prompt over the pause menu", [&] { host.press(ORV_ACTION_BACK); }, [] { return Strings{}; },
       [&] { host.press(ORV_ACTION_BACK); }, true, radio(nullptr)},
      {"the radio's prompt in a side view", [&] { orv_view_entered(h, 5); }, [] { return Strings{}; },
       [&] { orv_view_entered(h, 1); }, true, radio(nullptr)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.settle) {
      c.before();
      host.tick(0.05, 40);
      host.clearCalls();
    } else {
      host.clearCalls();
      c.before();
    }
    if (c.close)
      c.close();
    else
      orv_refresh(h);
    host.tick(0.05, 40);
    Strings said = host.textsOf("speak");
    // The hand read is the one dealt: its opening is enough.
    for (std::string& line : said)
      if (!hand.empty() && line.starts_with(hand)) line = hand;
    EXPECT_EQ(said, c.said());
    c.after();
    host.tick(0.05, 40);
  }
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

}  // namespace
