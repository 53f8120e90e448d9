// The keys that the context answers on every screen.

#include "frame/global_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "base/paths.h"
#include "frame/confirm.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "streams/stream_player.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// There is no platform.shortcut_3, so the list of keys must end after two lines, although a fourth
// is defined. Tests that need other phrases write the file again and load it again.
constexpr char const* kPhrases =
    "platform.menu_help = Menu help\n"
    "platform.yes = Yes\n"
    "platform.no = No\n"
    "platform.mixer_effects = Effects\n"
    "platform.mixer_ambience = Ambience\n"
    "platform.mixer_dealer = Dealer\n"
    "platform.mixer_notifications = Notifications\n"
    "platform.mixer_music = Music\n"
    "platform.mixer_stream = Radio\n"
    "platform.mixer_voice_chat = Voice chat\n"
    "platform.mixer_microphone = Microphone\n"
    "platform.shortcuts = Keys\n"
    "platform.shortcut_1 = F1 manual\n"
    "platform.shortcut_2 = F5 mixer\n"
    "platform.shortcut_4 = never reached\n"
    "platform.manual_missing = No manual\n"
    "platform.not_at_table = Not at a table\n"
    "platform.invite_offline = Sign in first\n"
    "platform.host_is = Host: {name}\n"
    "platform.offline_me = You\n"
    "platform.online_unavailable = No radio here\n"
    "platform.stream_none = Nothing plays\n";

// A screen with a manual page and answers for the table keys.
class Page : public Probe {
 public:
  // The reference events goes to the fixture's own list, so lines from a page and from a probe
  // stand in one common order.
  Page(std::vector<std::string>& events, std::string name, std::string page) : Probe(events, std::move(name)) {
    manualPage = std::move(page);
  }
  // Records the question before it answers. With true the table key is dealt with and nothing is
  // said; with false the context goes on to its own "Not at a table".
  bool quitLocal(Context&) override {
    events.push_back(name + " quit asked");
    return asksToQuit;
  }
  // Read by the WhoHosts key and by the list of keys, which leaves out some lines at a local
  // table.
  bool hostsLocally() override { return localHost; }

  bool asksToQuit = false;
  bool localHost = false;
};

class GlobalActionsTest : public FrameTest {
 protected:
  // The phrases must be on disk before lang.load reads them. The path is recorded before the
  // result is returned, so a refused file is in opened too.
  GlobalActionsTest() {
    writeFile(app / "Lang" / "en.txt", kPhrases);
    lang.load("en");
    ctx.openFile = [this](fs::path const& file) {
      opened.push_back(file);
      return openFileResult;
    };
  }

  // What the key said, alone.
  Strings after(Action action, bool repeat = false) {
    // The first drain lets speech from earlier steps finish, such as the name of a screen just
    // pushed, so that clearing the calls leaves only what this key causes.
    drain();
    output.calls.clear();
    press(action, repeat);
    drain();
    return spoken();
  }

  // Returned as a Page, not yet pushed, so that a test can set asksToQuit or localHost before it
  // moves the page onto the stack.
  std::unique_ptr<Page> page(std::string name, std::string manual = {}) {
    return std::make_unique<Page>(events, std::move(name), std::move(manual));
  }

  // The content does not matter, since openFile is replaced and nothing reads the page; it is
  // enough that the file exists.
  void writePage(std::string const& language, std::string const& name) {
    writeFile(app / "Manual" / language / (name + ".html"), "<html></html>");
  }

  // The expected path starts from paths::appDir(), while writePage writes below app, so both must
  // name the same directory.
  fs::path manualFile(std::string const& language, std::string const& name) const {
    return paths::appDir() / "Manual" / language / (name + ".html");
  }

  // In the order of the calls; tests compare the whole list, so one call too many fails as well.
  std::vector<fs::path> opened;
  bool openFileResult = true;
};

// ---- Mixer ----------------------------------------------------------------

TEST_F(GlobalActionsTest, ChannelKeysWrapAndSayTheChannelWithItsValue) {
  // The mixer starts on channel 0 with the default settings: 80 for ambience and 60 for the dealer
  // are never set here, so changed defaults would need changed expectations.
  ctx.push(probe("menu"));
  EXPECT_EQ(after(actions::PreviousChannel), Strings{"Microphone, 100 %"}) << "from channel 0 back to 7";
  EXPECT_EQ(ctx.mixerChannel, 7);
  EXPECT_EQ(after(actions::NextChannel), Strings{"Effects, 100 %"}) << "from 7 on to 0";
  EXPECT_EQ(after(actions::NextChannel), Strings{"Ambience, 80 %"});
  EXPECT_EQ(after(actions::NextChannel), Strings{"Dealer, 60 %"});
}

