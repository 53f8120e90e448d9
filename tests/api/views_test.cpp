// The host's side views: the fixed list, refusals and switches.

#include <string>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/views.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

// The phrases are fixed here so that the tests can compare whole strings. A refusal is put
// together from three of them: view_offline with the view's name and the word for online gives
// "Messages needs you to be online".
constexpr char const* kViewsLang =
    "[platform]\n"
    "view_game = Game\n"
    "view_messages = Messages\n"
    "view_voice = Voice\n"
    "view_friends = Friends\n"
    "view_history = History\n"
    "view_leaderboard = Leaderboard\n"
    "view_offline = {name} needs you to be {online}\n"
    "online = online\n"
    "main_menu = Main menu\n"
    "games = Play alone\n"
    "settings = Settings\n"
    "quit = Quit\n";

// The project's own languages are left out, so a change of their wording cannot break these tests.
orv::test::TestHostOptions viewsOptions() { return {.resourceFiles = {{"Lang/en.txt", kViewsLang}}, .projectLanguages = false}; }

TEST(Views, TheFixedList) {
  EXPECT_EQ(orv_view_count(), 6);
  std::vector<int> numbers;
  for (int i = 0; i < orv_view_count(); ++i) numbers.push_back(orv_view_number(i));
  // Position and number differ: the leaderboard is at position 5 but has number 0, and the game is
  // at position 0 with number 1.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(orv_view_number(6), -1);
  EXPECT_EQ(orv_view_number(-1), -1);
}

TEST(Views, NamesAndRefusals) {
  TestHost host(viewsOptions());
  orv_handle* h = host.handle();
  // orv_view_name() and orv_view_refusal() take a position, while views::name() and
  // orv_view_entered() take a number. So 1 is Messages for the refusal but Game for views::name().
  EXPECT_STREQ(orv_view_name(h, 5), "Leaderboard");
  EXPECT_EQ(orv::views::name(h->lang, 1), "Game");
  EXPECT_EQ(orv::views::name(h->lang, 6), "");
  // Not signed in: the views of the game server are refused.
  EXPECT_STREQ(orv_view_refusal(h, 1), "Messages needs you to be online");
  EXPECT_STREQ(orv_view_refusal(h, 2), "Voice needs you to be online");
  EXPECT_STREQ(orv_view_refusal(h, 3), "Friends needs you to be online");
  for (int open : {0, 4, 5}) EXPECT_STREQ(orv_view_refusal(h, open), "") << open;
}

TEST(Views, SwitchingSaysTheViewsName) {
  TestHost host(viewsOptions());
  host.start();
  // Lets the speech of the start pass before the calls are cleared.
  host.tick(0.05, 100);
  host.clearCalls();

  orv_view_entered(host.handle(), 0);
  host.tick();
  EXPECT_EQ(host.callsOf("stop_speech").size(), 1u);
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"Leaderboard"});
  EXPECT_EQ(host.handle()->speech->history.entries.back().text, "Leaderboard");

  host.tick(0.05, 100);
  host.clearCalls();
  // Back to the game view over a menu: the menu's name, not "Game", and its
  // row; a host that reads its own list reads the row.
  orv_view_entered(host.handle(), 1);
  host.tick(0.05, 100);
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"Main menu", "Play alone"}));
  orv_set_native_menus(host.handle(), 1);
  // Leaves the game view first, so that entering it again is a real switch.
  orv_view_entered(host.handle(), 0);
  host.tick(0.05, 100);
  host.clearCalls();
  orv_view_entered(host.handle(), 1);
  host.tick(0.05, 100);
  EXPECT_EQ(host.textsOf("speak"), (std::vector<std::string>{"Main menu"}));

  host.clearCalls();
  orv_view_entered(host.handle(), 9);
  host.tick();
  // An unknown number does nothing at all; even the running speech is not stopped.
  EXPECT_TRUE(host.calls().empty());
}

}  // namespace
