// The four side views and the history page over the fake core, as the
// window shows them, with the keys routed as the window routes them.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "audio_choice.h"
#include "audio_list.h"
#include "button_menu.h"
#include "desktop_fixture.h"
#include "desktop_keyboard.h"
#include "friends_view.h"
#include "history_view.h"
#include "key_translation.h"
#include "leaderboard_view.h"
#include "messages_view.h"
#include "root_view.h"
#include "voice_view.h"

namespace orv::test {
namespace {

using desktop::FocusInfo;
using desktop::KeyInput;
using desktop::Modifiers;
using desktop::PlatformView;
using Strings = std::vector<std::string>;
namespace keys = desktop::keys;

// Runs the side views and the history page inside a real root window over a fake core. A test
// fills the fake core's fields, opens a view with show(), and then acts on it in one of two ways:
// press() hands a key to the desktop keyboard, while QTest events go straight to Qt. The results
// are read back from the calls and spoken lines the fake core recorded, and from the widgets and
// their accessible objects. Data changed while a view is open is normally followed by a new
// revision or count, then tick() and settle(), before the view is checked.
constexpr Modifiers kNoModifier{}, kShiftHeld{true, false, false, false}, kAltHeld{false, false, true, false};
// The keyboard is told of the focus by hand, so this value need not match the widget that really
// has it. Tests that depend on the real focus also call setFocus().
FocusInfo const kOnList{false, true, false, "list", false};
FocusInfo const kOnChoice{false, false, false, "combo box", false};

class SideViewTest : public DesktopTest {
 protected:
  // The window and the keyboard are both built on *core, so the base set-up has to come first.
  void SetUp() override {
    DesktopTest::SetUp();
    root = std::make_unique<desktop::RootView>(*core);
    root->resize(800, 600);
    root->show();
    keyboard = std::make_unique<desktop::DesktopKeyboard>(*core);
  }
  void TearDown() override {
    // Released in the reverse order of building, and before the base tear-down, because both
    // objects were given *core.
    keyboard.reset();
    root.reset();
    DesktopTest::TearDown();
  }
  // Gives null when the side view shown is not a View, so callers assert on the result before
  // using it. The pointer is asked for after settle(), once the window has followed the selection.
  template <typename View>
  View* show(PlatformView view) {
    core->selectView(view);
    settle();
    return qobject_cast<View*>(root->sideView());
  }
  // One whole keystroke: the key goes down, then up, and only the answer to the key going down is
  // returned. With repeat set, the down event is marked as a held key's, but the release still
  // follows.
  bool press(int qtKey, int code, Modifiers mods = {}, FocusInfo const& focus = kOnList, bool repeat = false) {
    bool const taken = keyboard->handle({true, repeat, qtKey, code, mods, "K"}, focus);
    keyboard->handle({false, false, qtKey, code, mods, "K"}, focus);
    return taken;
  }
  std::unique_ptr<desktop::RootView> root;
  std::unique_ptr<desktop::DesktopKeyboard> keyboard;
};

TEST_F(SideViewTest, FriendsActOnAPersonThroughTheCoresMenuAndRemoveOnlyAfterYes) {
  FakeCore& f = fakeCore();
  // The index is the section: 0 holds the two friends, 1 holds a single notice with an empty name
  // instead of a person.
  f.friendLines[0] = {{"Bob", "Bob, online"}, {"Cid", "Cid, offline"}};
  f.friendLines[1] = {{"", "No requests."}};
  // The numbers differ from the places in the menu: Join is number 6 but stands at place 2. The
  // call expected at the end, "orv_friend_act Bob 2", therefore shows that the place is what
  // reaches the core.
  f.friendActions["Bob"] = {{0, "Write"}, {5, "Remove"}, {6, "Join"}};
  auto* view = show<desktop::FriendsView>(PlatformView::Friends);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(f.callsOf("orv_friends_open").size(), 1u);
  EXPECT_EQ(view->people()->lines(), (Strings{"Bob, online", "Cid, offline"}));

  // Another section asks again and starts on its first line; a notice is said.
  view->sections()->setFocus();
  EXPECT_TRUE(press(Qt::Key_Down, keys::Down, kNoModifier, kOnChoice));
  EXPECT_EQ(view->section(), 1);
  EXPECT_EQ(f.callsOf("orv_friends_open").size(), 2u);
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return));
  EXPECT_EQ(f.said.back(), "No requests.");

