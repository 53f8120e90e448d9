#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "api/orv.h"
#include "desktop_fixture.h"
#include "secret_store.h"

namespace orv::test {
namespace {

using desktop::PlatformView;

void askForm(char const* title, int count = 1) {
  char const* labels[] = {"Name", "Password"};
  int kinds[] = {0, 1};
  char const* values[] = {"", ""};
  int numbers[] = {0, 0};
  static int tokens = 0;
  fakeCore().host.show_form(fakeCore().host.context, title, count, labels, kinds, values, numbers,
                            reinterpret_cast<void*>(static_cast<std::intptr_t>(++tokens)));
}

TEST_F(DesktopTest, TickGivesTheElapsedTimeAndDropsTheTimeAFormIsOpen) {
  tick(0.01);
  tick(0.03);
  ASSERT_EQ(fakeCore().updates.size(), 2u);
  EXPECT_NEAR(fakeCore().updates[1], 0.03, 1e-9);

  fakeCore().duringUpdate = [] { askForm("Sign in"); };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_TRUE(core->forms().shown());
  std::size_t const before = fakeCore().updates.size();
  tick(5);
  tick(5);
  EXPECT_EQ(fakeCore().updates.size(), before) << "the core waits for the form";
  EXPECT_EQ(fakeCore().speechUpdates, (std::vector<double>{5, 5})) << "what is said meanwhile is spoken";
  EXPECT_EQ(fakeCore().connectionUpdates, (std::vector<double>{5, 5})) << "the connection is kept meanwhile";

  core->forms().finish(true, *core->forms().shown());
  tick(0.02);
  EXPECT_NEAR(fakeCore().updates.back(), 0.02, 1e-9) << "the time the form was open is not made up";
}

// The server ending the connection while forms are open (one on screen, one
// waiting): both are answered as cancelled at the next tick and the core runs
// in that same tick, so that it tells the loss at once. Without a form the
// notice changes nothing; the settings sheet stays.
TEST_F(DesktopTest, AConnectionEndedUnderAFormCancelsItAndRunsTheCoreAtOnce) {
  fakeCore().duringUpdate = [] {
    askForm("Create an account");
    askForm("second");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_TRUE(core->forms().shown());
  int changes = 0;
  QObject::connect(&core->forms(), &desktop::FormQueue::changed, [&] { ++changes; });
  std::size_t const before = fakeCore().updates.size();
  std::thread socket(core->connectionEndedNotice());
  socket.join();
  tick();
  EXPECT_FALSE(core->forms().shown());
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(fakeCore().answers.size(), 2u);
  EXPECT_FALSE(fakeCore().answers[0].ok);
  EXPECT_FALSE(fakeCore().answers[1].ok);
  EXPECT_EQ(fakeCore().updates.size(), before + 1) << "the loss is taken in the same tick";
  EXPECT_TRUE(fakeCore().reentries.empty());

  core->connectionEndedNotice()();
  tick();
  core->sheets().openSettings();
  settle();
  ASSERT_TRUE(core->sheets().settings());
  core->connectionEndedNotice()();
  tick();
  EXPECT_TRUE(core->sheets().settings());
  EXPECT_EQ(fakeCore().answers.size(), 2u);
}

// The end the core itself finds while it keeps the connection under a form
// (the socket's close, held with the rest) is told by the next tick, as the
// network's own notice is: the form is cancelled and the core runs at once,
// not once the player is done typing.
TEST_F(DesktopTest, AnEndTheCoreFindsUnderASheetIsToldAtTheNextTick) {
  fakeCore().duringUpdate = [] { askForm("Create an account"); };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_TRUE(core->forms().shown());
  std::size_t const before = fakeCore().updates.size();
  tick();
  EXPECT_EQ(fakeCore().updates.size(), before) << "the core waits for the form";
  fakeCore().connectionEnded = true;
  tick();
  fakeCore().connectionEnded = false;
  EXPECT_EQ(fakeCore().updates.size(), before) << "the tick that found the end only kept the connection";
  tick();
  EXPECT_FALSE(core->forms().shown());
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_FALSE(fakeCore().answers[0].ok);
  EXPECT_EQ(fakeCore().updates.size(), before + 1) << "the loss is told by the next tick";
}

// A form that holds a secret stays over a loss, with what was typed: closed
// under the player's fingers, the rest of a password would go to a page
// that echoes keys. The forms waiting behind it are cancelled and the core
// tells the loss in that tick; the form answered later is a cancel whatever
// the player chose, and nothing typed in it reaches the core.
TEST_F(DesktopTest, AFormWithASecretStaysOverALossAndItsAnswerIsACancel) {
  fakeCore().duringUpdate = [] {
    askForm("Sign in", 2);
    askForm("second");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_TRUE(core->forms().shown());
  void* const token = core->forms().shown()->token;
  std::size_t const before = fakeCore().updates.size();
  core->connectionEndedNotice()();
  tick();
  ASSERT_TRUE(core->forms().shown());
  EXPECT_EQ(core->forms().shown()->token, token);
  ASSERT_EQ(fakeCore().answers.size(), 1u) << "the form waiting behind it";
  EXPECT_FALSE(fakeCore().answers[0].ok);
  EXPECT_EQ(fakeCore().updates.size(), before + 1) << "the loss is taken in the same tick";
  tick();
  EXPECT_EQ(fakeCore().updates.size(), before + 1) << "then the core waits for the form again";

  desktop::FormRequest typed = *core->forms().shown();
  typed.fields[1].text = "secret1";
  core->forms().finish(true, typed);
  EXPECT_FALSE(core->forms().shown());
  ASSERT_EQ(fakeCore().answers.size(), 2u);
  EXPECT_FALSE(fakeCore().answers[1].ok);
  EXPECT_TRUE(fakeCore().answers[1].texts.empty());

  // The next form with a secret, asked on a connection that holds, answers
  // as the player chose.
  fakeCore().duringUpdate = [] { askForm("Sign in", 2); };
  tick();
  fakeCore().duringUpdate = nullptr;
  core->forms().finish(true, *core->forms().shown());
  ASSERT_EQ(fakeCore().answers.size(), 3u);
  EXPECT_TRUE(fakeCore().answers[2].ok);
}

TEST_F(DesktopTest, ADialogInsideACoreCallNeverReentersTheCore) {
  // A modal loop inside a core's call (a callback's message box) goes on
  // ticking and takes keys; the core is busy.
  bool inLoop = false;
  fakeCore().duringUpdate = [this, &inLoop] {
    if (std::exchange(inLoop, true)) return;
    now += 30;
    core->tick();
    core->sendAction(ORV_ACTION_ACTIVATE, true, false);
    core->focusLine(2);
    core->say("later");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(fakeCore().updates.size(), 1u) << "the tick inside the dialog was dropped";
  EXPECT_TRUE(fakeCore().callsOf("orv_input").empty());

  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_say"), std::vector<std::string>{"orv_say later"});
  EXPECT_EQ(fakeCore().callsOf("orv_display_focus"), std::vector<std::string>{"orv_display_focus 2"});
  tick(0.01);
  EXPECT_NEAR(fakeCore().updates.back(), 0.01, 1e-6) << "the dialog's 30 s are not made up";
  // TearDown checks that nothing re-entered.
}

// A file the core hands over is saved once the core's call has returned:
// the call answers "pending", the dialog opens after it, and the core is
// told once, in a call of its own, whether it was saved and under which
// name the player chose (the room the core gave is not used then).
TEST_F(DesktopTest, TheSaveDialogOpensAfterTheCoreCallAndItsAnswerIsToldOnce) {
  struct {
    desktop::SaveOutcome outcome;
    char const* told;
  } const cases[] = {
      {{true, nullptr, "my key.txt", "/home/ann/my key.txt"}, "orv_file_saved 1 my key.txt"},
      {{}, "orv_file_saved 0 "},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.told);
    fakeCore().clearCalls();
    saveOutcome = c.outcome;
    int dialogs = 0;
    bool dialogInCore = false;
    duringSave = [&] {
      ++dialogs;
      dialogInCore = core->inCore();
    };
    int result = 0;
    fakeCore().duringUpdate = [&] {
      std::vector<char> name(64, '\0');
      result = fakeCore().host.save_text_file(fakeCore().host.context, "key.txt", "k", name.data(), 64);
      EXPECT_STREQ(name.data(), "");
    };
    tick();
    fakeCore().duringUpdate = nullptr;
    EXPECT_EQ(result, ORV_SAVE_PENDING);
    EXPECT_EQ(dialogs, 0) << "not inside the core's call";
    settle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(dialogInCore);
    for (int i = 0; i < 3; ++i) tick();
    settle();
    EXPECT_EQ(fakeCore().callsOf("orv_file_saved"), std::vector<std::string>{c.told});
    EXPECT_EQ(dialogs, 1);
  }
  duringSave = nullptr;
}

// A save asked as the window closes opens no dialog: the core hears it was
// not saved before its goodbye. A second save while one is pending is
// refused at once.
TEST_F(DesktopTest, ASaveAskedAsTheWindowClosesOpensNoDialog) {
  int dialogs = 0;
  duringSave = [&] { ++dialogs; };
  int second = 0;
  fakeCore().duringUpdate = [&] {
    fakeCore().host.save_history(fakeCore().host.context, "history.html", "<p>");
    second = fakeCore().host.save_text_file(fakeCore().host.context, "key.txt", "k", nullptr, 0);
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(second, 0);
  core->shutdown();
  settle();
  EXPECT_EQ(dialogs, 0);
  std::vector<std::string> ends;
  for (std::string const& c : fakeCore().calls)
    if (c.rfind("orv_file_saved", 0) == 0 || c.rfind("orv_goodbye", 0) == 0) ends.push_back(c);
  EXPECT_EQ(ends, (std::vector<std::string>{"orv_file_saved 0 ", "orv_goodbye"}));
  duringSave = nullptr;
}

// While the save dialog is open (its loop goes on), each tick keeps the
// connection and moves the speech, and runs no frame: a player who takes a
// minute to choose is no silent client for the server to drop. The time the
// dialog stayed open is not made up afterwards.
TEST_F(DesktopTest, WhileASaveDialogIsOpenTheTickKeepsTheConnection) {
  std::size_t framesInDialog = 0;
  duringSave = [&] {
    std::size_t const before = fakeCore().updates.size();
    for (int i = 0; i < 3; ++i) {
      now += 30;
      core->tick();
    }
    framesInDialog = fakeCore().updates.size() - before;
  };
  fakeCore().duringUpdate = [] { fakeCore().host.save_history(fakeCore().host.context, "history.html", "<p>"); };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  EXPECT_EQ(framesInDialog, 0u);
  for (auto const* steps : {&fakeCore().connectionUpdates, &fakeCore().speechUpdates}) {
    ASSERT_EQ(steps->size(), 3u);
    for (double step : *steps) EXPECT_NEAR(step, 30, 1e-6);
  }
  EXPECT_EQ(fakeCore().callsOf("orv_file_saved").size(), 1u);
  EXPECT_FALSE(core->sheetOpen());
  tick(0.01);
  EXPECT_NEAR(fakeCore().updates.back(), 0.01, 1e-6);
  duringSave = nullptr;
}

TEST_F(DesktopTest, FormsAskedTogetherAreShownInTurnAndEachIsAnswered) {
  fakeCore().formFields = 2;
  fakeCore().duringUpdate = [] {
    askForm("first", 2);
    askForm("second", 2);
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_TRUE(core->forms().shown());
  EXPECT_EQ(core->forms().shown()->title, "first");
  EXPECT_TRUE(fakeCore().answers.empty()) << "no answer goes in from inside the call";

  desktop::FormRequest answer = *core->forms().shown();
  answer.fields[0].text = "ann";
  core->forms().finish(true, answer);
  ASSERT_TRUE(core->forms().shown());
  EXPECT_EQ(core->forms().shown()->title, "second");
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_TRUE(fakeCore().answers[0].ok);
  EXPECT_EQ(fakeCore().answers[0].texts, (std::vector<std::string>{"ann", ""}));

  // An answer for a form no longer on screen is not taken.
  core->forms().finish(true, answer);
  EXPECT_EQ(fakeCore().answers.size(), 1u);

  fakeCore().duringUpdate = [] { askForm("third"); };
  core->shutdown();
  ASSERT_EQ(fakeCore().answers.size(), 2u) << "every form is answered, as cancelled at the end";
  EXPECT_FALSE(fakeCore().answers[1].ok);
  EXPECT_NE(fakeCore().answers[0].token, fakeCore().answers[1].token);
}

TEST_F(DesktopTest, AFormAskedWhileAnsweringWaitsBehindTheOthers) {
  fakeCore().duringUpdate = [] {
    askForm("first");
    askForm("second");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  // The core's answer to the first form asks for another one at once.
  fakeCore().duringFormDone = [] {
    fakeCore().duringFormDone = nullptr;
    askForm("third");
  };
  core->forms().finish(false, *core->forms().shown());
  EXPECT_EQ(core->forms().shown()->title, "second");
  core->forms().finish(false, *core->forms().shown());
  EXPECT_EQ(core->forms().shown()->title, "third");
}

// A form cancelled over a game has the core say the page's name, where a
// reader, reading the window's title as the window takes the focus back,
// says it already; the core's other words go out, and without a reader
// the name too.
TEST_F(DesktopTest, AFormCancelledLeavesThePagesNameToTheReader) {
  showMenu("Hangman", {}, -1);
  auto const speak = [] {
    fakeCore().host.speak(fakeCore().host.context, "Hangman", nullptr);
    fakeCore().host.speak(fakeCore().host.context, "3 letters", nullptr);
  };
  for (bool reader : {true, false}) {
    core->setNativeMenus(reader);
    fakeCore().duringUpdate = [] { askForm("Guess a letter"); };
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
    spoken.clear();
    core->forms().finish(false, *core->forms().shown());
    // The core says where the player is in its next frame.
    fakeCore().duringUpdate = speak;
    tick();
    fakeCore().duringUpdate = nullptr;
    EXPECT_EQ(spoken, (reader ? std::vector<std::string>{"3 letters"}
                              : std::vector<std::string>{"Hangman", "3 letters"}))
        << reader;
  }
  core->setNativeMenus(true);
  spoken.clear();
  fakeCore().duringUpdate = speak;
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(spoken, (std::vector<std::string>{"Hangman", "3 letters"})) << "said again later";
}

// Back on the game from a side view, a titled page that is no menu takes
// the focus as one element a reader reads by its title: the core's word of
// where the player is leaves that title out. A menu's page is read from its
// row, and an untitled page not at all: their names are said.
TEST_F(DesktopTest, APageReadAsItTakesTheFocusIsNotNamedAgain) {
  struct Case {
    bool reader;
    char const* title;
    std::vector<std::string> lines;  // none: no menu
    std::vector<std::string> said;
  } const cases[] = {
      {true, "Play online", {}, {"Game"}},
      {true, "Play online", {"Open tables: 0"}, {"Game", "Play online"}},
      {true, "", {}, {"Game", "Play online"}},
      {false, "Play online", {}, {"Game", "Play online"}},
  };
  for (Case const& c : cases) {
    core->setNativeMenus(c.reader);
    showMenu(c.title, c.lines, c.lines.empty() ? -1 : 0);
    core->selectView(PlatformView::Messages);
    core->selectView(PlatformView::Game);
    spoken.clear();
    // The core's queue hands its lines over one by one.
    for (char const* line : {"Game", "Play online"}) {
      fakeCore().duringUpdate = [line] { fakeCore().host.speak(fakeCore().host.context, line, nullptr); };
      tick();
    }
    EXPECT_EQ(spoken, c.said) << c.reader << " " << c.title << " " << c.lines.size();
    spoken.clear();
    tick();
    fakeCore().duringUpdate = nullptr;
    EXPECT_EQ(spoken, std::vector<std::string>{"Play online"}) << "said again later";
  }
  // The player acting first: what comes after is said.
  core->setNativeMenus(true);
  showMenu("Play online", {}, -1);
  core->selectView(PlatformView::Messages);
  core->selectView(PlatformView::Game);
  core->pressAction(ORV_ACTION_ACTIVATE);
  spoken.clear();
  fakeCore().duringUpdate = [] { fakeCore().host.speak(fakeCore().host.context, "Play online", nullptr); };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(spoken, std::vector<std::string>{"Play online"});
}

// A menu gone back to (Escape to the main menu, a table left, No to the
// quit question) is read by the reader from its row alone: the program
// names it, unless the core does within a few frames. A menu whose title
// only changes (a count in it), or one the core names, is not named again;
// without a reader the core's own lines are all there is.
TEST_F(DesktopTest, AMenuGoneBackToIsNamedOnce) {
  struct Case {
    bool reader;
    char const* title;               // the menu come back to
    std::vector<std::string> lines;
    char const* saidBy;              // what the core says of it, if anything
    char const* named;               // what the window says, if anything
    char const* laterWords = nullptr;  // what the core says in the next frame
  } const cases[] = {
      {true, "Main menu", {"Play alone", "Play online"}, nullptr, "Main menu"},
      {true, "Main menu", {"Play alone", "Play online"}, "Main menu", nullptr},
      // Come with words (signed out), or words coming next: the core names
      // it after them.
      {true, "Account", {"Sign in", "Create an account"}, "You are signed out.", nullptr},
      {true, "Account", {"Sign in", "Create an account"}, nullptr, nullptr, "Your session ended."},
      {true, "Play alone, 1 saved", {"Saved games", "New game"}, nullptr, nullptr},  // the row stayed
      {false, "Main menu", {"Play alone", "Play online"}, nullptr, nullptr},
  };
  for (Case const& c : cases) {
    core->setNativeMenus(c.reader);
    showMenu("Play alone", {"Saved games", "New game"}, 0);
    for (int i = 0; i < 10; ++i) tick();
    fakeCore().said.clear();
    fakeCore().duringUpdate = [&c] {
      fakeCore().title = c.title;
      fakeCore().lines = c.lines;
      fakeCore().selected = 0;
      fakeCore().changeDisplay();
      if (c.saidBy) fakeCore().host.speak(fakeCore().host.context, c.saidBy, nullptr);
    };
    tick();
    fakeCore().duringUpdate = [&c] {
      if (c.laterWords) fakeCore().host.speak(fakeCore().host.context, c.laterWords, nullptr);
    };
    tick();
    fakeCore().duringUpdate = nullptr;
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(fakeCore().said, c.named ? std::vector<std::string>{c.named} : std::vector<std::string>{})
        << c.reader << " " << c.title << " " << (c.saidBy ? c.saidBy : "");
  }
  core->setNativeMenus(false);
}

// The title names the page the player is on at once, under a sheet too; a
// reader reads it as the window takes the focus back, and the program leaves
// that page's name out. A page that comes after (the casino after signing
// in) is the program's to name: the title, which a busy reader may read
// however late, names no page until the player's key on it. Without a
// reader the program says every page's name.
TEST_F(DesktopTest, ThePageTheWindowComesBackToIsNamedOnceByItsTitle) {
  for (bool reader : {true, false}) {
    core->setNativeMenus(reader);
    showMenu("Account", {"Sign in"}, 0);
    ASSERT_EQ(core->windowTitle(), "Orvane - Account");
    core->setMainWindowActive(false);  // the sign-in sheet
    showMenu("Account", {"Sign in", "Create account"}, 0);
    core->setMainWindowActive(true);  // it closed: the reader is to read the title
    EXPECT_EQ(core->windowTitle(), "Orvane - Account") << reader;
    spoken.clear();
    fakeCore().duringUpdate = [] {
      fakeCore().title = "Casino";
      fakeCore().lines = {"Open tables: 0"};
      fakeCore().selected = 0;
      fakeCore().changeDisplay();
      fakeCore().host.speak(fakeCore().host.context, "Casino", nullptr);
      fakeCore().host.speak(fakeCore().host.context, "Open tables: 0", nullptr);
    };
    tick();
    fakeCore().duringUpdate = nullptr;
    for (int i = 0; i < 2000; ++i) tick();
    EXPECT_EQ(core->windowTitle(), reader ? "Orvane" : "Orvane - Casino") << "however late the reader: " << reader;
    EXPECT_EQ(spoken, (std::vector<std::string>{"Casino", "Open tables: 0"})) << reader;
    // The player's key on the casino: the title follows it again.
    core->pressAction(ORV_ACTION_DOWN);
    EXPECT_EQ(core->windowTitle(), "Orvane - Casino") << reader;
    spoken.clear();
    fakeCore().duringUpdate = [] { fakeCore().host.speak(fakeCore().host.context, "Casino", nullptr); };
    tick();
    fakeCore().duringUpdate = nullptr;
    EXPECT_EQ(spoken, std::vector<std::string>{"Casino"}) << reader;
  }

  // A loss under a sheet: the title follows the page the loss falls back
  // to while the sheet is still open, and that page is the reader's as the
  // sheet closes, however often the core names it; the loss itself is said.
  core->setNativeMenus(true);
  showMenu("Casino", {"Open tables: 0"}, 0);
  core->setMainWindowActive(false);
  showMenu("Play online", {}, -1);
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(core->windowTitle(), "Orvane - Play online") << "named under the sheet";
  core->setMainWindowActive(true);
  spoken.clear();
  for (char const* line : {"The connection was lost.", "Play online", "Play online"}) {
    fakeCore().duringUpdate = [line] { fakeCore().host.speak(fakeCore().host.context, line, nullptr); };
    tick();
  }
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(spoken, std::vector<std::string>{"The connection was lost."});
  for (int i = 0; i < 2000; ++i) tick();
  EXPECT_EQ(core->windowTitle(), "Orvane - Play online") << "however late the reader";
}

// Another window has the keyboard as a page comes (the session ended while
// the player was elsewhere): a page the program named as it came is named
// already, and the title names no page as the window comes back, until the
// player's key there; one that came unnamed is the title's to name.
TEST_F(DesktopTest, APageTheProgramNamedWhileTheWindowWasAwayIsNotNamedAgain) {
  core->setNativeMenus(true);
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named by the program" : "come unnamed");
    showMenu("Play online", {}, -1);
    core->setMainWindowActive(false);
    spoken.clear();
    fakeCore().duringUpdate = [named] {
      fakeCore().title = "Account";
      fakeCore().lines = {"Sign in", "Back"};
      fakeCore().selected = 0;
      fakeCore().changeDisplay();
      fakeCore().host.speak(fakeCore().host.context, "Your session has expired. Please sign in again.", nullptr);
      if (named) fakeCore().host.speak(fakeCore().host.context, "Account", nullptr);
    };
    tick();
    fakeCore().duringUpdate = nullptr;
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(spoken.back(), named ? "Account" : "Your session has expired. Please sign in again.");
    core->setMainWindowActive(true);
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(core->windowTitle(), named ? "Orvane" : "Orvane - Account") << "as the reader reads it coming back";
    core->pressAction(ORV_ACTION_DOWN);
    if (named) {
      EXPECT_EQ(core->windowTitle(), "Orvane - Account") << "the player's key: the title follows again";
    }
  }
  core->setNativeMenus(false);
}

// The lines the core says as the window comes back, while the reader is
// still to read the title, are said as they come, none held to later: a stop
// among them comes after the line before it and cuts it.
TEST_F(DesktopTest, AStopCutsTheLinesSaidBeforeItAsTheWindowComesBack) {
  core->setNativeMenus(true);
  showMenu("Account", {"Sign in"}, 0);
  core->setMainWindowActive(false);
  core->setMainWindowActive(true);
  spoken.clear();
  stops = 0;
  std::vector<std::string> beforeStop;
  fakeCore().duringUpdate = [&] {
    fakeCore().host.speak(fakeCore().host.context, "Old line", nullptr);
    beforeStop = spoken;
    fakeCore().host.stop_speech(fakeCore().host.context);
    fakeCore().host.speak(fakeCore().host.context, "New line", nullptr);
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(beforeStop, std::vector<std::string>{"Old line"}) << "said at once, before the stop";
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(spoken, (std::vector<std::string>{"Old line", "New line"}));
}

TEST_F(DesktopTest, HeldKeysAreReleasedWhenAFormOpensOrTheWindowIsLeft) {
  core->sendAction(ORV_ACTION_DOWN, true, false);
  core->sendAction(ORV_ACTION_LEFT_SHIFT, true, false);
  fakeCore().clearCalls();
  fakeCore().duringUpdate = [] { askForm("form"); };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_TRUE(fakeCore().callsOf("orv_input").empty()) << "not from inside the core's call";
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_input"), (std::vector<std::string>{"orv_input 2 0 0", "orv_input 13 0 0"}));
  core->forms().finish(false, *core->forms().shown());

  core->sendAction(ORV_ACTION_ACTIVATE, true, false);
  fakeCore().clearCalls();
  core->setWindowActive(false);
  EXPECT_EQ(fakeCore().calls, (std::vector<std::string>{"orv_set_window_active 0", "orv_input 7 0 0"}));
  EXPECT_FALSE(core->isHeld(ORV_ACTION_ACTIVATE));
}

TEST_F(DesktopTest, ViewsAreRefusedEnteredOrFocusedAgain) {
  fakeCore().refusals[1] = "needs a connection";
  core->selectView(PlatformView::Messages);
  EXPECT_EQ(core->view(), PlatformView::Game);
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"needs a connection"});
  EXPECT_TRUE(fakeCore().callsOf("orv_view_entered").empty());

  core->sendAction(ORV_ACTION_FIRST, true, false);
  core->selectView(PlatformView::History);
  EXPECT_EQ(core->view(), PlatformView::History);
  EXPECT_EQ(fakeCore().callsOf("orv_view_entered"), std::vector<std::string>{"orv_view_entered 5"});
  EXPECT_FALSE(core->isHeld(ORV_ACTION_FIRST)) << "a view change lets every key go";
  EXPECT_EQ(core->windowTitle(), "Orvane - view 5");

  fakeCore().clearCalls();
  core->selectView(PlatformView::History);
  EXPECT_EQ(core->focusRequest(), 1);
  EXPECT_TRUE(fakeCore().callsOf("orv_view_").empty());

  core->selectView(PlatformView::Game);
  core->selectView(PlatformView::Game);
  EXPECT_EQ(fakeCore().callsOf("orv_view_entered"),
            (std::vector<std::string>{"orv_view_entered 1", "orv_view_entered 1"}));

  fakeCore().duringUpdate = [] { askForm("form"); };
  tick();
  fakeCore().clearCalls();
  core->selectView(PlatformView::Leaderboard);
  EXPECT_EQ(core->view(), PlatformView::Game) << "no view change while a form is open";
}

TEST_F(DesktopTest, ListMovementAddsTheEndsAndStepsOnlyWhereAsked) {
  struct Case {
    std::optional<int> index;
    bool backward, toEdge, stepping;
    bool result;
    std::optional<int> selected;
    std::vector<std::string> said;
    bool edgeSound;
  };
  Case const cases[] = {
      {2, false, false, true, true, std::nullopt, {"Bottom, c"}, true},
      {2, false, true, false, true, std::nullopt, {"Bottom, c"}, true},
      {2, true, false, true, true, 1, {"b"}, false},
      {1, false, false, false, false, std::nullopt, {}, false},
      {0, false, true, false, true, 2, {"c"}, false},
      {0, true, false, false, true, std::nullopt, {"Top, a"}, true},
      {std::nullopt, true, false, true, true, 0, {"a"}, false},
      {std::nullopt, false, true, false, true, 2, {"c"}, false},
      {std::nullopt, false, false, false, false, std::nullopt, {}, false},
  };
  fakeCore().phrases = {{"platform.first", "Top"}, {"platform.last", "Bottom"}};
  for (Case const& c : cases) {
    fakeCore().said.clear();
    fakeCore().clearCalls();
    std::optional<int> selected;
    desktop::ListEdge list{{"a", "b", "c"}, c.index, [&selected](int i) { selected = i; }};
    EXPECT_EQ(core->moveInList(c.backward, c.toEdge, c.stepping, &list), c.result);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(fakeCore().said, c.said);
    EXPECT_EQ(fakeCore().callsOf("orv_edge_sound").size(), c.edgeSound ? 1u : 0u);
  }
  desktop::ListEdge empty{{}, std::nullopt, nullptr};
  EXPECT_FALSE(core->moveInList(false, false, true, &empty));
  EXPECT_FALSE(core->moveInList(false, false, true)) << "no active list";
}

TEST_F(DesktopTest, TheDisplayIsCopiedOnlyWhenItChanged) {
  int changes = 0;
  QObject::connect(core.get(), &desktop::GameCore::pictureChanged, [&changes] { ++changes; });
  showMenu("Main menu", {"Play", "Quit"}, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(core->picture().lines, (std::vector<std::string>{"Play", "Quit"}));
  fakeCore().clearCalls();
  tick();
  EXPECT_TRUE(fakeCore().callsOf("orv_display_title").empty()) << "an unchanged revision reads nothing";
  fakeCore().changeDisplay();  // a new revision with the same content
  tick();
  EXPECT_EQ(changes, 1);
  fakeCore().target.shown = 1;
  fakeCore().target.rings = -3;
  fakeCore().changeDisplay();
  tick();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(core->picture().target.rings, -3);
  EXPECT_FALSE(core->picture().showsMenu());
}

TEST_F(DesktopTest, FocusingALineTellsTheCoreOnlyOfAChange) {
  showMenu("Main menu", {"a", "b", "c"}, 1);
  fakeCore().clearCalls();
  core->focusLine(1);
  core->focusLine(-1);
  EXPECT_TRUE(fakeCore().calls.empty());
  core->focusLine(2);
  EXPECT_EQ(fakeCore().calls, std::vector<std::string>{"orv_display_focus 2"});
  core->selectView(PlatformView::History);
  fakeCore().clearCalls();
  core->focusLine(0);
  core->choose(0);
  EXPECT_TRUE(fakeCore().calls.empty()) << "only in the game view";
}

TEST_F(DesktopTest, TheWindowTitleFollowsTheTopScreenTenTimesASecond) {
  fakeCore().topTitle = "Hangman";
  for (int i = 0; i < 9; ++i) tick();
  EXPECT_EQ(core->windowTitle(), "Orvane");
  tick();
  EXPECT_EQ(core->windowTitle(), "Orvane - Hangman");
  fakeCore().topTitle = "";
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(core->windowTitle(), "Orvane");
  // The page on top names the window, as its heading does: a menu over a
  // table or a game is a page of its own; a page without a heading takes
  // the title of the screen under it.
  struct Case {
    char const* screen;  // the titled screen lowest on top
    char const* page;    // the display's heading
    char const* window;
  } const cases[] = {
      {"", "Casino", "Orvane - Casino"},
      {"You at Blackjack, 1 of 7 seats taken", "Blackjack options", "Orvane - Blackjack options"},
      {"You at Blackjack, 1 of 7 seats taken", "Time to think: no limit", "Orvane - Time to think: no limit"},
      {"Blackjack", "Paused", "Orvane - Paused"},
      {"Blackjack", "List of keys", "Orvane - List of keys"},
      {"Blackjack", "", "Orvane - Blackjack"},
      {"", "", "Orvane"},
  };
  for (Case const& c : cases) {
    fakeCore().topTitle = c.screen;
    showMenu(c.page, {"a line"}, 0);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(core->windowTitle(), c.window) << c.page;
  }
}

TEST_F(DesktopTest, SpeechAndQuittingFromTheCore) {
  auto& h = fakeCore().host;
  EXPECT_EQ(h.speak(h.context, "Hello", reinterpret_cast<void*>(7)), 1) << "its end is reported";
  promiseSpeech = false;
  EXPECT_EQ(h.speak(h.context, "Again", nullptr), 0);
  EXPECT_EQ(spoken, (std::vector<std::string>{"Hello", "Again"}));
  h.stop_speech(h.context);
  EXPECT_EQ(stops, 1);

  // The player quits: "Goodbye." is said once, through the core's speech, and
  // the window closes only after a short hold that lets it be heard.
  fakeCore().phrases["platform.goodbye"] = "Goodbye.";
  fakeCore().said.clear();
  fakeCore().duringUpdate = [] { fakeCore().host.quit(fakeCore().host.context); };
  tick();
  fakeCore().duringUpdate = [] { fakeCore().host.quit(fakeCore().host.context); };  // asked twice
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_TRUE(core->quitRequested());
  settle();
  EXPECT_EQ(fakeCore().said, (std::vector<std::string>{"Goodbye."}));
  EXPECT_EQ(quits, 0) << "the goodbye is given its moment";
  tick(0.5);
  settle();
  EXPECT_EQ(quits, 0);
  for (int i = 0; i < 4; ++i) tick(0.5);
  settle();
  EXPECT_EQ(quits, 1) << "closed once, a bounded moment later";
  EXPECT_EQ(fakeCore().said, (std::vector<std::string>{"Goodbye."}));
}

TEST_F(DesktopTest, AQuitSignalClosesWithoutAWord) {
  fakeCore().said.clear();
  core->quitAtOnce();
  EXPECT_TRUE(core->quitRequested());
  settle();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(fakeCore().said.empty());
}

TEST_F(DesktopTest, ASaveIsToldAfterTheCoreCall) {
  saveOutcome = {false, "platform.history_not_saved"};
  fakeCore().phrases["platform.history_not_saved"] = "Not saved.";
  int result = -1;
  fakeCore().duringUpdate = [&result] {
    result = fakeCore().host.save_history(fakeCore().host.context, "history.html", "<p>");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(result, ORV_SAVE_PENDING);
  EXPECT_TRUE(fakeCore().said.empty());
  settle();
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Not saved."});
  // Queued behind what the core says about the file (a new recovery key),
  // never over it.
  auto const told = [] {
    std::vector<std::string> out;
    for (std::string const& c : fakeCore().calls)
      if (c.rfind("orv_file_saved", 0) == 0 || c.rfind("orv_say", 0) == 0) out.push_back(c);
    return out;
  };
  EXPECT_EQ(told(), (std::vector<std::string>{"orv_file_saved 0 ", "orv_say_with Not saved. 1"}));

  // Saved: where, after what the core says of it.
  saveOutcome = {true, nullptr, "h.html", "/home/ann/h.html"};
  fakeCore().phrases["platform.history_saved_in"] = "In {file}.";
  fakeCore().clearCalls();
  fakeCore().duringUpdate = [&result] {
    result = fakeCore().host.save_history(fakeCore().host.context, "history.html", "<p>");
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_EQ(result, ORV_SAVE_PENDING);
  settle();
  EXPECT_EQ(told(), (std::vector<std::string>{"orv_file_saved 1 h.html", "orv_say_with In /home/ann/h.html. 1"}));
}

// A keyring that answers only once five frames have turned (an unlock
// prompt): its calls run on the queue's thread, the frames keep turning
// meanwhile, and the answers reach the core on the main thread, in order,
// outside its calls.
TEST_F(DesktopTest, AKeyringThatAnswersLateHoldsNoFrame) {
  std::thread::id const mainThread = std::this_thread::get_id();
  std::atomic<bool> readOnMain{false};
  std::atomic<int> framesWhilePending{0};
  desktop::KeyringQueue keyring(
      [&](std::string const& key) -> std::optional<std::string> {
        readOnMain = std::this_thread::get_id() == mainThread;
        // Read on the main thread, it would wait for frames that never
        // come: the guard then lets the test fail instead of hanging.
        auto const guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (framesWhilePending.load() < 5 && std::chrono::steady_clock::now() < guard)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return key + " value";
      },
      [](std::string const&, std::string const& value) { return value == "keep"; });
  std::vector<std::string> answers;
  keyring.read("session", [&](std::optional<std::string> value) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    answers.push_back(value.value_or("none"));
    core->storeAnswered("session", value.has_value(), value.value_or(""));
  });
  keyring.write("session", "keep", [&](bool kept) {
    answers.push_back(kept ? "kept" : "refused");
    core->storeAnswered("session", kept, "");
  });
  fakeCore().clearCalls();
  // Bounded by frames, not by time: a stuck queue fails here.
  for (int frame = 0; frame < 100000 && keyring.waiting() > 0; ++frame) {
    keyring.deliver();
    if (keyring.waiting() == 2) ++framesWhilePending;
    tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  settle();
  EXPECT_FALSE(readOnMain);
  EXPECT_GE(framesWhilePending.load(), 5) << "the frames went on while the keyring was pending";
  EXPECT_EQ(answers, (std::vector<std::string>{"session value", "kept"}));
  EXPECT_EQ(fakeCore().callsOf("orv_store_answered"),
            (std::vector<std::string>{"orv_store_answered session 1 session value", "orv_store_answered session 1 "}));
  EXPECT_TRUE(fakeCore().reentries.empty());
}

TEST_F(DesktopTest, AScreenReaderStartingLaterTurnsNativeMenusOnAfterTheCall) {
  fakeCore().duringUpdate = [this] { core->setNativeMenus(true); };
  tick();
  fakeCore().duringUpdate = nullptr;
  EXPECT_TRUE(fakeCore().callsOf("orv_set_native_menus").empty());
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_set_native_menus"), std::vector<std::string>{"orv_set_native_menus 1"});
  EXPECT_EQ(fakeCore().callsOf("orv_refresh").size(), 1u) << "the screen on top shows itself again";
  EXPECT_TRUE(core->nativeMenus());
}

TEST(GameCoreStart, WithoutAHandleNothingReachesTheCore) {
  resetFakeCore();
  fakeCore().giveNoHandle = true;
  desktop::GameCore core({});
  EXPECT_FALSE(core.start({}));
  fakeCore().clearCalls();
  core.tick();
  core.sendAction(ORV_ACTION_ACTIVATE, true, false);
  core.selectView(PlatformView::History);
  EXPECT_TRUE(fakeCore().calls.empty());
  EXPECT_EQ(core.view(), PlatformView::Game);
}

TEST(GameCoreStart, StartsOnceWithTheLanguageAndNativeMenus) {
  resetFakeCore();
  desktop::GameCore core({});
  desktop::GameCore::StartOptions options;
  options.language = "pt";
  options.nativeMenus = true;
  EXPECT_TRUE(core.start(options));
  EXPECT_FALSE(core.start(options));
  EXPECT_EQ(fakeCore().calls, (std::vector<std::string>{"orv_create pt", "orv_set_native_menus 1",
                                                        "orv_set_key_releases 1", "orv_start",
                                                        "orv_phrase platform.settings"}));
  EXPECT_EQ(fakeCore().host.context, &core);
  EXPECT_EQ(fakeCore().host.show_caption, nullptr);
  EXPECT_EQ(fakeCore().host.vibrate, nullptr);
}

}  // namespace
}  // namespace orv::test
