#include <QCoreApplication>
#include <QTest>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QtCore/qnamespace.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>
#include <thread>

#include <gtest/gtest.h>

#include "api/orv.h"
#include "desktop_fixture.h"
#include "desktop_keyboard.h"
#include "key_translation.h"
#include "reader_commands.h"

namespace orv::test {
namespace {

using desktop::FocusInfo;
using desktop::KeyInput;
using desktop::Modifiers;
namespace keys = desktop::keys;

constexpr Modifiers kNone{}, kShift{true, false, false, false}, kCtrl{false, true, false, false},
    kAlt{false, false, true, false}, kSuper{false, false, false, true}, kShiftCtrl{true, true, false, false},
    kAltCtrl{false, true, true, false};

TEST(KeyTranslation, LettersGoByTheLayoutAndOtherKeysByPosition) {
  struct Case {
    desktop::KeyFacts facts;
    int code;
  };
  Case const cases[] = {
      {{Qt::Key_A, 24}, keys::letter('a')},   // the US Q position typing a
      {{Qt::Key_Q, 38}, keys::letter('q')},
      {{0x0444, 41}, 41},                      // a Cyrillic letter: its position
      {{Qt::Key_Down, 0}, keys::Down},         // no native code: by the Qt key
      {{Qt::Key_PageDown, 0}, keys::PageDown},
      {{Qt::Key_1, 0, true}, 87},              // keypad 1
      {{Qt::Key_1, 0, false}, 10},
      {{Qt::Key_Enter, 0}, keys::KeypadEnter},
      {{Qt::Key_Exclam, 10}, 10},              // Shift+1 keeps its position
      {{Qt::Key_Tab, 0}, 0},
  };
  for (Case const& c : cases) EXPECT_EQ(desktop::keyCodeOf(c.facts), c.code) << c.facts.qtKey;
}

TEST(KeyTranslation, TheKeyTableWithCtrlForCommandAndAltForOption) {
  struct Case {
    int code;
    Modifiers mods;
    int action;
  };
  Case const cases[] = {
      {keys::letter('s'), kNone, ORV_ACTION_SCORE},
      {keys::letter('s'), kShift, ORV_ACTION_KEY_SHIFT_S},
      {keys::letter('s'), kCtrl, ORV_ACTION_SAVE},
      {keys::letter('s'), kShiftCtrl, 0},
      {keys::letter('a'), kNone, ORV_ACTION_KEY_A},
      {keys::letter('k'), kNone, 0},
      {keys::letter('h'), kShiftCtrl, ORV_ACTION_SHORTCUTS},
      {keys::letter('h'), kAltCtrl, ORV_ACTION_TABLE_PRIVACY},
      {keys::letter('h'), kNone, 0},
      {keys::letter('p'), kShiftCtrl, ORV_ACTION_STREAM_TITLE},
      {keys::letter('j'), kCtrl, ORV_ACTION_JOIN_INVITATION},
      {keys::letter('j'), kNone, 0},
      {keys::Return, kCtrl, ORV_ACTION_KEY_CTRL_RETURN},
      {keys::KeypadEnter, kAlt, ORV_ACTION_ACTIVATE},
      {keys::Return, kShift, ORV_ACTION_ACTIVATE},
      {keys::Down, kShift, ORV_ACTION_STEP_DOWN},
      {keys::Down, kCtrl, ORV_ACTION_DOWN},
      {keys::Up, kAlt, ORV_ACTION_UP},
      {keys::Left, kSuper, ORV_ACTION_LEFT},
      {keys::Escape, kShiftCtrl, ORV_ACTION_BACK},
      {keys::Space, kNone, ORV_ACTION_SELECT},
      {keys::Space, kShift, 0},
      {keys::Backspace, kCtrl, ORV_ACTION_DELETE},
      {keys::Delete, kNone, ORV_ACTION_DELETE},
      {keys::F5, kShift, ORV_ACTION_PREVIOUS_CHANNEL},
      {keys::F5, kCtrl, ORV_ACTION_NEXT_CHANNEL},
      {keys::F1, kShift, ORV_ACTION_HELP},
      {keys::F1, kCtrl, ORV_ACTION_CHANGES},
      {12, kNone, ORV_ACTION_DIGIT_3},
      {12, kShift, ORV_ACTION_SHIFT_DIGIT_3},
      {12, kCtrl, 0},
      {81, kNone, ORV_ACTION_DIGIT_9},
      {19, kNone, 0},
  };
  for (Case const& c : cases) EXPECT_EQ(desktop::actionFor(c.code, c.mods), c.action) << c.code;
  EXPECT_EQ(desktop::viewShortcut(19), 0);
  EXPECT_EQ(desktop::viewShortcut(89), 3);  // keypad 3
  EXPECT_EQ(desktop::viewShortcut(85), std::nullopt);  // keypad 6
  EXPECT_EQ(desktop::viewShortcut(16), std::nullopt);
}

class KeyboardTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    keyboard = std::make_unique<desktop::DesktopKeyboard>(*core);
  }