// Only the first press counts, from channel 0 to 1. A repeat that moved would end elsewhere: five
// more steps and one back from 1 give 5.
TEST_F(GlobalActionsTest, HeldChannelKeyMovesOnce) {
  ctx.push(probe("menu"));
  press(actions::NextChannel);
  for (int i = 0; i < 5; ++i) press(actions::NextChannel, true);
  press(actions::PreviousChannel, true);
  EXPECT_EQ(ctx.mixerChannel, 1);
  EXPECT_TRUE(events.size() == 1 && events[0] == "menu enter") << "held mixer keys never reach the screen";
}

TEST_F(GlobalActionsTest, EveryChannelStepsByFiveWithinItsRange) {
  struct Case {
    int channel;
    // A pointer to member lets one loop set a different field of the settings for each channel.
    std::int32_t Settings::*value;
    std::int32_t maximum;
  };
  // The dealer, voice chat and microphone may go up to 200, the other five only to 100.
  Case const cases[] = {
      {0, &Settings::effectsPercent, 100},      {1, &Settings::ambiencePercent, 100},
      {2, &Settings::dealerPercent, 200},       {3, &Settings::notificationsPercent, 100},
      {4, &Settings::musicPercent, 100},        {5, &Settings::streamPercent, 100},
      {6, &Settings::voiceChatPercent, 200},    {7, &Settings::micPercent, 200},
  };
  ctx.push(probe("menu"));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.channel);
    ctx.mixerChannel = c.channel;
    // Seven below the top makes the second step a short one: 93, 98, then 100 instead of 103; for
    // a maximum of 200 it is 193, 198, 200. Repeats count here, unlike for the channel keys.
    settings.*c.value = c.maximum - 7;
    EXPECT_EQ(after(actions::VolumeUp), Strings{std::to_string(c.maximum - 2) + " %"});
    EXPECT_EQ(after(actions::VolumeUp, true), Strings{std::to_string(c.maximum) + " %"}) << "held, up to the top";
    EXPECT_EQ(after(actions::VolumeUp, true), Strings{std::to_string(c.maximum) + " %"}) << "and not beyond";
    // Less than one step above the bottom: 3 - 5 would be -2, which must become 0.
    settings.*c.value = 3;
    EXPECT_EQ(after(actions::VolumeDown), Strings{"0 %"});
    EXPECT_EQ(after(actions::VolumeDown, true), Strings{"0 %"}) << "down at 0 stays 0";
  }
}

TEST_F(GlobalActionsTest, AVolumeStoredAboveItsRangeStepsBackIntoIt) {
  ctx.push(probe("menu"));
  // The step comes before the limit: 150 - 5 is 145, cut to 100. Limiting first would give 95.
  settings.effectsPercent = 150;
  EXPECT_EQ(after(actions::VolumeDown), Strings{"100 %"});
  // Adding 5 to the largest 32-bit value would overflow if done in 32 bits, so the step must be
  // worked out without that.
  settings.effectsPercent = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(after(actions::VolumeUp), Strings{"100 %"});
}

TEST_F(GlobalActionsTest, AVolumeChangeIsSavedAndApplied) {
  ctx.push(probe("menu"));
  ctx.mixerChannel = 2;  // dealer
  // The dealer goes from its default of 60 to 65, which is a gain of 0.65.
  press(actions::VolumeUp);
  // Settings are flushed first so that the file read next holds the change.
  orv::Settings::flush();
  EXPECT_NE(readFile(data / "settings.json").find("\"dealerPercent\": 65"), std::string::npos);
  EXPECT_FLOAT_EQ(audio.group(Bus::Dealer)->gain(), 0.65f) << "without settingsChanged the buses are set here";

  int applied = 0;
  // This function only counts and touches no bus. The step down to 60 therefore leaves the gain at
  // 0.65, which shows that the key does not set the buses as well.
  ctx.settingsChanged = [&] { ++applied; };
  press(actions::VolumeDown);
  EXPECT_EQ(applied, 1);
  EXPECT_FLOAT_EQ(audio.group(Bus::Dealer)->gain(), 0.65f) << "the context's function applies it instead";
}