  // Home brings the choice back from section 1 to section 0, so that Bob is on the first line
  // again when Return opens his menu.
  view->sections()->setFocus();
  press(Qt::Key_Home, keys::Home, kNoModifier, kOnChoice);
  view->people()->setFocus();
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return));
  // A repeat is still reported as taken, so nothing else acts on it, though it must not open a
  // second menu.
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return, kNoModifier, kOnList, true)) << "a held Return opens one menu";
  settle();
  desktop::ButtonMenu* menu = view->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->labels(), (Strings{"Write", "Remove", "Join"}));

  // Cleared before the choice, so that the empty list checked after No covers everything since
  // Remove was chosen.
  f.clearCalls();
  menu->choose(1);
  settle();
  // The question is a window of its own, not a child reached through the view, so it is looked for
  // among the visible top-level windows.
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "Remove Bob?");
  EXPECT_EQ(box->textFormat(), Qt::PlainText) << "names are never taken for markup";
  // No phrase is set for this key, and the fake core then gives back the key itself. Other
  // expected texts that begin with "platform." come about the same way.
  EXPECT_EQ(box->defaultButton()->text().toStdString(), "platform.no");
  box->defaultButton()->click();
  settle();
  // The space at the end of the name keeps out calls whose longer names merely begin with the same
  // letters.
  EXPECT_TRUE(f.callsOf("orv_friend_act ").empty()) << "No keeps the friend";

  // A join takes the window to the game.
  press(Qt::Key_Return, keys::Return);
  settle();
  ASSERT_NE(view->menu(), nullptr);
  // Set before the choice is made, since the view acts on the core's answer as soon as the action
  // is sent.
  f.actResult = 1;
  view->menu()->choose(2);
  settle();
  EXPECT_EQ(f.callsOf("orv_friend_act "), Strings{"orv_friend_act Bob 2"});
  EXPECT_EQ(core->view(), PlatformView::Game);
}

// A side view's choice (Friends' section, the leaderboard's) keeps its
// popup list closed on every key that would open it: the reader is told
// nothing of that list, and its focus would be on nothing. The key says the
// chosen option, and the focus stays on the choice.
TEST_F(SideViewTest, AChoiceSaysItsOptionOnTheKeysThatWouldOpenItsList) {
  auto* view = show<desktop::FriendsView>(PlatformView::Friends);
  ASSERT_NE(view, nullptr);
  desktop::AudioChoice* choice = view->sections();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // The keypad's Enter carries Qt's keypad modifier, so it is a case apart from Return; a test
    // for "no modifier at all" would miss it.
    char const* name;
  } const cases[] = {{Qt::Key_Return, Qt::NoModifier, "Return"}, {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
                     {Qt::Key_Space, Qt::NoModifier, "Space"},   {Qt::Key_F4, Qt::NoModifier, "F4"},
                     {Qt::Key_Down, Qt::AltModifier, "Alt+Down"}, {Qt::Key_Up, Qt::AltModifier, "Alt+Up"}};
  FakeCore& f = fakeCore();
  for (Case const& c : cases) {
    choice->setFocus();
    // Emptied for each key, so that the comparison with one line also fails when the option is
    // said twice.
    f.said.clear();
    // Sent to the widget itself and not through press(), because opening the popup is the combo
    // box's own reaction to the key.
    QTest::keyClick(choice, c.key, c.mods);
    settle();
    EXPECT_FALSE(choice->view()->isVisible()) << c.name << " opened the list";
    EXPECT_EQ(QApplication::focusWidget(), choice) << c.name;
    EXPECT_EQ(f.said, Strings{"Friends"}) << c.name;
    // Should a key have opened the list after all, it is closed here so that the next cases are
    // judged on their own.
    choice->hidePopup();
  }
  // The arrows still step the option, and a held key says it once.
  QTest::keyClick(choice, Qt::Key_Down);
  EXPECT_EQ(view->section(), 1);
  f.said.clear();
  QTest::keyPress(choice, Qt::Key_Return);
  // QTest's key functions send fresh presses, so the repeat is built by hand; the last argument
  // marks it as one. Return is still down from the line before, and the option is expected once,
  // not twice.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(choice, &repeat);
  EXPECT_EQ(f.said, Strings{"Requests"});
}