  static KeyInput key(int qtKey, int code, Modifiers mods = {}, bool press = true, bool repeat = false) {
    return {press, repeat, qtKey, code, mods, "K"};
  }
  bool press(int qtKey, int code, Modifiers mods = {}, bool repeat = false) {
    return keyboard->handle(key(qtKey, code, mods, true, repeat), focus);
  }
  bool release(int qtKey, int code, Modifiers mods = {}, bool repeat = false) {
    return keyboard->handle(key(qtKey, code, mods, false, repeat), focus);
  }
  std::vector<std::string> inputs() const { return fakeCore().callsOf("orv_input"); }

  FocusInfo focus{false, false, true, "none", false};
  std::unique_ptr<desktop::DesktopKeyboard> keyboard;
};

TEST_F(KeyboardTest, AReleaseSendsWhatItsPressSentAndAutoRepeatSendsNoRelease) {
  int const s = keys::letter('s');
  EXPECT_TRUE(press(Qt::Key_S, s, kShift));
  EXPECT_TRUE(press(Qt::Key_S, s, kNone, true));       // Shift let go, the key repeats
  EXPECT_TRUE(release(Qt::Key_S, s, kNone, true));     // the window system's repeat release
  EXPECT_TRUE(release(Qt::Key_S, s, kNone));
  EXPECT_EQ(inputs(), (std::vector<std::string>{"orv_input 73 1 0", "orv_input 73 1 1", "orv_input 73 0 0"}));

  fakeCore().clearCalls();
  EXPECT_TRUE(press(Qt::Key_K, keys::letter('k')));  // no action: kept from the window
  EXPECT_TRUE(release(Qt::Key_K, keys::letter('k')));
  EXPECT_FALSE(press(Qt::Key_K, keys::letter('k'), kCtrl));  // left for the window's own shortcuts
  EXPECT_TRUE(inputs().empty());
}

TEST_F(KeyboardTest, CtrlAndADigitSwitchViewsOnce) {
  EXPECT_TRUE(press(Qt::Key_3, 12, kCtrl));
  EXPECT_TRUE(press(Qt::Key_3, 12, kCtrl, true));
  EXPECT_TRUE(release(Qt::Key_3, 12, kCtrl));
  EXPECT_EQ(fakeCore().callsOf("orv_view_entered"), std::vector<std::string>{"orv_view_entered 3"});
  EXPECT_EQ(core->view(), desktop::PlatformView::Voice);
  EXPECT_FALSE(press(Qt::Key_7, 16, kCtrl)) << "no view: passed on";

  // In a side view Escape goes back, and Ctrl+I brings the game view back first.
  EXPECT_TRUE(press(Qt::Key_Escape, keys::Escape));
  EXPECT_TRUE(release(Qt::Key_Escape, keys::Escape));
  EXPECT_EQ(core->view(), desktop::PlatformView::Game);
  core->selectView(desktop::PlatformView::History);
  fakeCore().clearCalls();
  EXPECT_TRUE(press(Qt::Key_I, keys::letter('i'), kCtrl));
  EXPECT_EQ(core->view(), desktop::PlatformView::Game);
  EXPECT_EQ(inputs(), (std::vector<std::string>{"orv_input 25 1 0", "orv_input 25 0 0"}));
}

