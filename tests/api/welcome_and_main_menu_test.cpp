// The first screens, driven through the host interface: the welcome, the
// main menu with its lines as the host's callbacks allow, saving the spoken
// history and quitting.

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/main_menu.h"
#include "frame/menu_screen.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using orv::test::TestHostOptions;
using Strings = std::vector<std::string>;

// Each test builds a TestHost, starts it through the C interface and moves time by hand with tick,
// then compares what the host's callbacks recorded with phrases looked up by key, so the
// expectations follow the phrase table and not fixed wording. startToMainMenu lets the welcome
// play out, skipToMainMenu cuts it with a key, and clearCalls empties the record where a test
// wants only what follows. Main menu lines are chosen by index, so the 2 to 5 in the tests depend
// on the line order that the cold start test checks.
std::string menuPhrase(TestHost& host, char const* key) { return orv_phrase(host.handle(), key); }

// Keeps the order of the keys, so a comparison with all the spoken texts checks their order and
// that nothing else was said.
Strings phrases(TestHost& host, std::initializer_list<char const*> keys) {
  Strings out;
  for (char const* key : keys) out.push_back(menuPhrase(host, key));
  return out;
}

// Judges by the title on display, so it turns false as soon as another screen, such as the quit
// question, lies on top.
bool atMainMenu(TestHost& host) { return host.display().title == menuPhrase(host, "platform.main_menu"); }

// Starts and lets the welcome run to its end.
void startToMainMenu(TestHost& host) {
  host.start();
  // A fatal assertion returns only from this helper, so the calling test goes on after a failure
  // here. Such assertions also need a function that returns void.
  ASSERT_TRUE(host.tickUntil([&] { return atMainMenu(host); }));
}

// The start cut short by a key, as a player in a hurry does.
void skipToMainMenu(TestHost& host) {
  host.start();
  host.press(orv::actions::Activate);
  // The key ends the welcome, and the title is looked at only after the tick that follows.
  host.tick();
  ASSERT_TRUE(atMainMenu(host));
}

// Counts entries equal to the whole text. A phrase spoken as part of a longer text does not count.
long count(Strings const& texts, std::string const& text) { return std::count(texts.begin(), texts.end(), text); }

// prefix, a blank, a date and time shaped like "2025-03-05 14-07", ".html".
bool isDatedName(std::string const& name, std::string const& prefix) {
  // A 0 stands for any digit and every other character for itself. Only the shape is checked, so a
  // month 99 would pass too.
  std::string const shape = " 0000-00-00 00-00.html";
  // The length has to match before the loop, which indexes name up to prefix.size() + 21 without a
  // check of its own.
  if (name.size() != prefix.size() + shape.size() || !name.starts_with(prefix)) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    char const c = name[prefix.size() + i];
    // The cast matters for bytes above 127: where char is signed they would be negative, which
    // isdigit does not allow.
    if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
  }
  return true;
}

// The note is queued 1 s in (20 ticks of 0.05 s), after the opening pause of 0.8 s, so the welcome
// is already speaking. It has to survive both ways into the main menu: the welcome's own end and
// the key.
TEST(Welcome, ANoteTheHostQueuedDuringTheOpeningIsSaidOnceAfterTheMainMenuOpens) {
  for (bool hurry : {false, true}) {
    SCOPED_TRACE(hurry ? "the opening cut by a key" : "the opening heard");
    TestHost host;
    host.start();
    host.tick(0.05, 20);
    orv_say_with(host.handle(), "The manual is at /tmp/manual.html", ORV_SAY_QUEUED);
    if (hurry) {
      host.press(orv::actions::Activate);
      host.tick();
    }
    ASSERT_TRUE(host.tickUntil([&] { return atMainMenu(host); }));
    // Another 20 s give the queued note time to be spoken, and would also show it being said
    // twice.
    host.tick(0.5, 40);
    EXPECT_EQ(count(host.textsOf("speak"), "The manual is at /tmp/manual.html"), 1)
        << "the main menu's entry stops the opening, not the host's note";
  }
}