TEST_F(SideViewTest, TheVoiceKeysActOnTheSelectedPersonAndMWithoutOneSwitchesTheMicrophone) {
  auto* view = show<desktop::VoiceView>(PlatformView::Voice);
  ASSERT_NE(view, nullptr);
  // No voice lines have been set yet, so there is no selected person and M falls to the
  // microphone.
  EXPECT_TRUE(press(Qt::Key_M, keys::letter('m'), kNoModifier, kOnChoice)) << "whatever has the focus";
  EXPECT_EQ(fakeCore().callsOf("orv_voice_toggle_mic").size(), 1u);

  fakeCore().voiceLines = {"You, microphone volume, 100 %", "Bob, volume, 80 %"};
  // A changed revision is what makes the next tick bring the new lines into the list, which then
  // selects row 0.
  fakeCore().messagesRevision = 4;
  tick();
  settle();
  EXPECT_EQ(view->list()->selection(), 0);
  // Bob's row. The 1 after the name in the expected calls is this row, as in "orv_voice_param 1
  // -1".
  view->list()->setCurrentRow(1);
  fakeCore().clearCalls();
  struct Case {
    int qtKey, code;
    Modifiers mods;
    bool repeat;
    char const* call;  // nullptr: no call
  };
  // Held arrows go on changing the value, so their repeats expect a call. A held M expects none,
  // although it is taken: otherwise mute would flip back and forth while the key is down. Alt+Up
  // steps by 1 and Shift+Down by -5.
  Case const cases[] = {
      {Qt::Key_Left, keys::Left, kNoModifier, false, "orv_voice_param 1 -1"},
      {Qt::Key_Right, keys::Right, kNoModifier, true, "orv_voice_param 1 1"},
      {Qt::Key_Up, keys::Up, kAltHeld, true, "orv_voice_step 1 1"},
      {Qt::Key_Down, keys::Down, kShiftHeld, false, "orv_voice_step 1 -5"},
      {Qt::Key_M, keys::letter('m'), kNoModifier, false, "orv_voice_mute 1"},
      {Qt::Key_M, keys::letter('m'), kNoModifier, true, nullptr},
      {Qt::Key_M, keys::letter('m'), kShiftHeld, false, "orv_voice_unmute_all"},
      {Qt::Key_Return, keys::Return, kNoModifier, false, "orv_voice_enter 1"},
  };
  for (Case const& c : cases) {
    fakeCore().clearCalls();
    EXPECT_TRUE(press(c.qtKey, c.code, c.mods, kOnList, c.repeat)) << c.code;
    // Asked for by the common beginning of the names, so that an extra voice call of another kind
    // fails the case too.
    Strings const calls = fakeCore().callsOf("orv_voice_");
    EXPECT_EQ(calls, c.call ? Strings{c.call} : Strings{}) << c.code;
  }
  // Each action shows the line as it is now.
  fakeCore().voiceLines[1] = "Bob, muted, volume, 80 %";
  // There is no new revision and no tick here: the changed line can appear only because the key's
  // own handling reads the lines again.
  press(Qt::Key_M, keys::letter('m'));
  EXPECT_EQ(view->list()->lines()[1], "Bob, muted, volume, 80 %");
  // Split at the last comma, the word "muted" stays in the label and the value is still the volume
  // alone.
  EXPECT_EQ(desktop::splitAtLastComma(view->list()->lines()[1]).second, "80 %");
}