TEST_F(KeyboardTest, ShiftKeysAndTheLoneCtrl) {
  EXPECT_FALSE(press(Qt::Key_Shift, keys::ShiftLeft, kShift));
  EXPECT_FALSE(release(Qt::Key_Shift, keys::ShiftLeft));
  EXPECT_FALSE(press(Qt::Key_Shift, keys::ShiftRight, kShift));
  EXPECT_FALSE(press(Qt::Key_Control, keys::ControlLeft, kShiftCtrl));  // Shift held: no silence
  EXPECT_FALSE(release(Qt::Key_Control, keys::ControlLeft, kShift));
  EXPECT_FALSE(release(Qt::Key_Shift, keys::ShiftRight));
  EXPECT_FALSE(press(Qt::Key_Control, keys::ControlRight, kCtrl));
  EXPECT_EQ(inputs(), (std::vector<std::string>{"orv_input 13 1 0", "orv_input 13 0 0", "orv_input 14 1 0",
                                                 "orv_input 14 0 0", "orv_input 12 1 0", "orv_input 12 0 0"}));
}

TEST_F(KeyboardTest, MenuListsForAScreenReaderMoveThemselvesAndTheShellAddsTheEnds) {
  core->setNativeMenus(true);
  showMenu("Main menu", {"Play", "Settings", "Quit"}, 2);
  std::optional<int> selected;
  core->publishList({{"Play", "Settings", "Quit"}, 2, [&selected](int i) { selected = i; }});
  fakeCore().phrases["platform.last"] = "Bottom";
  focus = {false, true, false, "list", false};
  fakeCore().clearCalls();

  EXPECT_TRUE(press(Qt::Key_Down, keys::Down));  // at the end: the shell says so
  EXPECT_TRUE(release(Qt::Key_Down, keys::Down));
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Bottom, Quit"});
  EXPECT_FALSE(press(Qt::Key_Up, keys::Up)) << "between the ends the list moves itself";
  EXPECT_FALSE(release(Qt::Key_Up, keys::Up));
  // Page Up and Down as the arrows: the end said, else the list moves a page.
  fakeCore().said.clear();
  EXPECT_TRUE(press(Qt::Key_PageDown, keys::PageDown));
  EXPECT_TRUE(release(Qt::Key_PageDown, keys::PageDown));
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Bottom, Quit"});
  EXPECT_FALSE(press(Qt::Key_PageUp, keys::PageUp));
  EXPECT_FALSE(release(Qt::Key_PageUp, keys::PageUp));
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return));
  EXPECT_TRUE(release(Qt::Key_Return, keys::Return));
  EXPECT_EQ(fakeCore().callsOf("orv_display_choose"), std::vector<std::string>{"orv_display_choose 2"});
  EXPECT_TRUE(inputs().empty());

  // Focus elsewhere: the shell moves the list itself.
  focus = {false, false, true, "none", false};
  EXPECT_TRUE(press(Qt::Key_Home, keys::Home));
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(press(Qt::Key_PageDown, keys::PageDown)) << "no list to move: a key without an action";
  EXPECT_EQ(selected, 0);

  // Without a screen reader the core moves and speaks.
  core->setNativeMenus(false);
  fakeCore().clearCalls();
  EXPECT_TRUE(press(Qt::Key_Down, keys::Down));
  EXPECT_TRUE(release(Qt::Key_Down, keys::Down));
  EXPECT_EQ(inputs(), (std::vector<std::string>{"orv_input 2 1 0", "orv_input 2 0 0"}));
}

