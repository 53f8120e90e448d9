// The host's own texts: phrases, immediate speech, the log, the window title
// and the refresh of the top screen.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "frame/menu_screen.h"
#include "support/test_host.h"
#include "test_screens.h"

namespace {

using orv::test::ScriptedScreen;
using orv::test::TestHost;

// The keys sit under [platform], so "quit" is looked up as "platform.quit". "invite" has a
// companion with the ending "_terminal", and "items" picks its word by the count. The tests below
// compare with these exact words.
constexpr char const* kLang =
    "[platform]\n"
    "main_menu = Main menu\n"
    "games = Play alone\n"
    "settings = Settings\n"
    "quit = Quit\n"
    "page = Page {n} of {max}\n"
    "invite = Ctrl I invites a player\n"
    "invite_terminal = Alt I invites a player\n"
    "items = {n} {n:item|items} left\n";

// Serves kLang as the English file and turns the project's own languages off, so the expectations
// do not move when the real texts are reworded.
orv::test::TestHostOptions options() {
  return {.resourceFiles = {{"Lang/en.txt", kLang}}, .projectLanguages = false};
}

TEST(Phrases, LookupAndFormatting) {
  TestHost host(options());
  orv_handle* h = host.handle();
  EXPECT_STREQ(orv_phrase(h, "platform.quit"), "Quit");
  // An unknown key comes back as the key itself rather than as NULL or an empty text. The last
  // test relies on this to notice a phrase that does not exist.
  EXPECT_STREQ(orv_phrase(h, "no.such.key"), "no.such.key");
  EXPECT_STREQ(orv_phrase_n(h, "platform.page", 3, 12), "Page 3 of 12");
  // {n:item|items} takes the first word for 1 and the second for 2. The last argument is 0 because
  // this text has no {max} to fill.
  EXPECT_STREQ(orv_phrase_n(h, "platform.items", 1, 0), "1 item left");
  EXPECT_STREQ(orv_phrase_n(h, "platform.items", 2, 0), "2 items left");
  // 5000000000 does not fit in 32 bits, so the count has to stay wide on its way into the text.
  // The -1 is printed like another number and does not mean "no maximum".
  EXPECT_STREQ(orv_phrase_n(h, "platform.page", 5000000000LL, -1), "Page 5000000000 of -1");
}

TEST(Phrases, ATerminalHostHearsTheTerminalWordingWhereThereIsOne) {
  TestHost host(options());
  orv_handle* h = host.handle();
  EXPECT_STREQ(orv_phrase(h, "platform.invite"), "Ctrl I invites a player");
  // The caller keeps asking for "platform.invite"; the flag makes the lookup prefer the
  // "_terminal" entry and fall back to the plain one.
  orv_set_terminal_keys(h, 1);
  EXPECT_STREQ(orv_phrase(h, "platform.invite"), "Alt I invites a player");
  EXPECT_STREQ(orv_phrase(h, "platform.quit"), "Quit") << "no terminal wording: the plain text";
  // Setting the flag a second time does not add up: the single 0 that follows brings the plain
  // wording back.
  orv_set_terminal_keys(h, 1);
  orv_set_terminal_keys(h, 0);
  EXPECT_STREQ(orv_phrase(h, "platform.invite"), "Ctrl I invites a player");
}

TEST(Phrases, SayInterruptsAndIsNotRecorded) {
  TestHost host(options());
  orv_say(host.handle(), "first");
  orv_say(host.handle(), "second");
  // Speech waits for the frame. Both texts were given before it, so the second has replaced the
  // first by the time the host is asked to speak.
  host.tick();
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"second"});
  EXPECT_EQ(orv_history_count(host.handle()), 0);
}

TEST(Phrases, LogWritesTheTextAsOneLine) {
  TestHost host(options());
  orv_log(host.handle(), "shell: window shown");
  // The text follows a prefix that ends in "] " and is closed by a line break. What the prefix
  // holds is left open here.
  EXPECT_NE(host.log().find("] shell: window shown\n"), std::string::npos);
}

TEST(Phrases, TheTitleIsTheTopmostScreensThatHasOne) {
  TestHost host(options());
  // With no screen on the stack the title is an empty text, not NULL, so a host can hand it on
  // unchecked.
  EXPECT_STREQ(orv_title(host.handle()), "");
  host.start();
  EXPECT_STREQ(orv_title(host.handle()), "");  // menus have no title of their own
  auto game = std::make_unique<ScriptedScreen>();
  game->name = "Blackjack";
  host.handle()->context->push(std::move(game));
  EXPECT_STREQ(orv_title(host.handle()), "Blackjack");
  // The menu now lies on top but has no title, so the search goes on to the screen below and still
  // finds "Blackjack".
  host.handle()->context->push(std::make_unique<orv::MenuScreen>(nullptr, std::vector<orv::MenuItem>{}, 0));
  EXPECT_STREQ(orv_title(host.handle()), "Blackjack");
}