TEST_F(SideViewTest, TheLeaderboardAsksForTheOnlineBoardOnceForEachChange) {
  // Set before the view opens, because the board is asked for on opening when the mode is online.
  fakeCore().online = 1;
  auto* view = show<desktop::LeaderboardView>(PlatformView::Leaderboard);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(core->leaderboardMode(), "online");
  // The whole list is compared, so a second request on opening would fail as well as a missing
  // one.
  EXPECT_EQ(fakeCore().callsOf("orv_leaderboard_request"), Strings{"orv_leaderboard_request archery week"});
  EXPECT_EQ(view->board()->lines(), Strings{"1. Ann, 30"});
  EXPECT_EQ(view->mode()->currentText().toStdString(), "mode online");

  fakeCore().clearCalls();
  view->period()->setFocus();
  // End goes to the last period, moving "week" to "all", and the change must lead to exactly one
  // new request.
  EXPECT_TRUE(press(Qt::Key_End, keys::End, kNoModifier, kOnChoice));
  EXPECT_EQ(fakeCore().callsOf("orv_leaderboard_request"), Strings{"orv_leaderboard_request archery all"});
  EXPECT_EQ(fakeCore().said.back(), "period all");
  EXPECT_FALSE(press(Qt::Key_Return, keys::Return)) << "connected: Return is the view's";

  // Offline the board is this computer's: nothing to ask, Return not taken.
  fakeCore().clearCalls();
  core->setLeaderboardMode("offline");
  EXPECT_TRUE(fakeCore().callsOf("orv_leaderboard_request").empty());
  EXPECT_FALSE(press(Qt::Key_Return, keys::Return));

  // Online without a connection: said once, and Return says it too.
  fakeCore().online = 0;
  // Emptied so that the next check sees one utterance, with the mode and the missing connection
  // joined in a single line.
  fakeCore().said.clear();
  core->setLeaderboardMode("online");
  EXPECT_EQ(fakeCore().said, Strings{"mode online, platform.leaderboard_not_connected"});
  EXPECT_TRUE(press(Qt::Key_Return, keys::Return));
  EXPECT_EQ(fakeCore().said.back(), "platform.leaderboard_not_connected");
}