TEST_F(KeyboardTest, OverTheTargetEnterIsAnAction) {
  core->setNativeMenus(true);
  fakeCore().target.shown = 1;
  showMenu("Archery", {"a line"}, 0);
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return));
  EXPECT_EQ(inputs(), std::vector<std::string>{"orv_input 7 1 0"});
}

TEST_F(KeyboardTest, PressesAreLoggedButNeverFromATextFieldOrADialog) {
  EXPECT_FALSE(press(Qt::Key_K, keys::letter('k'), kCtrl));
  EXPECT_TRUE(press(Qt::Key_S, keys::letter('s')));  // taken in the game view: not logged
  focus.textEditor = true;
  EXPECT_FALSE(press(Qt::Key_P, keys::letter('p')));
  focus.textEditor = false;
  focus.dialogOpen = true;
  press(Qt::Key_Q, keys::letter('q'), kCtrl);
  ASSERT_EQ(fakeCore().logged.size(), 1u);
  EXPECT_EQ(fakeCore().logged[0], "desktop key 45 (K) ctrl in game, focus none, passed on");
}

TEST_F(KeyboardTest, XAutoRepeatsReleaseAndPressAtOneTimeAreOneHeldKey) {
  QWidget widget;
  widget.show();
  ASSERT_NE(widget.windowHandle(), nullptr);
  keyboard->install(widget.windowHandle());
  auto send = [&](QEvent::Type type, ulong time) {
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, static_cast<quint32>(keys::Space), 0, 0, QStringLiteral(" "));
    e.setTimestamp(time);
    QCoreApplication::sendEvent(widget.windowHandle(), &e);
  };
  auto waitForRelease = [&] {
    for (int i = 0; i < 500 && keyboard->releasePending(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      QCoreApplication::processEvents();
    }
  };
  struct Case {
    char const* what;
    std::vector<std::pair<QEvent::Type, ulong>> events;
    std::vector<std::string> inputs;
  };
  auto const press = QEvent::KeyPress, release = QEvent::KeyRelease;
  Case const cases[] = {
      {"held through three repeats",
       {{press, 1000}, {release, 1500}, {press, 1500}, {release, 1540}, {press, 1541}, {release, 1580}, {press, 1580},
        {release, 1700}},
       {"orv_input 8 1 0", "orv_input 8 1 1", "orv_input 8 1 1", "orv_input 8 1 1", "orv_input 8 0 0"}},
      {"pressed twice",
       {{press, 2000}, {release, 2100}, {press, 2110}, {release, 2200}},
       {"orv_input 8 1 0", "orv_input 8 0 0", "orv_input 8 1 0", "orv_input 8 0 0"}},
  };
  for (Case const& c : cases) {
    fakeCore().clearCalls();
    for (auto const& [type, time] : c.events) send(type, time);
    EXPECT_TRUE(keyboard->releasePending()) << c.what << ": the last release waits";
    waitForRelease();
    EXPECT_EQ(inputs(), c.inputs) << c.what;
    EXPECT_FALSE(core->isHeld(ORV_ACTION_SELECT)) << c.what;
  }
}

// A simulated player holds Space through some repeats and lets go, again
// and again, quickly or slowly; each key comes from the window system (X's
// time on it, its repeats a release and a press at one time, unmarked) or
// given back by the reader (no time, a repeat marked as Qt saw it). Each
// hold is one press, its repeats and one release, whatever the pace.
TEST_F(KeyboardTest, KeysGivenBackByTheReaderAreRepeatsOnlyWhenMarked) {
  QWidget widget;
  widget.show();
  ASSERT_NE(widget.windowHandle(), nullptr);
  keyboard->install(widget.windowHandle());
  auto send = [&](QEvent::Type type, ulong time, bool repeat) {
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, static_cast<quint32>(keys::Space), 0, 0, QStringLiteral(" "),
                repeat);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(widget.windowHandle(), &e);
  };
  int const seeds = ORV_SANITIZED ? 200 : 2000;
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    fakeCore().clearCalls();
    std::vector<std::string> expected;
    ulong time = 1000;
    for (int hold = 0, holds = 1 + draw(5); hold < holds; ++hold) {
      bool const givenBack = draw(2) == 0;
      auto const at = [&] { return givenBack ? 0ul : time; };
      send(QEvent::KeyPress, at(), false);
      expected.push_back("orv_input 8 1 0");
      for (int r = 0, repeats = draw(4); r < repeats; ++r) {
        time += 30 + draw(40);
        send(QEvent::KeyRelease, at(), givenBack);
        send(QEvent::KeyPress, at(), givenBack);
        expected.push_back("orv_input 8 1 1");
      }
      time += 1 + draw(200);
      send(QEvent::KeyRelease, at(), false);
      expected.push_back("orv_input 8 0 0");
      // Another press of the same key comes a window system's tick or more
      // after (two at one time are its repeat).
      time += desktop::DesktopKeyboard::kRepeatGapMs + 1 + draw(60);
    }
    keyboard->flushRelease();
    ASSERT_EQ(inputs(), expected) << "seed " << seed;
  }
}