// ---- Dispatch -------------------------------------------------------------

TEST_F(GlobalActionsTest, PressesStayHereReleasesAndOtherKeysReachTheScreen) {
  ctx.push(probe("menu"));
  // Drops the "menu enter" of the push, so that only the inputs below are compared.
  events.clear();
  // Five presses and five releases go in, and five inputs arrive. A screen may thus get a release
  // whose press it did not see.
  for (Action a : {actions::Help, actions::Silence, actions::VolumeUp, actions::Manual, actions::TableKey}) {
    press(a);
    release(a);
  }
  EXPECT_EQ(events, Strings(5, "menu input")) << "only the releases";
  events.clear();
  // 50 is not a global action, so its press goes to the screen. With the repeated Help that makes
  // two inputs.
  press(50);
  press(actions::Help, true);
  EXPECT_EQ(events, Strings(2, "menu input")) << "a held help key is not a global action";
}

TEST_F(GlobalActionsTest, HelpAndSilence) {
  ctx.push(probe("menu"));
  EXPECT_EQ(after(actions::Help), Strings{"Menu help"}) << "the top screen's help";

  bool ran = false;
  ctx.topVoice().say("long text");
  // The callback waits behind the text. Silence cuts the text short but must still let the
  // callback run, or code that goes on after speech would hang.
  ctx.topVoice().then([&] { ran = true; });
  press(actions::Silence);
  drain();
  EXPECT_TRUE(ran) << "silence keeps the queued callbacks";
}

TEST_F(GlobalActionsTest, ShortcutListStopsAtTheFirstMissingNumber) {
  ctx.push(probe("menu"));
  press(actions::Shortcuts);
  // The list is an ordinary menu on the stack, not a dialog. The pointer holds until Back closes
  // it below.
  auto* list = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->dialog);
  EXPECT_EQ(list->titleFn(), "Keys");
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->selected, 0u);

  // The appended line repeats shortcut_1, and the later one wins. The list stays open meanwhile,
  // so its label must look the phrase up at each call instead of keeping the text it was built
  // with.
  writeFile(app / "Lang" / "en.txt", std::string(kPhrases) + "platform.shortcut_1 = F1 opens the manual\n");
  lang.load("en");
  EXPECT_EQ(list->items[0].label(), "F1 opens the manual") << "lines follow the language";

  press(actions::Back);
  EXPECT_EQ(ctx.screens.size(), 1u) << "back closes the list";

  // One menu and one list make a depth of 2, however often the key comes.
  for (int again = 0; again < 5; ++again) press(actions::Shortcuts);
  EXPECT_EQ(ctx.screens.size(), 2u) << "pressed again over the list, the key stacks no copy";
  press(actions::Back);
  EXPECT_EQ(ctx.screens.size(), 1u) << "one back closes it";

  // Loading replaces all phrases. The count starts at 1, so with only shortcut_2 the list opens
  // empty.
  writeFile(app / "Lang" / "en.txt", "platform.shortcut_2 = no first\n");
  lang.load("en");
  press(actions::Shortcuts);
  EXPECT_TRUE(dynamic_cast<MenuScreen&>(*ctx.screens.back()).items.empty());
}

TEST_F(GlobalActionsTest, AtALocalTableTheListLeavesOutTheKeysOfOnlineTables) {
  std::string phrases = kPhrases;
  // Takes out the line for 4 so that the loop can add 3 to 13 without a duplicate. The search text
  // must match kPhrases exactly: if it were not found, erase would throw std::out_of_range.
  phrases.erase(phrases.find("platform.shortcut_4"), std::string_view("platform.shortcut_4 = never reached\n").size());
  for (int n = 3; n <= 13; ++n) phrases += "platform.shortcut_" + std::to_string(n) + " = line " + std::to_string(n) + "\n";
  writeFile(app / "Lang" / "en.txt", phrases);
  lang.load("en");
  // Opens the list, copies its labels and closes it, so that each call gets a list built for the
  // stack as it is then.
  auto labels = [&] {
    press(actions::Shortcuts);
    Strings out;
    for (auto const& item : dynamic_cast<MenuScreen&>(*ctx.screens.back()).items) out.push_back(item.label());
    press(actions::Back);
    return out;
  };
  ctx.push(probe("menu"));
  EXPECT_EQ(labels().size(), 13u);
  auto table = page("table");
  table->localHost = true;
  ctx.push(std::move(table));
  EXPECT_EQ(labels(), (Strings{"F1 manual", "F5 mixer", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8",
                               "line 13"}));
}