TEST_F(SideViewTest, MessagesFollowTheSelectedContactAndSendTrimmedTextWhileOnline) {
  FakeCore& f = fakeCore();
  // The first contact's name is empty, and that is a real contact. Its conversation is recorded as
  // "orv_open_conversation " with nothing after the space.
  f.contacts = {{"", "Casino chat"}, {"Bob", "Bob"}};
  f.conversations["Bob"] = {{2, "Bob: hi <b>there</b>"}, {1, "Me: hello"}};
  auto* view = show<desktop::MessagesView>(PlatformView::Messages);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(f.callsOf("orv_open_conversation"), Strings{"orv_open_conversation "}) << "the first contact";
  view->contacts()->clearFocus();
  // The focus is described as being on nothing, so the key does not depend on the contact list
  // having it.
  press(Qt::Key_Down, keys::Down, kNoModifier, {false, false, true, "none", false});  // the shell steps
  EXPECT_EQ(core->messagesContact(), std::optional<std::string>("Bob"));
  // Read as markup, the tags would be gone from the plain text; finding them there shows that the
  // line went in as it was.
  EXPECT_TRUE(view->conversation()->toPlainText().contains(QStringLiteral("<b>there</b>")))
      << "other players' lines are text, never markup";
  QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(view->conversation());
  EXPECT_EQ(lines->role(), QAccessible::EditableText) << "read as text with a caret, as the history page is";
  EXPECT_TRUE(lines->state().readOnly);
  EXPECT_EQ(lines->text(QAccessible::Name).toStdString(), "platform.messages_conversation");

  EXPECT_EQ(f.said, Strings{"Bob"}) << "the shell says the line it moved to";
  f.said.clear();
  QLineEdit* compose = view->compose();
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(compose);
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->text(QAccessible::Name).isEmpty());
  EXPECT_TRUE(field->text(QAccessible::Description).isEmpty()) << "the name is not read twice";
  // Blank text is dropped without a word. Of the two Returns that follow, only the second, with
  // real text, gives the offline message.
  compose->setText("  \n ");
  QTest::keyClick(compose, Qt::Key_Return);
  compose->setText("  see you  ");
  QTest::keyClick(compose, Qt::Key_Return);
  EXPECT_EQ(f.said, Strings{"platform.messages_offline"});
  EXPECT_EQ(compose->text().toStdString(), "  see you  ") << "kept for a later try";
  f.online = 1;
  // The field still holds the text from the offline try, spaces included, so Return alone sends
  // it. The trimming shows in the call, not in the field.
  QTest::keyClick(compose, Qt::Key_Return);
  EXPECT_EQ(f.callsOf("orv_send_message"), Strings{"orv_send_message Bob: see you"});
  EXPECT_TRUE(compose->text().isEmpty());
  // The server's copy comes back: the line is said then, once. An earlier
  // line of the same words does not count for it.
  f.said.clear();
  // Equal to a line already there but not to the text just sent, so the view must go on waiting
  // for "see you".
  f.conversations["Bob"].push_back({1, "Me: hello"});
  f.messagesRevision = 7;
  tick();
  settle();
  EXPECT_TRUE(f.said.empty()) << "not the line sent";
  f.conversations["Bob"].push_back({1, "Me: see you"});
  f.messagesRevision = 8;
  tick();
  settle();
  EXPECT_EQ(f.said, Strings{"Me: see you"});

  // Bob leaves: back to the first contact.
  f.contacts = {{"", "Casino chat"}};
  f.messagesRevision = 9;
  tick();
  settle();
  // An empty name, not a missing value: the view has moved to the first contact and is not left
  // without one.
  EXPECT_EQ(core->messagesContact(), std::optional<std::string>(""));
  EXPECT_EQ(f.said, Strings{"Me: see you"}) << "said once";

  // Shown again, the view opens the contact that was open.
  f.contacts = {{"", "Casino chat"}, {"Bob", "Bob"}};
  core->openConversation("Bob");
  core->selectView(PlatformView::Game);
  // The view is asked for again, since the pointer from before the game was shown may no longer be
  // the current side view.
  view = show<desktop::MessagesView>(PlatformView::Messages);
  EXPECT_EQ(view->contacts()->selection(), 1);
}

TEST(MessageLength, TheLimitCountsWhatThePlayerSeesAsOneCharacter) {
  // Two UTF-16 units that are seen as one character.
  QString const accented = QStringLiteral("e\u0301");  // e and a combining accent
  // Three people held together by joiners: 3 × 2 + 2 = 8 UTF-16 units, seen as one picture.
  QString const family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  // Three accented letters and the family make 4 characters, while the string's own length is 3 ×
  // 2 + 8 = 14.
  EXPECT_EQ(desktop::characterCount(accented.repeated(3) + family), 4);
  // 501 characters are 1002 units; the cut keeps 500 characters, which are 1000 units, and does
  // not part a letter from its accent.
  EXPECT_EQ(desktop::firstCharacters(accented.repeated(501), 500), accented.repeated(500));
  EXPECT_EQ(desktop::firstCharacters(QStringLiteral("ab"), 500), QStringLiteral("ab"));
}

TEST_F(SideViewTest, TheComposeFieldCutsAtFiveHundredCharacters) {
  fakeCore().contacts = {{"", "Casino chat"}};
  auto* view = show<desktop::MessagesView>(PlatformView::Messages);
  ASSERT_NE(view, nullptr);
  QString const exact = QString::fromUtf8("\u00e9").repeated(500);
  view->compose()->setText(exact);
  EXPECT_EQ(view->compose()->text(), exact);
  // The added letter is character 501 and two units long. Both units must go, leaving neither a
  // bare letter nor a loose accent.
  view->compose()->setText(exact + QStringLiteral("e\u0301"));
  EXPECT_EQ(view->compose()->text(), exact);
}