// Come back from a sheet, the title names no page come after it until the
// player's key; a key the window's own side view takes (the history's
// text) is the player's too, and the title follows the view again.
TEST_F(KeyboardTest, AKeyASideViewTakesLetsTheTitleFollowAgain) {
  core->setNativeMenus(true);
  showMenu("Main menu", {"Play alone", "Settings"}, 1);
  core->setMainWindowActive(false);  // the settings sheet
  core->setMainWindowActive(true);   // closed
  EXPECT_TRUE(press(Qt::Key_5, 14, kCtrl));
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(core->windowTitle(), "Orvane") << "a page come after the sheet, before any key on it";
  focus = FocusInfo{true, false, false, "text", false};
  press(Qt::Key_Up, keys::Up);
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_NE(core->windowTitle(), "Orvane") << "the key on the history left its title unnamed";
  EXPECT_TRUE(core->windowTitle().starts_with("Orvane - ")) << core->windowTitle();
}

// Where am I, or the window's title, asked of the reader itself: a key the
// reader keeps, which the window never sees. Seen ahead of the reader, it
// lets the title name the page come after the sheet before the reader reads
// it; the keys the reader leaves to the window change nothing here.
TEST_F(KeyboardTest, ACommandToTheReaderFindsThePageInTheTitle) {
  desktop::ReaderCommands commands([this] { core->readerAsked(); });
  QWindow window;
  struct Case {
    char const* what;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;  // pressed and let go in turn
    bool asks;
  } const cases[] = {
      {"a plain Down", {{Qt::Key_Down, Qt::NoModifier}}, false},
      {"the modifier alone", {{Qt::Key_Insert, Qt::NoModifier}}, false},
      {"where am I, on the keypad", {{Qt::Key_Enter, Qt::KeypadModifier}}, true},
      {"the title, with Insert", {{Qt::Key_Insert, Qt::NoModifier}, {Qt::Key_T, Qt::NoModifier}}, true},
      {"the title, with Caps Lock", {{Qt::Key_CapsLock, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, true},
  };
  core->setNativeMenus(true);
  for (Case const& c : cases) {
    showMenu("Account", {"Sign in"}, 0);
    core->setMainWindowActive(false);  // the sign-in sheet
    core->setMainWindowActive(true);   // closed
    showMenu("Casino", {"Open tables: 0"}, 0);
    for (int i = 0; i < 20; ++i) tick();
    ASSERT_EQ(core->windowTitle(), "Orvane") << c.what << ": a page come after the sheet, before any key on it";
    // The modifier stays down while the next key is pressed.
    for (auto const& [key, modifiers] : c.keys) QTest::keyPress(&window, key, modifiers);
    for (auto const& [key, modifiers] : c.keys) QTest::keyRelease(&window, key, modifiers);
    EXPECT_EQ(core->windowTitle(), c.asks ? "Orvane - Casino" : "Orvane") << c.what;
    core->pressAction(ORV_ACTION_DOWN);  // the player's key: the title follows again
  }
}

}  // namespace
}  // namespace orv::test