// ---- Table and invitation keys without an online client -----------------

TEST_F(GlobalActionsTest, TableKeysAnswerForAPlayerWhoIsNotOnline) {
  // The probe neither hosts a table nor asks to quit, so each key falls through to its last
  // answer: the two invitation keys ask for a sign-in, the others say that there is no table.
  ctx.push(probe("menu"));
  EXPECT_EQ(after(actions::Invite), Strings{"Sign in first"});
  EXPECT_EQ(after(actions::JoinInvitation), Strings{"Sign in first"});
  EXPECT_EQ(after(actions::TablePrivacy), Strings{"Not at a table"});
  EXPECT_EQ(after(actions::Spectator), Strings{"Not at a table"});
  EXPECT_EQ(after(actions::WhoHosts), Strings{"Not at a table"});
  EXPECT_EQ(after(actions::TableKey), Strings{"Not at a table"});
}

TEST_F(GlobalActionsTest, TableKeyLetsALocalGameAskToQuit) {
  auto game = page("game");
  game->asksToQuit = true;
  ctx.push(std::move(game));
  // Empty, because the game's own question replaces the answer of the context.
  EXPECT_EQ(after(actions::TableKey), Strings{});
  EXPECT_EQ(events.back(), "game quit asked");

  // The page was moved onto the stack, so it is reached from there.
  dynamic_cast<Page&>(*ctx.screens.back()).asksToQuit = false;
  EXPECT_EQ(after(actions::TableKey), Strings{"Not at a table"});
}

TEST_F(GlobalActionsTest, WhoHostsNamesTheLocalPlayerAtALocalTable) {
  auto table = page("table");
  table->localHost = true;
  ctx.push(std::move(table));
  // The screen on top does not host, so the search must go on to the table below it.
  ctx.push(probe("options"));
  EXPECT_EQ(after(actions::WhoHosts), Strings{"Host: You"}) << "a local table anywhere on the stack";
}

// ---- Radio keys -------------------------------------------------------------

TEST_F(GlobalActionsTest, RadioKeysWithNothingPlaying) {
  ctx.push(probe("menu"));
  EXPECT_EQ(after(actions::StreamStop), Strings{"No radio here"}) << "no player, no stream window";
  EXPECT_EQ(after(actions::StreamTitle), Strings{"Nothing plays"});

  // Its source function returns nullptr, and nothing is started, so this player exists but is not
  // playing.
  StreamPlayer idle(audio, [](bool) { return nullptr; }, nullptr);
  ctx.streams = &idle;
  int windows = 0;
  ctx.openStreamDialog = [&] { ++windows; };
  EXPECT_EQ(after(actions::StreamStop), Strings{}) << "a player that does not play: the stream window";
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(after(actions::StreamTitle), Strings{"Nothing plays"});
  // The player is local to this test while the context belongs to the fixture, so the pointer must
  // go before the player does.
  ctx.streams = nullptr;
}

// ---- Manual ---------------------------------------------------------------

TEST_F(GlobalActionsTest, ManualOpensThePageOfTheNearestScreenThatHasOne) {
  writePage("en", "poker");
  // Both the lobby and the table name a page. The search runs from the top down, past the options
  // without one, and must stop at the table.
  ctx.push(page("lobby", "lobby"));
  ctx.push(page("table", "poker"));
  ctx.push(probe("options"));
  press(actions::Manual);
  EXPECT_EQ(opened, std::vector<fs::path>{manualFile("en", "poker")});
}

TEST_F(GlobalActionsTest, ManualFallsBackToEnglishThenToTheMainPage) {
  // The language needs a file of its own to be loaded; the check of lang.code below makes sure
  // that the test really runs in French.
  writeFile(app / "Lang" / "fr.txt", "platform.manual_missing = Pas de manuel\n");
  lang.load("fr");
  ASSERT_EQ(lang.code, "fr");
  writePage("en", "poker");
  writePage("fr", "orvane");
  writePage("fr", "blackjack");
  // Three steps of the search: poker exists only in English; hangman has no page at all, so the
  // French main page opens; blackjack has a French page and needs no fallback.
  ctx.push(page("table", "poker"));
  press(actions::Manual);
  ctx.push(page("other", "hangman"));
  press(actions::Manual);
  ctx.push(page("table", "blackjack"));
  press(actions::Manual);
  EXPECT_EQ(opened, (std::vector<fs::path>{manualFile("en", "poker"), manualFile("fr", "orvane"),
                                           manualFile("fr", "blackjack")}));
}