TEST(Phrases, RefreshEntersTheTopScreenAgain) {
  TestHost host(options());
  orv_refresh(host.handle());  // an empty stack: nothing
  host.start();
  // Lets the speech of the start run out before clearCalls, so that what is recorded afterwards
  // comes from the refresh.
  host.tick(0.05, 100);
  host.clearCalls();
  orv_refresh(host.handle());
  host.tick(0.05, 100);
  // Coming back repeats the current line, not the title.
  EXPECT_EQ(host.textsOf("speak"), std::vector<std::string>{"Play alone"});

  auto screen = std::make_unique<ScriptedScreen>();
  // The push takes the screen over; this plain pointer serves to read its counters while it stays
  // on the stack.
  auto* raw = screen.get();
  host.handle()->context->push(std::move(screen));
  orv_refresh(host.handle());
  // The push entered the screen once and the refresh once more. The second entry is the one marked
  // as coming back, hence 2 entries but 1 back entry.
  EXPECT_EQ(raw->entries, 2);
  EXPECT_EQ(raw->backEntries, 1);
}

TEST(Phrases, AScreenMayPresentItselfWithoutBeingEnteredAgain) {
  // A game that resumes only after a pause, or a latency run in progress.
  struct Running : ScriptedScreen {
    int refreshes = 0;
    // Overriding refresh replaces the second entry: the call lands here, and the entry count stays
    // at the 1 from the push.
    void refresh(orv::Context&) override { ++refreshes; }
  };
  TestHost host(options());
  auto screen = std::make_unique<Running>();
  auto* raw = screen.get();
  host.handle()->context->push(std::move(screen));
  orv_refresh(host.handle());
  EXPECT_EQ(raw->refreshes, 1);
  EXPECT_EQ(raw->entries, 1);
}

TEST(Phrases, EdgeSoundIsSafeEitherWay) {
  TestHost host(options());
  orv_edge_sound(host.handle());
  // The same call is made with the setting as the host starts with it and then with it off;
  // neither may leave "failed" in the log.
  host.handle()->settings.borderSound = false;
  orv_edge_sound(host.handle());
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

// Every refusal the player meets says why, then what to do about it: the
// words carrying each, from the project's English texts, as the program
// puts them together.
TEST(Phrases, EachRefusalSaysWhyAndWhatToDo) {
  // Made without options(), since kLang lacks these keys and the lookups would hand back the keys
  // themselves.
  TestHost host;
  orv_handle* h = host.handle();
  struct Case {
    std::vector<char const*> keys;  // joined by a space, as said
    // Both are fragments, so a text may be reworded around them as long as these words stay.
    char const* reason;
    char const* wayOn;
  };
  std::vector<Case> const cases = {
      {{"platform.account_fill_all"}, "left empty", "fill in every field"},
      {{"platform.account_name_invalid"}, "cannot be used", "3 to 20 letters"},
      {{"platform.account_password_invalid"}, "needs", "8 to 128 characters"},
      {{"platform.account_password_mismatch"}, "differ", "type the same password"},
      {{"platform.form_unsent"}, "connection to the game server was lost", "Escape goes back"},
      {{"platform.stream_failed"}, "could not be played", "Try again"},
      {{"platform.stream_unsupported"}, "cannot be played", "Try another"},
      {{"platform.stream_unreachable"}, "Nothing answered", "Check the address"},
      {{"platform.stream_not_found"}, "has nothing at this address", "Check the address"},
      {{"platform.stream_server_error"}, "answered with an error", "Try again later"},
      {{"platform.stream_not_audio"}, "web page", "Look on that page"},
      {{"platform.account_stream_refused"}, "public internet", "Choose another station"},
      {{"platform.answer_not_in_range"}, "is not a whole number", "Type one in that range"},
      {{"platform.online_reconnecting", "platform.online_reconnect_keys"}, "connection was lost", "Escape stops"},
      {{"platform.online_lost", "platform.online_help_retry"}, "connection to the game server was lost",
       "Press Enter to try again"},
      {{"platform.online_failed"}, "could not be reached", "Press Enter to try again"},
  };
  for (Case const& c : cases) {
    std::string said;
    for (char const* key : c.keys) {
      std::string const text = orv_phrase(h, key);
      // Compares contents, not addresses: a text equal to its key means the lookup found nothing.
      EXPECT_NE(text, key) << "no such text";
      said += (said.empty() ? "" : " ") + text;
    }
    auto const why = said.find(c.reason);
    auto const what = said.find(c.wayOn);
    EXPECT_NE(why, std::string::npos) << said << ": no reason";
    EXPECT_NE(what, std::string::npos) << said << ": nothing to do";
    // A fragment that is not found has the position npos, the largest value there is. Comparing it
    // would report a wrong order on top of the missing fragment.
    if (why != std::string::npos && what != std::string::npos) {
      EXPECT_LT(why, what) << said << ": why comes first";
    }
  }
}

}  // namespace