TEST(Welcome, ColdStartGreetsThenOpensTheMainMenuOnce) {
  TestHost host;
  orv_set_native_menus(host.handle(), 1);
  host.start();
  // 15 ticks of 0.05 s make 0.75 s, just short of the pause; the two ticks further down bring it
  // to 0.85 s, just past it.
  host.tick(0.05, 15);
  EXPECT_TRUE(host.textsOf("speak").empty()) << "a pause of 0.8 s comes first";
  EXPECT_EQ(host.display().title, "");
  host.tick(0.05, 2);
  EXPECT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.welcome")});

  ASSERT_TRUE(host.tickUntil([&] { return atMainMenu(host); }));
  // 10 s more, so that a menu opened or announced a second time would show in the list below.
  host.tick(0.5, 20);
  EXPECT_EQ(host.textsOf("speak"), phrases(host, {"platform.welcome", "platform.headphones", "platform.menu_help",
                                                  "platform.main_menu"}));
  // Native menus: the current line is shown, not spoken.
  EXPECT_EQ(host.textsOf("show_line").back(), menuPhrase(host, "platform.games"));
  EXPECT_EQ(count(host.textsOf("speak"), menuPhrase(host, "platform.games")), 0);

  EXPECT_EQ(host.handle()->context->screens.size(), 1u);
  EXPECT_EQ(host.display().lines,
            phrases(host, {"platform.games", "platform.online", "platform.settings", "latency.title", "platform.history_save",
                           "platform.quit"}));
  // The file is read right after this, so settings still waiting to be written have to reach it
  // first.
  orv::Settings::flush();
  EXPECT_NE(orv::test::readFile(host.dataDir() / "settings.json").find("\"firstRunDone\": true"), std::string::npos)
      << "the first-run help is given once per settings file";

  orv_start(host.handle());
  host.tick();
  EXPECT_EQ(host.handle()->context->screens.size(), 1u) << "a second start does nothing";
}

// The first run is done once its help was heard: a host's notice said
// before the start comes first and leaves the welcome whole; one said over
// the welcome, or a key, cuts the help and leaves it for the next start.
TEST(Welcome, TheFirstRunIsDoneOnlyOnceItsHelpWasHeard) {
  struct Case {
    char const* name;
    enum { NoticeFirst, NoticeOver, KeyOver } when;
    // Whether the help is expected to be spoken, and with it firstRunDone stored as true.
    bool done;
  };
  for (Case const c : {Case{"a notice before the start", Case::NoticeFirst, true},
                       Case{"a notice over the welcome", Case::NoticeOver, false},
                       Case{"a key over the welcome", Case::KeyOver, false}}) {
    SCOPED_TRACE(c.name);
    TestHost host;
    orv_set_native_menus(host.handle(), 1);
    std::string const notice = "No sound device.";
    if (c.when == Case::NoticeFirst) orv_say(host.handle(), notice.c_str());
    host.start();
    host.tick(0.05, 30);  // the greeting begun
    if (c.when == Case::NoticeOver) orv_say(host.handle(), notice.c_str());
    if (c.when == Case::KeyOver) host.press(orv::actions::Activate);
    // All three cases end in the main menu; they differ in what was said on the way and in what is
    // stored.
    ASSERT_TRUE(host.tickUntil([&] { return atMainMenu(host); }));
    host.tick(0.5, 40);
    Strings const spoken = host.textsOf("speak");
    // The cut falls in the greeting, two phrases before the help, so the help is not spoken at all
    // rather than broken off halfway.
    EXPECT_EQ(count(spoken, menuPhrase(host, "platform.menu_help")), c.done ? 1 : 0);
    // Only here is the whole order known: the notice leads, and the four phrases of a first start
    // follow it untouched.
    if (c.when == Case::NoticeFirst) {
      EXPECT_EQ(spoken, (Strings{notice, menuPhrase(host, "platform.welcome"), menuPhrase(host, "platform.headphones"),
                                 menuPhrase(host, "platform.menu_help"), menuPhrase(host, "platform.main_menu")}));
    }
    orv::Settings::flush();
    bool const stored =
        orv::test::readFile(host.dataDir() / "settings.json").find("\"firstRunDone\": true") != std::string::npos;
    EXPECT_EQ(stored, c.done);
  }
}

TEST(Welcome, WithoutNativeMenusTheFirstLineIsSpoken) {
  TestHost host;
  startToMainMenu(host);
  host.tick(0.5, 20);
  Strings const spoken = host.textsOf("speak");
  // Fatal, because end() - 2 below would point before the start of a shorter list.
  ASSERT_GE(spoken.size(), 2u);
  // Only the last two texts are compared, since what comes before them belongs to the welcome.
  EXPECT_EQ((Strings{spoken.end() - 2, spoken.end()}), phrases(host, {"platform.main_menu", "platform.games"}));
}