TEST_F(GlobalActionsTest, ManualWithoutAnyPageSaysSo) {
  // This page exists but the menu does not name it, so it must not be opened.
  writePage("en", "poker");
  ctx.push(probe("menu"));
  EXPECT_EQ(after(actions::Manual), Strings{"No manual"}) << "no main page";
  EXPECT_EQ(after(actions::Changes), Strings{"No manual"}) << "changes never fall back to the main page";
  // Now the main page exists, which is enough for Manual below but not for Changes.
  writePage("en", "orvane");
  EXPECT_EQ(after(actions::Changes), Strings{"No manual"});
  EXPECT_TRUE(opened.empty());

  EXPECT_EQ(after(actions::Manual), Strings{});
  EXPECT_EQ(opened, std::vector<fs::path>{manualFile("en", "orvane")});

  openFileResult = false;
  EXPECT_EQ(after(actions::Manual), Strings{"No manual"}) << "the host could not open it";
  ctx.openFile = nullptr;
  EXPECT_EQ(after(actions::Manual), Strings{"No manual"}) << "a host that opens no files";
}

TEST_F(GlobalActionsTest, ChangesOpenTheChangesPage) {
  writePage("en", "changes");
  // The screen names a page of its own, which the changes key must ignore.
  ctx.push(page("table", "poker"));
  press(actions::Changes);
  EXPECT_EQ(opened, std::vector<fs::path>{manualFile("en", "changes")});
}

TEST_F(GlobalActionsTest, ManualKeyInADialogRepeatsTheQuestion) {
  // The main page is there, so Manual would open it if the dialog did not take precedence. Instead
  // the question "Keys" and the selected answer "No" are spoken.
  writePage("en", "orvane");
  ctx.push(probe("game"));
  ctx.push(makeConfirm(ctx, "platform.shortcuts", nullptr));
  EXPECT_EQ(after(actions::Manual), (Strings{"Keys", "No"}));
  EXPECT_TRUE(opened.empty());
}

// ---- The yes/no question -------------------------------------------------------

TEST_F(GlobalActionsTest, ConfirmStartsOnNoAndRunsYesAfterClosing) {
  ctx.push(probe("game"));
  // Holds the depth of the stack at each call of the yes function, so its length also tells how
  // often that ran.
  std::vector<std::size_t> depthAtYes;
  ctx.push(makeConfirm(ctx, "platform.shortcuts", [&](Context& c) { depthAtYes.push_back(c.screens.size()); }));
  // Valid only while the dialog is on the stack; the press of Activate below closes it.
  auto& dialog = dynamic_cast<MenuScreen&>(*ctx.screens.back());
  EXPECT_TRUE(dialog.dialog);
  EXPECT_EQ(dialog.selected, 1u);
  Strings labels;
  for (auto const& item : dialog.items) labels.push_back(item.label());
  EXPECT_EQ(labels, (Strings{"Yes", "No"}));

  press(actions::Activate);  // no
  EXPECT_EQ(ctx.screens.size(), 1u);
  EXPECT_TRUE(depthAtYes.empty());

  // Each answer closes the dialog, so each part of the test pushes a new one.
  ctx.push(makeConfirm(ctx, "platform.shortcuts", [&](Context& c) { depthAtYes.push_back(c.screens.size()); }));
  press(actions::Back);
  EXPECT_EQ(ctx.screens.size(), 1u);
  EXPECT_TRUE(depthAtYes.empty()) << "back answers no";

  ctx.push(makeConfirm(ctx, "platform.shortcuts", [&](Context& c) { depthAtYes.push_back(c.screens.size()); }));
  // The selection starts on No at index 1, so one step up reaches Yes.
  press(actions::Up);
  press(actions::Activate);
  EXPECT_EQ(depthAtYes, std::vector<std::size_t>{1}) << "yes runs once the dialog is off the stack";
}

}  // namespace
}  // namespace orv::test