// Home and End (with Ctrl or not): the oldest and the newest entry, said by the program (a
// reader told of a caret moved by Home reads a character of the line); at
// that entry already, its end said as in a menu.
TEST_F(SideViewTest, HomeAndEndInTheHistoryGoToTheOldestAndNewestEntry) {
  FakeCore& f = fakeCore();
  f.historyPage = "<div id=\"m\"><h1>Poker 10:00</h1><h3>Ann bets 10:01</h3><h3>Bob folds 10:02</h3></div>";
  // Kept equal to the number of headings in the page; the view compares this count to learn of new
  // entries.
  f.historyCount = 3;
  auto* view = show<desktop::HistoryView>(PlatformView::History);
  ASSERT_NE(view, nullptr);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), view);
  f.said.clear();
  // The steps run in order and each starts where the last one left the caret. A repeated key
  // therefore meets the end it has already reached, which is when "platform.first" or
  // "platform.last" is said.
  struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    char const* said;
    char const* at;
  } const steps[] = {
      {Qt::Key_Home, {}, "Poker 10:00", "Poker 10:00"},
      {Qt::Key_Home, {}, "platform.first, Poker 10:00", "Poker 10:00"},
      {Qt::Key_End, {}, "Bob folds 10:02", "Bob folds 10:02"},
      {Qt::Key_End, {}, "platform.last, Bob folds 10:02", "Bob folds 10:02"},
      // Ctrl+Home and Ctrl+End, a text's own keys for its start and end,
      // alike.
      {Qt::Key_Home, Qt::ControlModifier, "Poker 10:00", "Poker 10:00"},
      {Qt::Key_End, Qt::ControlModifier, "Bob folds 10:02", "Bob folds 10:02"},
      {Qt::Key_End, Qt::ControlModifier, "platform.last, Bob folds 10:02", "Bob folds 10:02"},
  };
  for (auto const& step : steps) {
    f.said.clear();
    // Sent to the window and not to the view, so the key takes the route of a real one; that is
    // why the focus is asserted beforehand.
    QTest::keyClick(view->window()->windowHandle(), step.key, step.mods);
    EXPECT_EQ(f.said, Strings{step.said});
    EXPECT_EQ(view->textCursor().block().text().toStdString(), step.at);
    // End also puts the caret at the start of the newest entry, not behind its last letter.
    EXPECT_EQ(view->textCursor().positionInBlock(), 0);
  }
}