TEST(Welcome, LaterStartsSkipTheHelpAndWriteNoSettings) {
  // With firstRunDone already true the help is left out. The file is compared with this exact text
  // at the end, so even a rewrite with the same values in another layout would fail.
  std::string const stored = "{\"firstRunDone\": true, \"musicPercent\": 20}";
  TestHost host({.dataFiles = {{"settings.json", stored}}});
  startToMainMenu(host);
  // The list ends with the menu's title because no time passes after the menu opens; its first
  // line would be spoken later, as the test above shows.
  EXPECT_EQ(host.textsOf("speak"), phrases(host, {"platform.welcome", "platform.headphones", "platform.main_menu"}));
  EXPECT_EQ(orv::test::readFile(host.dataDir() / "settings.json"), stored);
}

TEST(Welcome, AKeyCutsItShortAndTheMenuComesOnlyOnce) {
  TestHost host;
  host.start();
  host.tick(0.05, 30);  // speaking the greeting
  ASSERT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.welcome")});

  // The second argument marks the key event as a repetition, as sent while a key is held down.
  host.down(50, true);  // a repetition
  host.up(50);
  host.tick();
  EXPECT_FALSE(atMainMenu(host)) << "releases and repetitions change nothing";

  host.clearCalls();
  host.down(50);
  // Looked at before any tick, so the stop has to come from the key event itself and not from the
  // next step of time.
  EXPECT_FALSE(host.callsOf("stop_speech").empty()) << "speech stops at once";
  host.tick();
  EXPECT_TRUE(atMainMenu(host));
  host.tick(0.5, 60);  // long past the end of the greeting
  // The record was cleared before the key, so this also shows that nothing more of the welcome was
  // spoken after it.
  EXPECT_EQ(host.textsOf("speak"), phrases(host, {"platform.main_menu", "platform.games"}));
  EXPECT_EQ(host.handle()->context->screens.size(), 1u);
}

// Help pressed during the greeting is answered with the menu's help and does not open the main
// menu, unlike Activate or an ordinary key.
TEST(Welcome, GlobalKeysKeepTheirMeaning) {
  TestHost host;
  host.start();
  host.tick(0.05, 30);
  host.clearCalls();
  host.press(orv::actions::Help);
  host.tick();
  EXPECT_FALSE(atMainMenu(host));
  EXPECT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.menu_help")});
}

// ---- Main menu lines ------------------------------------------------------

struct LinesCase {
  char const* name;
  // quit and history tell which callbacks the host keeps; the test sets the others to null.
  bool quit;
  bool history;
  // Phrase keys of the expected lines, from top to bottom.
  std::vector<char const*> lines;
};

// Empty, as it only carries the LinesCase parameter to the test body.
class MainMenuLines : public testing::TestWithParam<LinesCase> {};

TEST_P(MainMenuLines, FollowTheHostsCallbacks) {
  LinesCase const& c = GetParam();
  // A callback that is null takes its line out of the menu, and the lines below move up: without
  // save_history, quit is at index 4 instead of 5.
  TestHost host({.edit = [&](orv_host& h) {
    if (!c.quit) h.quit = nullptr;
    if (!c.history) h.save_history = nullptr;
  }});
  skipToMainMenu(host);
  Strings expected;
  for (char const* key : c.lines) expected.push_back(menuPhrase(host, key));
  EXPECT_EQ(host.display().lines, expected);
  EXPECT_EQ(host.display().selected, 0);
}

