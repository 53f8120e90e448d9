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

TEST(BackFromASheet, AtAGameWithNothingToSayItSaysWhereThePlayerStands) {
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.start();
  ASSERT_TRUE(host.startLocalTable("platform.category_cards", "president.name", 3));
  ASSERT_TRUE(host.tickThroughLoading([&] { return host.display().title == host.phrase("president.name"); }));
  std::string const open = host.opening("president.your_turn_open");
  std::string const beat = host.opening("president.your_turn_beat");
  ASSERT_TRUE(host.tickUntil([&] { return host.saidStarting(open) || host.saidStarting(beat); }, 600));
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