TEST_F(SideViewTest, TheHistoryPageAppendsWhatWasSaidAndSetsAllAgainForANewLanguage) {
  FakeCore& f = fakeCore();
  f.historyPage = "<html><head><style>h3{font-weight:normal;margin-left:2em}</style></head><body><div id=\"m\">\n"
                  "<h1>Poker 10:00</h1>\n<h3>Ann bets 10:01</h3>\n</div></body></html>";
  f.historyCount = 2;
  auto* view = show<desktop::HistoryView>(PlatformView::History);
  ASSERT_NE(view, nullptr);
  settle();
  // Two headings, two blocks: the line breaks between the tags must not become empty lines a
  // reader would stop on.
  EXPECT_EQ(view->document()->blockCount(), 2);
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(view->textCursor().block().text().toStdString(), "Ann bets 10:01") << "the caret on the newest";

  // Lines said later are added at the end; the page is not read again for nothing.
  f.historyPage.insert(f.historyPage.find("</div>"), "<h3>Bob folds 10:02</h3>\n");
  // The page and its count are changed together, as the count is what tells the view that there is
  // something to fetch.
  f.historyCount = 3;
  tick();
  settle();
  EXPECT_EQ(view->shownEntries(), 3u);
  EXPECT_TRUE(view->toPlainText().endsWith(QStringLiteral("Bob folds 10:02")));
  // An added line has the form of the lines before it, wherever the caret stands.
  QTextBlock const added = view->document()->lastBlock();
  EXPECT_GT(added.blockFormat().leftMargin(), 0);
  EXPECT_EQ(added.blockFormat().leftMargin(), added.previous().blockFormat().leftMargin());
  EXPECT_EQ(QTextCursor(added).charFormat().fontWeight(), QFont::Normal);
  // With the caret on the heading, a line added in the caret's format would come out unindented.
  view->moveCursor(QTextCursor::Start);
  f.historyPage.insert(f.historyPage.find("</div>"), "<h3>Cy calls 10:03</h3>\n");
  f.historyCount = 4;
  tick();
  settle();
  EXPECT_EQ(view->document()->lastBlock().text().toStdString(), "Cy calls 10:03");
  EXPECT_EQ(view->document()->lastBlock().blockFormat().leftMargin(), added.blockFormat().leftMargin());
  // The count has not changed since the last tick, so another tick must not ask for the page.
  f.clearCalls();
  tick();
  EXPECT_TRUE(f.callsOf("orv_history_html").empty());

  // A new language: every entry again, in one go.
  f.historyPage = "<div id=\"m\"><h1>Poker 10:00</h1><h3>Ann mise 10:01</h3><h3>Bob se couche 10:02</h3>"
                  "<h3>Cy suit 10:03</h3></div>";
  f.phrases["platform.settings"] = "Réglages";
  // The settings are opened from inside an update, as the core itself would ask for them; the hook
  // is removed after one tick so that they are not opened again.
  f.duringUpdate = [] { fakeCore().host.open_settings(fakeCore().host.context); };
  tick();
  f.duringUpdate = nullptr;
  settle();
  // The count stays at 4, so it cannot reveal the translated page. Closing the settings with their
  // changes kept is what makes the view read every entry again.
  core->sheets().closeSettings(true);
  settle();
  // Still 4 and not 8: the new entries take the place of the old ones.
  EXPECT_EQ(view->shownEntries(), 4u);
  EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("folds")));

  // Selecting the view again puts the caret back on the newest entry.
  view->moveCursor(QTextCursor::Start);
  // The history is already the selected view, so this covers choosing it a second time, not
  // switching to it.
  core->selectView(PlatformView::History);
  settle();
  EXPECT_EQ(view->textCursor().block().text().toStdString(), "Cy suit 10:03");
}

TEST_F(SideViewTest, TheHistoryPageLeavesTheViewsOwnNameToTheProgram) {
  // The program says the view's name as it opens, and that is the newest
  // entry: the caret (which the screen reader reads) stands on the one
  // before, and the page is named as what it holds, not as the view.
  FakeCore& f = fakeCore();
  f.phrases["platform.history_lines"] = "Spoken lines";
  // "view 5" is the fake core's name for this view. The last entry is that name followed by a
  // time, and so the caret is expected one entry higher.
  f.historyPage = "<div id=\"m\"><h1>Poker 10:00:00</h1><h3>Ann bets 10:01:00</h3><h3>view 5 10:02:00</h3></div>";
  f.historyCount = 3;
  auto* view = show<desktop::HistoryView>(PlatformView::History);
  ASSERT_NE(view, nullptr);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(view->textCursor().block().text().toStdString(), "Ann bets 10:01:00");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Spoken lines");

  // Opened again: every name said on opening is passed over; a line that
  // only begins with the name is an entry like any other.
  struct Case {
    char const* said;
    char const* caret;
  } const cases[] = {{"view 5 10:03:00", "Ann bets 10:01:00"}, {"view 5 is open 10:04:00", "view 5 is open 10:04:00"}};
  for (Case const& c : cases) {
    f.historyPage.insert(f.historyPage.find("</div>"), std::string("<h3>") + c.said + "</h3>");
    ++f.historyCount;
    // The new entry is brought in before the view is selected again, as the selection is what
    // places the caret.
    tick();
    core->selectView(PlatformView::History);
    settle();
    EXPECT_EQ(view->textCursor().block().text().toStdString(), c.caret) << c.said;
  }
}