// The lambda turns each case's name into the end of the test's name, so the names have to be
// unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Hosts, MainMenuLines,
    testing::Values(
        LinesCase{"Both", true, true, {"platform.games", "platform.online", "platform.settings", "latency.title", "platform.history_save", "platform.quit"}},
        LinesCase{"NoQuit", false, true, {"platform.games", "platform.online", "platform.settings", "latency.title", "platform.history_save"}},
        LinesCase{"NoHistory", true, false, {"platform.games", "platform.online", "platform.settings", "latency.title", "platform.quit"}},
        LinesCase{"Neither", false, false, {"platform.games", "platform.online", "platform.settings", "latency.title"}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(MainMenu, SettingsLineOpensTheHostsWindow) {
  TestHost host;
  skipToMainMenu(host);
  orv_display_choose(host.handle(), 2);
  // No tick is needed: the choice calls the host's callback directly.
  EXPECT_EQ(host.callsOf("open_settings").size(), 1u);
}

TEST(MainMenu, SettingsLineWithoutAWindowDoesNothing) {
  TestHost host({.edit = [](orv_host& h) { h.open_settings = nullptr; }});
  skipToMainMenu(host);
  // The settings line stays although its callback is null, unlike quit and history. Were it left
  // out, index 2 would be the latency test and the title check below would fail.
  orv_display_choose(host.handle(), 2);
  host.tick();
  EXPECT_TRUE(atMainMenu(host));
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

TEST(MainMenu, BackWithoutQuitAnnouncesTheMenuAgain) {
  TestHost host({.edit = [](orv_host& h) { h.quit = nullptr; }});
  skipToMainMenu(host);
  // Lets the menu's own announcement finish first, so that the record cleared next holds only the
  // answer to Back.
  host.tick(0.5, 20);
  host.clearCalls();
  host.press(orv::actions::Back);
  host.tick(0.5, 20);
  // As on a return to the menu: the current line, not the title.
  EXPECT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.games")});
  EXPECT_EQ(host.handle()->context->screens.size(), 1u);
}

// Who looks for blackjack or poker among the kinds of game or the card
// games hears from the menu's help that they are casino games; the other
// kinds' help says nothing of it.
TEST(MainMenu, TheHelpWhereBlackjackIsLookedForSaysWhereItIs) {
  TestHost host;
  skipToMainMenu(host);
  std::string const where = menuPhrase(host, "platform.casino_where");
  // The 2 s at the start let the menu's own announcement pass before the record is cleared. After
  // that the help has to be the one text spoken, and it must contain the hint.
  auto const helpSays = [&] {
    host.tick(0.5, 4);
    host.clearCalls();
    host.press(orv::actions::Help);
    host.tick();
    auto const said = host.textsOf("speak");
    return said.size() == 1 && said.front().find(where) != std::string::npos;
  };
  host.press(orv::actions::Activate);  // Play alone
  host.tick();
  host.press(orv::actions::Activate);  // New game: the kinds of game
  host.tick();
  ASSERT_EQ(host.display().title, menuPhrase(host, "platform.table_choose_category"));
  EXPECT_TRUE(helpSays());
  struct Kind {
    char const* phrase;
    bool told;
  };
  for (Kind const kind : {Kind{"platform.category_cards", true}, Kind{"platform.category_casino", false}}) {
    SCOPED_TRACE(kind.phrase);
    auto const lines = host.display().lines;
    // Looked up by phrase, so the test does not depend on where a kind stands in the list.
    auto const at = std::find(lines.begin(), lines.end(), menuPhrase(host, kind.phrase));
    ASSERT_NE(at, lines.end());
    orv_display_choose(host.handle(), static_cast<int>(at - lines.begin()));
    host.tick();
    EXPECT_EQ(host.display().title, menuPhrase(host, "platform.table_choose_game"));
    EXPECT_EQ(helpSays(), kind.told);
    // Returns to the kinds of game, since the next round reads its lines from there again.
    host.press(orv::actions::Back);
    host.tick();
  }
}

TEST(MainMenu, LatencyLineOpensTheLatencyTest) {
  TestHost host;
  skipToMainMenu(host);
  orv_display_choose(host.handle(), 3);
  host.tick();
  EXPECT_EQ(host.display().title, menuPhrase(host, "latency.title"));
  EXPECT_EQ(host.display().lines[0], menuPhrase(host, "latency.start"));
  // The latency test lies on top of the main menu, which stays open below it.
  EXPECT_EQ(host.handle()->context->screens.size(), 2u);
}

// ---- Quitting ----------------------------------------------------------------

TEST(MainMenu, QuitWithoutTheQuestionEndsAtOnce) {
  TestHost host;
  orv_set_confirm_quit(host.handle(), 0);
  skipToMainMenu(host);
  orv_display_choose(host.handle(), 5);
  EXPECT_EQ(host.callsOf("quit").size(), 1u);
  // The callback only tells the host, and the menu stays open. That is why Back can ask a second
  // time below and bring the count to 2.
  EXPECT_EQ(host.handle()->context->screens.size(), 1u);

  host.press(orv::actions::Back);  // back quits the same way
  EXPECT_EQ(host.callsOf("quit").size(), 2u);
}

TEST(MainMenu, QuitAsksFirstStartingOnNo) {
  TestHost host;
  skipToMainMenu(host);
  orv_display_choose(host.handle(), 5);
  host.tick();
  EXPECT_EQ(host.display().title, menuPhrase(host, "platform.quit_confirm"));
  EXPECT_EQ(host.display().lines, phrases(host, {"platform.yes", "platform.no"}));
  // Index 1 is no, so a hasty Activate does not quit.
  EXPECT_EQ(host.display().selected, 1);
  EXPECT_TRUE(orv::isDialogMenu(host.handle()->context->screens.back().get()));

  host.press(orv::actions::Back);  // closes the question only
  host.tick();
  EXPECT_TRUE(atMainMenu(host));
  EXPECT_TRUE(host.callsOf("quit").empty());

  host.press(orv::actions::Back);  // back in the main menu asks as well
  host.tick();
  ASSERT_EQ(host.display().title, menuPhrase(host, "platform.quit_confirm"));
  host.press(orv::actions::Activate);  // no
  host.tick();
  EXPECT_TRUE(atMainMenu(host));
  EXPECT_TRUE(host.callsOf("quit").empty());

  orv_display_choose(host.handle(), 5);
  // There is no tick between the two choices: the question has to be open at once, or index 0
  // would hit the games line of the main menu instead of yes.
  orv_display_choose(host.handle(), 0);  // yes
  EXPECT_EQ(host.callsOf("quit").size(), 1u);
  EXPECT_EQ(host.handle()->context->screens.size(), 1u) << "the question was closed before quitting";
}

// ---- Saving the spoken history -------------------------------------------------

TEST(MainMenu, SavesTheSpokenHistoryUnderADatedName) {
  TestHost host;
  // The full start is needed here, because the saved history is searched for the welcome below.
  startToMainMenu(host);
  host.clearCalls();
  orv_display_choose(host.handle(), 4);
  auto const saves = host.callsOf("save_history");
  ASSERT_EQ(saves.size(), 1u);
  // The callback gets two texts: the suggested file name first, then the history as HTML.
  ASSERT_EQ(saves[0].texts.size(), 2u);
  EXPECT_TRUE(isDatedName(saves[0].texts[0], menuPhrase(host, "platform.history_file"))) << saves[0].texts[0];
  EXPECT_EQ(saves[0].texts[1], orv_history_html(host.handle()));
  EXPECT_NE(saves[0].texts[1].find(menuPhrase(host, "platform.welcome")), std::string::npos);
  host.tick();
  EXPECT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.history_saved")});

  // From here on the host's callback reports failure. It is still called once, but the menu says
  // nothing about the result.
  host.saveHistoryResult = 0;
  host.clearCalls();
  orv_display_choose(host.handle(), 4);
  host.tick(0.5, 10);
  EXPECT_EQ(host.callsOf("save_history").size(), 1u);
  EXPECT_TRUE(host.textsOf("speak").empty()) << "a failed save is the host's to report";
}

TEST(MainMenu, AnEmptyHistoryIsNotSaved) {
  TestHost host;
  skipToMainMenu(host);
  // Emptied by hand, since the way to the menu may already have left entries in the history.
  host.handle()->speech->history.entries.clear();
  host.clearCalls();
  orv_display_choose(host.handle(), 4);
  host.tick();
  // With no entries the host is not asked to save at all; the player hears a phrase instead.
  EXPECT_TRUE(host.callsOf("save_history").empty());
  EXPECT_EQ(host.textsOf("speak"), Strings{menuPhrase(host, "platform.history_empty")});
}

TEST(MainMenu, HistoryFileNameUsesTheLocalDateAndTime) {
  TestHost host;
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean March 2025.
  when.tm_year = 2025 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  // -1 lets mktime find out whether daylight saving applies; a fixed value could shift the hour in
  // some time zones.
  when.tm_isdst = -1;
  // mktime reads the fields as local time, so the expected name holds in whatever zone the test
  // runs. Month, day and minute are padded to two digits: 3, 5 and 7 become 03, 05 and 07.
  EXPECT_EQ(orv::historyFileName(host.handle()->lang, std::mktime(&when)),
            menuPhrase(host, "platform.history_file") + " 2025-03-05 14-07.html");
}

}  // namespace
