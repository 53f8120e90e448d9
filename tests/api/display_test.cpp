// The display model: what the top screen shows, the subtitles, the target and
// the host's choices and focus on displayed lines.

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "frame/menu_screen.h"
#include "support/test_host.h"
#include "test_screens.h"

namespace {

using orv::test::ScriptedScreen;
using orv::test::TestHost;

TEST(Display, TheTargetOfTheModel) {
  TestHost host;
  auto screen = std::make_unique<ScriptedScreen>();
  // The screen leaves maxX, maxY and ring alone, so the defaults should come through for these
  // beside the values set here.
  screen->onDisplay = [](orv::Context&, orv::Display& d) {
    d.target.shown = true;
    d.target.aiming = true;
    d.target.x = 12.5;
    d.target.y = -3;
    d.target.rings = 10;
    d.target.round = 2;
    d.target.rounds = 5;
    d.target.arrowsLeft = 3;
    d.target.roundScore = 17;
    d.target.required = 20;
    d.target.total = 88;
  };
  host.handle()->context->push(std::move(screen));
  orv_target t;
  // Pushing a screen does not yet fill the model; that happens in the tick below.
  orv_display_get_target(host.handle(), &t);
  EXPECT_EQ(t.shown, 0);  // before the first frame: the defaults
  EXPECT_EQ(t.maxX, 350);
  EXPECT_EQ(t.maxY, 150);
  EXPECT_EQ(t.ring, 16);
  EXPECT_EQ(t.rings, 11);

  host.tick();
  orv_display_get_target(host.handle(), &t);
  EXPECT_EQ(t.shown, 1);
  EXPECT_EQ(t.aiming, 1);
  // 12.5 is exact in binary, so comparing doubles for equality is sound here.
  EXPECT_EQ(t.x, 12.5);
  EXPECT_EQ(t.y, -3);
  // The screen did not set this one, so it keeps its default after the frame, while rings changes
  // from 11 to 10.
  EXPECT_EQ(t.maxX, 350);
  EXPECT_EQ(t.rings, 10);
  EXPECT_EQ(t.round, 2);
  EXPECT_EQ(t.rounds, 5);
  EXPECT_EQ(t.arrowsLeft, 3);
  EXPECT_EQ(t.roundScore, 17);
  EXPECT_EQ(t.required, 20);
  EXPECT_EQ(t.total, 88);
}

TEST(Display, ATargetChangeAloneMovesTheRevision) {
  TestHost host;
  auto screen = std::make_unique<ScriptedScreen>();
  double x = 0;
  // The screen reads x anew whenever its display is built, so changing the variable is all it
  // takes to move the target.
  screen->onDisplay = [&](orv::Context&, orv::Display& d) { d.target.x = x; };
  host.handle()->context->push(std::move(screen));
  host.tick();
  auto const revision = orv_display_revision(host.handle());
  // A frame that builds the same content leaves the revision alone, so a host can compare
  // revisions to see whether it must redraw.
  host.tick();
  EXPECT_EQ(orv_display_revision(host.handle()), revision);
  x = 0.25;
  host.tick();
  // One change counts as exactly one step, whatever part of the model it touched.
  EXPECT_EQ(orv_display_revision(host.handle()), revision + 1);
}

TEST(Display, SubtitlesAreTheLastThreeSpokenTexts) {
  TestHost host;
  for (char const* t : {"a", "b", "c", "d"}) host.handle()->speech->as(orv::Speech::Owner::host()).say(t);
  // A menu line is not a subtitle. If it counted, it would push out "b" and the list would end
  // with it.
  host.handle()->speech->as(orv::Speech::Owner::host()).line("a menu line");
  // The ticks give the queued texts time to be spoken in turn. With four spoken and three kept,
  // "a" drops out.
  host.tick(0.5, 20);
  EXPECT_EQ(host.display().subtitles, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(Display, AnEmptyMenuHasNoLinesAndNoSelection) {
  TestHost host;
  host.handle()->context->push(std::make_unique<orv::MenuScreen>([] { return std::string("Empty"); },
                                                                  std::vector<orv::MenuItem>{}, 0));
  host.tick();
  EXPECT_EQ(host.display().title, "Empty");
  EXPECT_EQ(orv_display_line_count(host.handle()), 0);
  // -1 stands for no selection, as 0 would name a line that does not exist.
  EXPECT_EQ(orv_display_selected(host.handle()), -1);
  // Index 0 is already out of range in an empty menu. Nothing is checked afterwards; both calls
  // just have to return without harm.
  orv_display_choose(host.handle(), 0);
  orv_display_focus(host.handle(), 0);
}

TEST(Display, ChooseAndFocusReachTheTopMenu) {
  TestHost host;
  // With the question before quitting turned off, choosing the quit line calls the host's quit
  // within the same call.
  orv_set_confirm_quit(host.handle(), 0);
  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick(0.05, 100);
  // The frames let the menu finish its opening speech, so that the records cleared next hold none
  // of it.
  host.clearCalls();
  orv_display_focus(host.handle(), 5);
  host.tick();
  EXPECT_EQ(orv_display_selected(host.handle()), 5);
  EXPECT_EQ(host.textsOf("show_line"), std::vector<std::string>{orv_phrase(host.handle(), "platform.quit")});
  EXPECT_TRUE(host.textsOf("speak").empty());  // focus shows, it does not speak

  orv_display_choose(host.handle(), 5);  // the quit line
  EXPECT_EQ(host.callsOf("quit").size(), 1u);
  // The quit callback only tells the host. The instance keeps working, and the menu still takes a
  // choice afterwards.
  orv_display_choose(host.handle(), 2);  // the settings line
  EXPECT_EQ(host.callsOf("open_settings").size(), 1u);
}

TEST(Display, NativeMenusShowTheLineWithoutSpeakingIt) {
  TestHost host;
  // 2 is passed on purpose: any value but zero should turn native menus on, and the context holds
  // a plain bool.
  orv_set_native_menus(host.handle(), 2);
  EXPECT_TRUE(host.handle()->context->nativeMenus);
  host.start();
  host.clearCalls();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick(0.05, 100);
  std::string const title = orv_phrase(host.handle(), "platform.main_menu");
  std::string const line = orv_phrase(host.handle(), "platform.games");
  // Only the title is spoken. The selected line goes to show_line alone, since a native menu
  // leaves it to the host to read out.
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{title});
  EXPECT_EQ(host.textsOf("show_line"), std::vector<std::string>{line});
  orv_set_native_menus(host.handle(), 0);
  EXPECT_FALSE(host.handle()->context->nativeMenus);
}

TEST(Display, HistoryPageAndCount) {
  TestHost host;
  EXPECT_EQ(orv_history_count(host.handle()), 0);
  std::string const empty = orv_history_html(host.handle());
  // Searching backwards from position 0 can match only at the start, so this checks how the page
  // begins.
  EXPECT_EQ(empty.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_EQ(empty.find("<h3>"), std::string::npos);
  host.handle()->speech->as(orv::Speech::Owner::host()).say("Dealer shows <b> & \"ten\"");
  // No tick comes between saying and counting: a text enters the history when it is said, not when
  // its speech is heard.
  EXPECT_EQ(orv_history_count(host.handle()), 2);  // the outside heading and the message
  std::string const page = orv_history_html(host.handle());
  // The message is escaped for HTML, so its angle brackets, ampersand and quotes show as text and
  // cannot become markup.
  EXPECT_NE(page.find("<h3>Dealer shows &lt;b&gt; &amp; &quot;ten&quot; "), std::string::npos);
}

}  // namespace