TEST_F(SideViewTest, TheHistoryPageIsTextWithThePagesWeightsAndEndsOnItsNewestLine) {
  FakeCore& f = fakeCore();
  std::string page = "<html><head><style>h1{font-size:1.3em}h3{font-weight:normal;margin-left:2em}</style></head>"
                     "<body><div id=\"m\">\n<h1>Poker 10:00</h1>\n";
  // Eighty lines and the heading give the count of 81, and are far more than a window 600 high can
  // show.
  for (int i = 0; i < 80; ++i) page += "<h3>Ann bets " + std::to_string(i) + "</h3>\n";
  f.historyPage = page + "</div></body></html>";
  f.historyCount = 81;
  auto* view = show<desktop::HistoryView>(PlatformView::History);
  ASSERT_NE(view, nullptr);
  settle();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().readOnly);
  ASSERT_NE(a->textInterface(), nullptr) << "the caret is read as in text";
  EXPECT_EQ(view->document()->documentMargin(), 10);

  QTextBlock const game = view->document()->firstBlock();
  QTextBlock const line = view->document()->lastBlock();
  EXPECT_EQ(line.text().toStdString(), "Ann bets 79");
  EXPECT_GT(game.charFormat().fontWeight(), QFont::Normal) << "a game's heading stands out";
  EXPECT_EQ(QTextCursor(line).charFormat().fontWeight(), QFont::Normal) << "spoken lines are not bold";
  EXPECT_GT(line.blockFormat().leftMargin(), 0) << "and are indented";

  QScrollBar* bar = view->verticalScrollBar();
  // Checked first, because in a page that fits, value and maximum would both be 0 and the next
  // check would prove nothing.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum()) << "scrolled down to the newest line";
}

TEST_F(SideViewTest, EachSideViewShowsItsNameAsAHeadingReadFirst) {
  // The number is the one the fake core puts in the view's name, so Messages is expected to read
  // "view 2".
  struct Case {
    PlatformView view;
    int number;
  } const cases[] = {{PlatformView::Messages, 2}, {PlatformView::Voice, 3}, {PlatformView::Friends, 4},
                     {PlatformView::Leaderboard, 0}};
  for (Case const& c : cases) {
    // Asked for as a plain QWidget, so that one loop serves views of different types.
    auto* view = show<QWidget>(c.view);
    ASSERT_NE(view, nullptr) << c.number;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->childCount(), 0);
    // The heading has to be the first child, as a reader going through the view meets the children
    // in this order.
    QAccessibleInterface* first = a->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::Heading) << c.number;
    EXPECT_EQ(first->text(QAccessible::Name).toStdString(), "view " + std::to_string(c.number));
    EXPECT_TRUE(qobject_cast<QWidget*>(first->object())->isVisible());
  }
}

TEST(HistoryEntries, EachHeadingIsOneEntryAndNothingElseIs) {
  std::string const page =
      "<html><head><title>History</title><style>h1,h2{}</style></head><body><div id=\"m\">\n"
      "<h1>Game 1</h1>\n<h2>Part</h2>\n<h3>a line\nwith a break</h3>\n<h4>not</h4><hr></div></body></html>";
  // The h4 and the rule are left out, and the line break inside the h3 stays within its one entry.
  EXPECT_EQ(desktop::HistoryView::entries(page),
            (Strings{"<h1>Game 1</h1>", "<h2>Part</h2>", "<h3>a line\nwith a break</h3>"}));
  // A heading that is not closed gives no entry, so a page cut short does not yield half a line.
  EXPECT_TRUE(desktop::HistoryView::entries("<h1>open").empty());
  EXPECT_EQ(desktop::HistoryView::styleOf(page), "h1,h2{}");
  EXPECT_EQ(desktop::HistoryView::styleOf("<style>open"), "");
}

}  // namespace
}  // namespace orv::test
