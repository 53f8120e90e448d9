#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accessibility.h"
#include "audio_choice.h"
#include "audio_list.h"
#include "desktop_keyboard.h"
#include "desktop_fixture.h"
#include "form_sheet.h"
#include "game_view.h"
#include "main_window.h"
#include "root_view.h"
#include "subtitles.h"
#include "target_geometry.h"
#include "target_view.h"

namespace orv::test {
namespace {

using desktop::AudioList;

TEST(TargetGeometry, TheFieldFitsTheCanvas) {
  desktop::Picture::Target t;  // 350 x 150, rings of 16, 11 rings
  auto const g = desktop::targetGeometry(700, 400, t);
  EXPECT_DOUBLE_EQ(g.scale, 1.0);
  EXPECT_EQ(g.centre, QPointF(350, 200));
  EXPECT_DOUBLE_EQ(desktop::ringRadius(g, t, 11), 176);
  EXPECT_DOUBLE_EQ(desktop::targetGeometry(1400, 220, t).scale, 220.0 / 364);

  t.x = 10;
  t.y = 20;
  EXPECT_EQ(desktop::aimPoint(g, t), QPointF(360, 180)) << "y upwards is up on the canvas";
  struct Ring {
    long long k;
    QColor colour;
  };
  for (Ring r : {Ring{1, Qt::yellow}, Ring{4, Qt::red}, Ring{5, Qt::blue}, Ring{8, Qt::black}, Ring{9, Qt::white},
                 Ring{13, Qt::white}})
    EXPECT_EQ(desktop::ringColour(r.k), r.colour) << r.k;
  EXPECT_TRUE(desktop::fitsInRow({100, 100, 100, 100}, 28, 484));
  EXPECT_FALSE(desktop::fitsInRow({100, 100, 100, 100}, 28, 483));
}

TEST(TargetView, TextsGoTwoByTwoWhenTheRowDoesNotFit) {
  desktop::TargetView view;
  view.resize(2000, 500);
  view.show();
  view.present({}, {"Round 1 of 16", "3 arrows left", "12 of 20 points", "Total 40"});
  EXPECT_TRUE(view.textsInOneRow());
  view.resize(200, 500);
  EXPECT_FALSE(view.textsInOneRow());
}

TEST_F(DesktopTest, AListKeepsItsSelectionWithinItsRowsAndTellsItsOwner) {
  std::vector<int> told;
  AudioList list(*core, false, false);
  QObject::connect(&list, &AudioList::rowSelected, [&told](int row) { told.push_back(row); });
  list.present({"a", "b", "c", "d", "e"}, std::nullopt);
  list.show();
  EXPECT_EQ(list.selection(), 0) << "an unselected list selects its first row";
  EXPECT_EQ(told, std::vector<int>{0});
  ASSERT_TRUE(core->activeList());
  EXPECT_EQ(core->activeList()->labels.size(), 5u);

  list.present({"a", "b", "c", "d", "e"}, 4);
  told.clear();
  list.present({"a", "b"}, 4);
  EXPECT_EQ(list.selection(), 1);
  EXPECT_EQ(told, std::vector<int>{1});
  list.present({}, 1);
  EXPECT_EQ(list.selection(), std::nullopt);

  // The keyboard moves it through the active list; the owner hears of it.
  list.present({"x", "y"}, 0);
  told.clear();
  core->activeList()->select(1);
  EXPECT_EQ(told, std::vector<int>{1});
  EXPECT_EQ(core->activeList()->index, 1);
}

TEST_F(DesktopTest, TheActiveListIsTheLastShownAndOnlyItsOwnHidingClearsIt) {
  AudioList first(*core, false, false), second(*core, false, false);
  first.present({"one"}, 0);
  second.present({"two"}, 0);
  first.show();
  second.show();
  EXPECT_EQ(core->activeList()->labels, std::vector<std::string>{"two"});
  first.hide();
  EXPECT_EQ(core->activeList()->labels, std::vector<std::string>{"two"});
  second.hide();
  EXPECT_FALSE(core->activeList());
}

TEST(AudioList, RowsReadAsLabelAndValueAtTheLastCommaAndSpace) {
  EXPECT_EQ(desktop::splitAtLastComma("A, B, C"), (std::pair<std::string, std::string>{"A, B", "C"}));
  EXPECT_EQ(desktop::splitAtLastComma("A,B"), (std::pair<std::string, std::string>{"A,B", ""}));
  EXPECT_EQ(desktop::splitAtLastComma("plain"), (std::pair<std::string, std::string>{"plain", ""}));
}

// Lines that change around the row the player is on keep that row: the
// same row, not a new one the screen reader would read again.
TEST_F(DesktopTest, ALineAddedAroundTheSelectedRowKeepsThatRow) {
  AudioList list(*core, false, false);
  list.present({"Start the game", "Options"}, 0);
  list.show();
  QListWidgetItem* const row = list.currentItem();
  std::vector<int> told;
  QObject::connect(&list, &AudioList::rowSelected, [&told](int r) { told.push_back(r); });
  list.present({"Start the game", "Bot", "Options"}, 0);
  EXPECT_EQ(list.currentItem(), row);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(2)->text(), "Options");
  list.present({"Start the game"}, 0);
  EXPECT_EQ(list.currentItem(), row);
  EXPECT_TRUE(told.empty());
}

// Lines come or gone above the player's row move that row: the reader's
// focus, on its accessible object, stays on a row that lives and still
// reads the player's line (renamed rows would leave it on another line, or
// on a row taken away).
TEST_F(DesktopTest, LinesComeOrGoneAboveThePlayersRowMoveThatRow) {
  using Lines = std::vector<std::string>;
  struct Case {
    char const* what;
    Lines before;
    int on;
    Lines after;
    int at;
  };
  Case const cases[] = {
      {"a line come above", {"Start the game", "Options"}, 0, {"Bot", "Start the game", "Options"}, 1},
      {"two come above, one below", {"Table 1", "Back"}, 1, {"Table 2", "Table 3", "Table 1", "New", "Back"}, 4},
      {"one gone above", {"Bot", "Start the game", "Options"}, 1, {"Start the game", "Options"}, 0},
      {"all gone above and below", {"Table 1", "Table 2", "Back", "Help"}, 2, {"Back"}, 0},
      {"gone above, come below", {"A", "B", "C"}, 2, {"C", "D", "E"}, 0},
  };
  for (Case const& c : cases) {
    AudioList list(*core, false, false);
    list.present(c.before, c.on);
    list.show();
    QListWidgetItem* const row = list.item(c.on);
    QAccessibleInterface* const cell = QAccessible::queryAccessibleInterface(&list)->child(c.on);
    ASSERT_NE(cell, nullptr) << c.what;
    QAccessible::Id const id = QAccessible::uniqueId(cell);
    std::vector<int> told;
    QObject::connect(&list, &AudioList::rowSelected, [&told](int r) { told.push_back(r); });
    list.present(c.after, c.at);
    EXPECT_EQ(list.selection(), c.at) << c.what;
    EXPECT_EQ(list.item(c.at), row) << c.what;
    Lines shown;
    for (int i = 0; i < list.count(); ++i) shown.push_back(list.item(i)->text().toStdString());
    EXPECT_EQ(shown, c.after) << c.what;
    QAccessibleInterface* const still = QAccessible::accessibleInterface(id);
    ASSERT_TRUE(still && still->isValid()) << c.what;
    EXPECT_EQ(still->text(QAccessible::Name).toStdString(), c.after[static_cast<std::size_t>(c.at)]) << c.what;
    EXPECT_EQ(still->tableCellInterface()->rowIndex(), c.at) << c.what;
    EXPECT_TRUE(told.empty()) << c.what;
  }
}

class GameViewTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    view = std::make_unique<desktop::GameView>(*core);
    view->resize(960, 720);
    view->show();
    settle();
  }
  void TearDown() override {
    view.reset();
    DesktopTest::TearDown();
  }
  QAccessibleInterface* accessible() const { return QAccessible::queryAccessibleInterface(view.get()); }
  std::unique_ptr<desktop::GameView> view;
};

TEST_F(GameViewTest, AMenuIsAHeadingAndAListThatFocusesTheCoresLine) {
  showMenu("", {"Play alone", "Quit"}, -1);
  settle();
  EXPECT_TRUE(view->list()->isVisible());
  EXPECT_EQ(view->heading()->text(), "Orvane") << "an empty title shows the product's name";
  EXPECT_EQ(view->heading()->textFormat(), Qt::PlainText) << "titles name tables and players: never markup";
  EXPECT_EQ(view->list()->accessibleName(), "") << "while the list's name stays empty";
  EXPECT_EQ(fakeCore().callsOf("orv_display_focus"), std::vector<std::string>{"orv_display_focus 0"});

  QAccessibleInterface* a = accessible();
  ASSERT_EQ(a->childCount(), 2);
  EXPECT_EQ(a->child(0)->role(), QAccessible::Heading);
  EXPECT_EQ(a->child(1)->role(), QAccessible::List);

  fakeCore().selected = 1;
  showMenu("Main menu", {"Play alone", "Quit"}, 1);
  fakeCore().clearCalls();
  settle();
  EXPECT_EQ(view->list()->selection(), 1);
  EXPECT_TRUE(fakeCore().callsOf("orv_display_focus").empty()) << "the core's own selection is not sent back";
  // The group of the heading and the list is named by the menu, and only
  // the list takes the focus. The program says the title: neither the group
  // (a container a reader passes over) nor the list reads it again.
  EXPECT_EQ(a->text(QAccessible::Name), "Main menu");
  EXPECT_EQ(a->role(), QAccessible::Client);
  EXPECT_EQ(view->list()->accessibleName(), "");
  EXPECT_FALSE(a->state().focusable);
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  view->list()->setCurrentRow(0);
  EXPECT_EQ(fakeCore().callsOf("orv_display_focus"), std::vector<std::string>{"orv_display_focus 0"});
}

// Outside menus the program speaks the game's lines: the view takes the
// focus named by the screen's title, and holds the line as text that never
// takes the focus.
TEST_F(GameViewTest, OutsideMenusTheViewIsNamedByItsTitleAndHoldsTheLineUnread) {
  fakeCore().target.shown = 1;
  fakeCore().target.rings = 11;
  fakeCore().target.maxX = 350;
  fakeCore().target.maxY = 150;
  fakeCore().target.ring = 16;
  showMenu("Archery", {"a line"}, 0);
  settle();
  EXPECT_TRUE(view->target()->isVisible());
  EXPECT_FALSE(view->list()->isVisible()) << "the target, not the lines";
  QAccessibleInterface* a = accessible();
  EXPECT_EQ(a->role(), QAccessible::Client) << "a role the reader does not say";
  EXPECT_TRUE(a->state().focusable);
  EXPECT_EQ(a->text(QAccessible::Name), "Archery");
  EXPECT_EQ(a->childCount(), 0) << "no line yet";

  fakeCore().host.show_line(fakeCore().host.context, "Aim with the arrows");
  EXPECT_EQ(a->text(QAccessible::Name), "Archery") << "the line is the program's to say";
  ASSERT_EQ(a->childCount(), 1);
  QAccessibleInterface* line = a->child(0);
  EXPECT_EQ(line->role(), QAccessible::StaticText);
  EXPECT_EQ(line->text(QAccessible::Name), "Aim with the arrows");
  EXPECT_FALSE(line->state().focusable);
  EXPECT_FALSE(fakeCore().callsOf("orv_phrase_n platform.picture_round").empty());

  // Nothing to read: no stop for the focus, and never the product's name.
  fakeCore().target.shown = 0;
  fakeCore().host.show_line(fakeCore().host.context, "");
  showMenu("", {}, -1);
  EXPECT_EQ(a->text(QAccessible::Name), "");
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(a->childCount(), 0);

  // With a reader, the window's title names the page while a sheet is over
  // it and as the reader reads that title coming back (a form closing over
  // the game), however late: the page leaves the focus to the window, where
  // it would name the page again, until another page comes. Whatever can
  // take the focus has a name.
  auto const nothingNameless = [&](char const* where) {
    if (view->focusPolicy() != Qt::NoFocus) {
      EXPECT_NE(a->text(QAccessible::Name), "") << where;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
      EXPECT_NE(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name), "") << where;
    }
  };
  core->setNativeMenus(true);
  showMenu("Hangman", {}, -1);
  settle();
  EXPECT_EQ(a->text(QAccessible::Name), "Hangman");
  EXPECT_NE(view->focusPolicy(), Qt::NoFocus);
  nothingNameless("a page");
  core->setMainWindowActive(false);
  EXPECT_EQ(a->text(QAccessible::Name), "Hangman");
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus) << "the window's title names the page for the reader";
  EXPECT_FALSE(view->hasFocus());
  core->setMainWindowActive(true);
  for (int i = 0; i < 2000; ++i) tick();
  settle();
  EXPECT_FALSE(view->hasFocus()) << "a reader busy with other lines reads the title late";
  nothingNameless("come back to");
  core->pressAction(ORV_ACTION_DOWN);
  settle();
  EXPECT_FALSE(view->hasFocus()) << "the same page, named by the title already";
  nothingNameless("acted");
  showMenu("Hangman options", {}, -1);
  settle();
  EXPECT_EQ(a->text(QAccessible::Name), "Hangman options") << "another page: named by itself";
  EXPECT_NE(view->focusPolicy(), Qt::NoFocus);
  nothingNameless("another page");
}

// Coming back from a sheet with a reader, the window's title names the
// page. One that stands for a state (the connection lost under the sheet,
// said as it came) keeps the focus named by that state, never by its title;
// a game's page, whose text follows the play and may come after the window
// is back, leaves the focus to the window.
TEST_F(GameViewTest, APageStandingForAStateIsFocusedByItComingBack) {
  core->setNativeMenus(true);
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  struct Case {
    char const* title;
    char const* status;
  };
  for (Case const c : {Case{"Hangman", ""}, Case{"Play online", "The connection to the game server was lost."}}) {
    fakeCore().status.clear();
    showMenu("Account", {"Sign in", "Create an account"}, 0);
    settle();
    core->setMainWindowActive(false);  // a sheet over the menu
    fakeCore().status = c.status;
    showMenu(c.title, {}, -1);
    settle();
    core->setMainWindowActive(true);
    for (int i = 0; i < 10; ++i) tick();
    settle();
    bool const stands = *c.status != 0;
    EXPECT_EQ(view->hasFocus(), stands) << c.title;
    if (!stands) continue;
    EXPECT_EQ(accessible()->text(QAccessible::Name), c.status);
    // An attempt again: said by the program, the name stays.
    fakeCore().status.clear();
    fakeCore().changeDisplay();
    tick();
    settle();
    EXPECT_EQ(accessible()->text(QAccessible::Name), c.status);
    EXPECT_TRUE(view->hasFocus());
  }
}

// Choices read their value as text, as a reader takes it from the
// platform's own (their label is the one beside them).
TEST_F(DesktopTest, ChoicesReadTheirValueAsText) {
  desktop::installAccessibility();
  QComboBox plain;
  plain.addItems({"English", "Deutsch"});
  plain.setCurrentIndex(1);
  desktop::AudioChoice labelled(*core, false);
  labelled.present("Section", {"Friends", "Requests"}, 0, [](int) {});
  struct Case {
    QComboBox* box;
    char const* value;
  };
  for (Case const& c : {Case{&plain, "Deutsch"}, Case{&labelled, "Friends"}}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.box);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.value);
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), c.value);
    ASSERT_NE(a->textInterface(), nullptr) << c.value;
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()).toStdString(), c.value);
    EXPECT_EQ(a->childCount(), 0) << "its popup is read when it opens";
  }
}

// A text field reads as one run of its shown text, whole (a reader that
// reads a line run by run reads a prefilled field to its last character),
// never tells a password, and is edited as the player could edit it.
TEST_F(DesktopTest, TextFieldsReadAsOneRunOfTheirShownText) {
  desktop::installAccessibility();
  auto const a11yOf = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
  QLineEdit name("Ann");
  name.selectAll();
  QLineEdit password("secret1234");
  password.setEchoMode(QLineEdit::Password);
  QLineEdit path("/tmp/manual/archery.htm");
  path.setReadOnly(true);
  QLineEdit empty;
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile("Orvane settings.json");
  QLineEdit* saved = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(saved, nullptr);
  struct Case {
    QLineEdit* field;
    char const* shown;  // empty: the password's dots
    bool editable;
  };
  for (Case const& c : {Case{&name, "Ann", true}, Case{&password, "", true}, Case{&path, "/tmp/manual/archery.htm", false},
                        Case{&empty, "", true}, Case{saved, "Orvane settings.json", true}}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.field);
    ASSERT_NE(a, nullptr);
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    QString const whole = text->text(0, text->characterCount());
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_EQ(a->text(QAccessible::Value), whole);
    if (*c.shown) {
      EXPECT_EQ(whole.toStdString(), c.shown);
    }
    EXPECT_EQ(a->state().editable, c.editable) << c.shown;
    EXPECT_EQ(a->state().readOnly, !c.editable) << c.shown;
    for (int offset : {0, text->characterCount() / 2, std::max(0, text->characterCount() - 1), text->characterCount()}) {
      int start = -2, end = -2;
      EXPECT_TRUE(text->attributes(offset, &start, &end).isEmpty());
      EXPECT_EQ(start, 0) << c.shown << " at " << offset;
      EXPECT_EQ(end, text->characterCount()) << c.shown << " at " << offset;
    }
  }
  EXPECT_TRUE(a11yOf(&password)->state().passwordEdit);
  QAccessibleTextInterface* hidden = a11yOf(&password)->textInterface();
  EXPECT_EQ(hidden->characterCount(), 10);
  EXPECT_FALSE(hidden->text(0, 10).contains("secret"));
  EXPECT_FALSE(a11yOf(&password)->text(QAccessible::Value).contains("secret"));

  // The selection and the caret, as the field has them.
  QAccessibleTextInterface* named = a11yOf(&name)->textInterface();
  int start = -1, end = -1;
  ASSERT_EQ(named->selectionCount(), 1);
  named->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
  named->setCursorPosition(1);
  EXPECT_EQ(named->selectionCount(), 0);
  EXPECT_EQ(named->cursorPosition(), 1);

  // Edited through the reader as by keys; a read-only field refuses.
  auto* editing = static_cast<QAccessibleEditableTextInterface*>(
      a11yOf(&name)->interface_cast(QAccessible::EditableTextInterface));
  ASSERT_NE(editing, nullptr);
  editing->insertText(3, "e");
  editing->replaceText(0, 1, "J");
  editing->deleteText(1, 2);
  EXPECT_EQ(name.text().toStdString(), "Jne");
  EXPECT_EQ(name.cursorPosition(), 1);
  static_cast<QAccessibleEditableTextInterface*>(a11yOf(&path)->interface_cast(QAccessible::EditableTextInterface))
      ->deleteText(0, 4);
  EXPECT_EQ(path.text().toStdString(), "/tmp/manual/archery.htm");
}

TEST_F(DesktopTest, FormSheetsAnswerOnceWithTheirValues) {
  desktop::RootView root(*core);
  root.show();
  fakeCore().formFields = 3;
  char const* labels[] = {"Name", "Remember", "Seat"};
  int kinds[] = {0, 2, 3};
  char const* values[] = {"", "", "left\nright"};
  int numbers[] = {0, 0, 1};
  coreAsksForm("Sign in", 3, labels, kinds, values, numbers, reinterpret_cast<void*>(1));
  desktop::FormSheet* sheet = root.formSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  sheet->findChild<QLineEdit*>()->setText("ann");
  sheet->findChild<QCheckBox*>()->setChecked(true);
  EXPECT_EQ(sheet->findChild<QComboBox*>()->currentIndex(), 1);
  auto* buttons = sheet->findChild<QDialogButtonBox*>();
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
  settle();
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_TRUE(fakeCore().answers[0].ok);
  EXPECT_EQ(fakeCore().answers[0].texts[0], "ann");
  EXPECT_EQ(fakeCore().answers[0].numbers, (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(core->forms().shown());

  // Closed by any other means: a cancel, once.
  fakeCore().duringUpdate = [&] {
    fakeCore().host.show_form(fakeCore().host.context, "Again", 0, nullptr, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(2));
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  ASSERT_NE(root.formSheet(), nullptr);
  root.formSheet()->reject();
  settle();
  ASSERT_EQ(fakeCore().answers.size(), 2u);
  EXPECT_FALSE(fakeCore().answers[1].ok);
}

TEST_F(DesktopTest, WhileASheetIsOpenOnlyItsControlReadsAsFocused) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  showMenu("Menu", {"one", "two"}, 1);
  settle();
  desktop::AudioList* list = window.root()->gameView()->list();
  list->setFocus();
  settle();
  auto row = [&] { return QAccessible::queryAccessibleInterface(list)->child(1); };
  ASSERT_NE(row(), nullptr);
  EXPECT_TRUE(row()->state().focused);

  fakeCore().duringUpdate = [] {
    fakeCore().host.show_form(fakeCore().host.context, "Form", 0, nullptr, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(1));
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
  desktop::FormSheet* sheet = window.root()->formSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  settle();
  EXPECT_NE(QApplication::focusWidget(), list);
  EXPECT_FALSE(row()->state().focused) << "the menu's row beside the sheet's focus";
  EXPECT_TRUE(row()->state().selected);
  EXPECT_EQ(list->selection(), 1);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(sheet->findChild<QDialogButtonBox*>());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->state().focused) << "the button box beside its button";

  sheet->reject();
  settle();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_TRUE(row()->state().focused);
  EXPECT_EQ(core->picture().selected, 1) << "nothing moved";
}

// A screen reader reads one focused thing: behind a side view the menu has
// no rows to read, and a list whose row is selected reads it focused only
// while it has the focus itself (not beside the leaderboard's choices).
TEST_F(DesktopTest, OnlyTheControlWithTheFocusReadsAsFocusedAndAHiddenMenuHasNoRows) {
  core->setNativeMenus(true);
  fakeCore().online = 1;
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  showMenu("Menu", {"one", "two"}, 1);
  settle();
  desktop::AudioList* list = window.root()->gameView()->list();
  list->setFocus();
  settle();
  QAccessibleInterface* game = QAccessible::queryAccessibleInterface(window.root()->gameView());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->childCount(), 2);
  auto row = [&] { return QAccessible::queryAccessibleInterface(list)->child(1); };
  EXPECT_TRUE(row()->state().focused);

  core->selectView(PlatformView::Leaderboard);
  settle();
  EXPECT_EQ(game->childCount(), 0) << "the hidden menu";
  EXPECT_FALSE(row()->state().focused);
  EXPECT_TRUE(row()->state().selected);
  EXPECT_EQ(list->selection(), 1);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  int lists = 0;
  for (desktop::AudioList* other : window.findChildren<desktop::AudioList*>()) {
    if (other == focus || !other->isVisible()) continue;
    ++lists;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(other);
    for (int i = 0; i < a->childCount(); ++i)
      EXPECT_FALSE(a->child(i)->state().focused) << i << " beside " << focus->metaObject()->className();
  }
  EXPECT_GT(lists, 0) << "the leaderboard's board";
  // The menu behind follows the core; the side view keeps the focus.
  showMenu("Menu", {"one", "two", "three"}, 2);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), focus);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(list)->child(2)->state().focused);
  showMenu("Menu", {"one", "two"}, 1);
  settle();

  core->selectView(PlatformView::Game);
  settle();
  EXPECT_EQ(game->childCount(), 2);
  EXPECT_EQ(QApplication::focusWidget(), list);
  // The menu come back is new rows (read anew); Qt renews a list's row
  // elements only while a reader runs (none here): done as it would.
  QAccessibleTableModelChangeEvent renewed(list, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::queryAccessibleInterface(list)->tableInterface()->modelChange(&renewed);
  EXPECT_TRUE(row()->state().focused);
  EXPECT_EQ(core->picture().selected, 1) << "nothing moved";
}

// A list taking the focus is told to the screen reader as its row: Qt's
// own word of the list's focus, sent right after the list's focus-in,
// reaches the reader as the current row's, once; the list's later focus
// events and the other controls' go on as they are.
TEST_F(DesktopTest, AListTakingTheFocusIsToldAsItsRow) {
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  core->setNativeMenus(true);
  showMenu("Paused", {"Resume", "Settings", "Quit"}, 1);
  settle();
  desktop::AudioList* list = window.root()->gameView()->list();
  ASSERT_EQ(QApplication::focusWidget(), list);
  using Gains = std::vector<std::pair<QObject*, int>>;
  ToldFocus told;
  list->clearFocus();
  list->setFocus();
  QAccessibleEvent other(window.root()->gameView(), QAccessible::Focus);
  QAccessibleEvent listFocus(list, QAccessible::Focus);
  told.deliver(&other);
  told.deliver(&listFocus);
  told.deliver(&listFocus);
  EXPECT_EQ(told.gains, (Gains{{window.root()->gameView(), -1}, {list, 1}, {list, -1}}));
}

// A screen without a title between two menus (a connecting status the
// program says) takes no focus: the focus stays on the menu the player
// left, and the next screen takes it, a menu's row or a titled screen.
TEST_F(DesktopTest, AScreenWithoutATitleLeavesTheFocusForTheNextScreen) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  showMenu("Main menu", {"Play alone", "Play online", "Settings"}, 1);
  settle();
  desktop::GameView* view = window.root()->gameView();
  desktop::AudioList* list = view->list();
  ASSERT_EQ(QApplication::focusWidget(), list);
  auto row = [&](int i) { return QAccessible::queryAccessibleInterface(list)->child(i); };

  fakeCore().host.show_line(fakeCore().host.context, "Connecting");
  showMenu("", {}, -1);
  settle();
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  EXPECT_NE(QApplication::focusWidget(), view) << "no stop for the focus";
  fakeCore().clearCalls();
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_TRUE(fakeCore().callsOf("orv_display_focus").empty()) << "the hidden list moves nothing";

  showMenu("Account", {"Sign in", "Create an account"}, 0);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list);
  ASSERT_NE(row(0), nullptr);
  EXPECT_TRUE(row(0)->state().focused);

  showMenu("", {}, -1);
  settle();
  fakeCore().subtitles = {"Aim with the arrows"};
  showMenu("Archery", {}, -1);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), view) << "a titled screen takes it, once it speaks";
}

// A page that came while a side view was shown (the connection screen after
// a loss under the Messages page) takes the focus when the game comes back.
TEST_F(DesktopTest, APageThatCameUnderASideViewTakesTheFocusOnTheWayBack) {
  core->setNativeMenus(true);
  fakeCore().online = 1;
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  showMenu("Casino", {"Open tables", "Leave"}, 0);
  settle();
  core->selectView(PlatformView::Messages);
  settle();
  desktop::GameView* view = window.root()->gameView();
  ASSERT_FALSE(view->isVisible());
  showMenu("Play online", {}, -1);
  settle();
  core->selectView(PlatformView::Game);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(window.windowTitle(), "Orvane - Play online");

  // A side view left at once, back to the page: the reader, still on the
  // element it read, meets a new one named by the page, and reads it.
  auto const element = [&] { return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(view)); };
  QAccessible::Id const read = element();
  core->selectView(PlatformView::Leaderboard);
  core->selectView(PlatformView::Game);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_NE(element(), read);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), "Play online");
}

// A page without a menu that the player only passes through (a game left,
// playing its goodbye, on the way to the menu below) never takes the focus
// from the menu's list, nor the window's title, even as it speaks: the
// reader reads nothing of it, and the next menu's row is read where the
// player lands.
TEST_F(DesktopTest, APagePassedThroughFromAMenuTakesNoFocus) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  showMenu("Paused", {"Resume", "Settings", "Quit the game"}, 2);
  settle();
  desktop::GameView* view = window.root()->gameView();
  AudioList* list = view->list();
  ASSERT_EQ(QApplication::focusWidget(), list);
  fakeCore().leaving = true;
  showMenu("Blackjack", {}, -1);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list) << "nothing of the game";
  fakeCore().subtitles = {"Game stopped."};
  showMenu("Blackjack", {}, -1);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list) << "nor as it says its goodbye";
  EXPECT_EQ(window.windowTitle(), "Orvane - Paused") << "the title is not the game's on its way out";
  fakeCore().leaving = false;
  fakeCore().subtitles.clear();
  fakeCore().selected = 2;
  showMenu("Blackjack table", {"Resume the saved game", "Options", "Back"}, 2);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list) << "the table's row";
  EXPECT_EQ(list->currentRow(), 2);

  // A game the player is on takes the focus with its first word.
  showMenu("Blackjack", {}, -1);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), list);
  fakeCore().subtitles = {"Welcome to the blackjack table."};
  showMenu("Blackjack", {}, -1);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), view);
}

// A menu come after a page the focus stopped at, with other words first (the
// account's menu as the connection comes back, the session's end said with
// it or in the next frame): its list takes the focus once the program has
// named the menu, so that the reader's reading of the list comes after the
// name. A menu named with the page takes it at once, one come in silence
// after a few silent frames; a key of the player's ends the wait, and so
// does a while without the name.
TEST_F(DesktopTest, AMenuComeAfterAStopWithOtherWordsTakesTheFocusOnceNamed) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  desktop::GameView* view = window.root()->gameView();
  AudioList* list = view->list();
  auto const say = [](std::string const& line) {
    fakeCore().host.speak(fakeCore().host.context, line.c_str(), nullptr);
  };
  enum class Then { Nothing, Named, WordsThenNamed, Silence, Acts, Waits };
  struct Case {
    char const* name;
    std::vector<std::string> withThePage;  // said in the frame that shows the menu
    bool focusedAtOnce;
    Then then;
    std::vector<std::string> onTheStop = {};  // said in a frame before it
  };
  std::string const expired = "Your session has expired. Please sign in again.";
  for (Case const& c : {Case{"named after the session's end", {expired}, false, Then::Named},
                        Case{"the session's end in the next frame", {}, false, Then::WordsThenNamed},
                        Case{"named with the page", {expired, "Account"}, true, Then::Nothing},
                        Case{"no word with the page", {}, false, Then::Silence},
                        Case{"words on the stop, none with the page", {}, false, Then::Silence,
                             {"The connection to the game server was lost."}},
                        Case{"the player acts first", {expired}, false, Then::Acts},
                        Case{"never named", {expired}, false, Then::Waits}}) {
    SCOPED_TRACE(c.name);
    showMenu("Casino", {"Open tables", "Leave"}, 0);
    settle();
    fakeCore().subtitles.push_back("The connection was lost. Reconnecting.");
    showMenu("Play online", {}, -1);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), view);
    fakeCore().duringUpdate = [&] {
      for (std::string const& line : c.onTheStop) say(line);
    };
    tick();
    fakeCore().duringUpdate = [&] {
      for (std::string const& line : c.withThePage) say(line);
    };
    showMenu("Account", {"Sign in", "Create an account"}, 0);
    fakeCore().duringUpdate = nullptr;
    settle();
    EXPECT_EQ(QApplication::focusWidget() == list, c.focusedAtOnce);
    switch (c.then) {
      case Then::Nothing: break;
      case Then::Silence: {
        // The core names no menu gone back to: the program does, once, and
        // the list takes the focus after it.
        fakeCore().said.clear();
        for (int i = 0; i < 5; ++i) tick();
        settle();
        EXPECT_EQ(QApplication::focusWidget(), list) << "no word came: nothing to wait for";
        EXPECT_EQ(std::count(fakeCore().said.begin(), fakeCore().said.end(), "Account"), 1) << "named once";
        for (int i = 0; i < 10; ++i) tick();
        EXPECT_EQ(std::count(fakeCore().said.begin(), fakeCore().said.end(), "Account"), 1) << "and no more";
        break;
      }
      case Then::WordsThenNamed:
        fakeCore().duringUpdate = [&] { say(expired); };
        tick();
        fakeCore().duringUpdate = nullptr;
        for (int i = 0; i < 10; ++i) tick();
        settle();
        EXPECT_NE(QApplication::focusWidget(), list) << "the session's end said: the name comes after it";
        [[fallthrough]];
      case Then::Named:
        fakeCore().duringUpdate = [&] { say("Account"); };
        tick();
        fakeCore().duringUpdate = nullptr;
        settle();
        EXPECT_EQ(QApplication::focusWidget(), list);
        break;
      case Then::Acts:
        core->pressAction(ORV_ACTION_DOWN);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), list);
        break;
      case Then::Waits:
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 30000));
        break;
    }
  }
}

// The window over a main menu, with a screen reader: its list has the focus
// on the first row.
class MainMenuWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    core->setNativeMenus(true);
    window = std::make_unique<desktop::MainWindow>(*core, [](auto const&...) { return true; });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    showMenu("Main menu", {"Play alone", "Play online", "Settings"}, 0);
    settle();
    list = window->root()->gameView()->list();
    ASSERT_EQ(QApplication::focusWidget(), list);
  }
  void TearDown() override {
    window.reset();
    DesktopTest::TearDown();
  }
  std::unique_ptr<desktop::MainWindow> window;
  AudioList* list = nullptr;
};

// A menu's rows are renamed in place while the page stays; another page
// (a submenu, a menu come back, the row at the player's place reading
// otherwise) is new rows: a screen reader told of a row it knows reads
// nothing of its new text, and a focus it has not read yet would read a
// row the player has left.
TEST_F(MainMenuWindowTest, AnotherPageIsToldFromThePlayersRowWhateverItsPlace) {

  struct Case {
    char const* what;
    std::string title;
    std::vector<std::string> lines;
    int selected;
    bool anew;  // new rows
  };
  Case const cases[] = {
      {"a submenu", "Play alone", {"New game", "Saved games", "Back"}, 0, true},
      {"a deeper one", "Choose a kind of game", {"Skill games", "Card games", "Back"}, 0, true},
      {"back up", "Play alone", {"New game", "Saved games", "Back"}, 0, true},
      {"a seat taken in the title", "Play alone, 2 seats", {"New game", "Saved games", "Back"}, 0, false},
      {"back up from a lower row", "Play alone", {"New game", "Saved games", "Back"}, 1, true},
      {"a line added below", "Play alone", {"New game", "Saved games", "Options", "Back"}, 0, false},
      {"the player's row otherwise", "Play alone", {"Go on", "Saved games", "Options", "Back"}, 0, true},
      {"the core moves the row", "Play alone", {"Go on", "Saved games", "Options", "Back"}, 2, false},
  };
  for (Case const& c : cases) {
    list->item(0)->setData(Qt::UserRole, QStringLiteral("the row before"));
    fakeCore().selected = c.selected;
    showMenu(c.title, c.lines, c.selected);
    settle();
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).isValid(), !c.anew) << c.what;
    EXPECT_EQ(QApplication::focusWidget(), list) << c.what;
    EXPECT_EQ(list->currentRow(), c.selected) << c.what;
  }
}

// Back from a side view, quickly or not, the menu is new rows on the row
// the player was on: a reader still holding that row (it had no time to
// follow the focus away) reads it as it takes the focus again. The core
// hears of no move.
TEST_F(MainMenuWindowTest, AMenuComeBackToFromASideViewIsToldFromItsRowAnew) {
  for (PlatformView side : {PlatformView::Leaderboard, PlatformView::History}) {
    list->setCurrentRow(1);
    settle();
    fakeCore().clearCalls();
    list->item(1)->setData(Qt::UserRole, QStringLiteral("the row read"));
    core->selectView(side);
    core->selectView(PlatformView::Game);
    settle();
    EXPECT_FALSE(list->item(1)->data(Qt::UserRole).isValid()) << "a new row";
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_TRUE(fakeCore().callsOf("orv_display_focus").empty());
  }
}

// The program's own moves in a focused list (Home, End) move the reader's
// focus, and the reader reads the row: the program says it only where the
// reader does not follow (the list away from the focus), and says the ends.
TEST_F(MainMenuWindowTest, TheProgramsMovesInAFocusedListAreReadByTheReader) {
  fakeCore().phrases["platform.last"] = "Bottom";
  fakeCore().said.clear();
  EXPECT_TRUE(core->moveInList(false, true, false));
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_TRUE(fakeCore().said.empty()) << "the reader reads it";
  EXPECT_TRUE(core->moveInList(false, true, false));
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Bottom, Settings"}) << "no move: the end is said";
  auto* other = new QPushButton(QStringLiteral("elsewhere"), window->root()->gameView());
  other->show();
  other->setFocus();
  settle();
  fakeCore().said.clear();
  EXPECT_TRUE(core->moveInList(true, true, false));
  EXPECT_EQ(list->selection(), 0);
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Play alone"}) << "away from the focus the program says it";
}

// Page Up and Down in a focused menu move it a page, as any list: the row
// the player lands on is the focused one, which the reader reads (the
// program says nothing of it), and the core hears of it.
TEST_F(DesktopTest, PageKeysInAFocusedMenuMoveTheReadersFocus) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  desktop::DesktopKeyboard keyboard(*core);
  window.show();
  keyboard.install(window.windowHandle());
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("Saved game " + std::to_string(i));
  showMenu("Saved games", lines, 0);
  settle();
  AudioList* list = window.root()->gameView()->list();
  ASSERT_EQ(QApplication::focusWidget(), list);
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
  for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
    int const before = list->currentRow();
    fakeCore().clearCalls();
    fakeCore().said.clear();
    QTest::keyClick(window.windowHandle(), key);
    settle();
    int const row = list->currentRow();
    EXPECT_NE(row, before) << key;
    EXPECT_TRUE(rows->child(row)->state().focused) << key;
    EXPECT_FALSE(rows->child(before)->state().focused) << key;
    EXPECT_TRUE(fakeCore().said.empty()) << key;
    EXPECT_EQ(fakeCore().callsOf("orv_display_focus"),
              std::vector<std::string>{"orv_display_focus " + std::to_string(row)})
        << key;
    fakeCore().selected = row;
    fakeCore().changeDisplay();
    tick();
    settle();
  }
  EXPECT_EQ(list->currentRow(), 0);
  fakeCore().phrases["platform.first"] = "Top";
  QTest::keyClick(window.windowHandle(), Qt::Key_PageUp);
  settle();
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Top, Saved game 1"}) << "at the end, the end is said";
}

// A lost connection under a sheet that does not hang on the server (the
// settings, the radio): the sheet stays, and the core takes the loss in the
// tick it comes, in a frame of no time, and says it at once; the page it
// falls back to waits under the sheet, and the player comes back on its
// row.
TEST_F(DesktopTest, ALossUnderASheetThatStaysIsSaidAtOnceAndItsPageWaitsUnderIt) {
  core->setNativeMenus(true);
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  AudioList* list = window.root()->gameView()->list();
  struct Sheet {
    char const* what;
    void (*open)(void*);
    std::function<bool()> isOpen;
    std::function<void()> cancel;
  };
  Sheet const sheets[] = {
      {"settings", fakeCore().host.open_settings, [&] { return core->sheets().settings() != nullptr; },
       [&] { core->sheets().closeSettings(false); }},
      {"radio", fakeCore().host.open_stream_window, [&] { return core->sheets().streamWindow() != nullptr; },
       [&] { core->sheets().closeStreamWindow(false); }},
  };
  for (Sheet const& sheet : sheets) {
    showMenu("Casino", {"Tables", "Messages", "Sign out"}, 2);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), list) << sheet.what;
    fakeCore().duringUpdate = [open = sheet.open] { open(fakeCore().host.context); };
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
    ASSERT_TRUE(sheet.isOpen()) << sheet.what;
    std::size_t const updates = fakeCore().updates.size();

    fakeCore().duringUpdate = [] {
      FakeCore& f = fakeCore();
      f.title = "Connection lost";
      f.lines = {"Try again", "Main menu"};
      f.selected = 0;
      f.changeDisplay();
      f.host.speak(f.host.context, "The server closed the connection.", nullptr);
    };
    spoken.clear();
    std::thread socket(core->connectionEndedNotice());
    socket.join();
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
    EXPECT_TRUE(sheet.isOpen()) << sheet.what << " stays";
    ASSERT_EQ(fakeCore().updates.size(), updates + 1) << sheet.what << ": the loss is taken in its tick";
    EXPECT_EQ(fakeCore().updates.back(), 0.0) << sheet.what << ": no time passes under the sheet";
    EXPECT_EQ(spoken, std::vector<std::string>{"The server closed the connection."}) << sheet.what;
    tick();
    EXPECT_EQ(fakeCore().updates.size(), updates + 1) << sheet.what << ": then the core waits again";

    sheet.cancel();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), list) << sheet.what;
    ASSERT_EQ(list->currentRow(), 0) << sheet.what;
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Try again")) << sheet.what;
  }
}

TEST(SubtitleLines, ALineCutToItsRoomEndsWithAnEllipsis) {
  QFont font;
  font.setPixelSize(16);
  QString const longLine = QStringLiteral("Ann raises to forty chips, Bob calls, Carl folds and the dealer turns the river card");
  QString const cut = desktop::fitLines(longLine, font, 200, 2);
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  EXPECT_EQ(cut.count(QChar('\n')), 1) << "two lines";
  for (QString const& line : cut.split(QChar('\n'))) EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), 200);
  EXPECT_TRUE(longLine.startsWith(cut.split(QChar('\n')).front()));
  EXPECT_EQ(desktop::fitLines(QStringLiteral("Ann folds"), font, 200, 2), QStringLiteral("Ann folds")) << "it fits";
  EXPECT_EQ(desktop::fitLines(longLine, font, 2000, 2), longLine);
}

TEST_F(DesktopTest, CtrlCommaIsTheSettingsCommand) {
  desktop::MainWindow window(*core, [](auto const&...) { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QAction* command = window.settingsAction();
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text().toStdString(), core->sheets().settingsTitle() + "\u2026");
  EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
  QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
  settle();
  EXPECT_NE(core->sheets().settings(), nullptr);
  ASSERT_NE(window.root()->settingsSheet(), nullptr);
  window.root()->settingsSheet()->reject();
  settle();
  EXPECT_EQ(core->sheets().settings(), nullptr);
}

TEST_F(DesktopTest, QuittingAsksOnlyWhenThePlayerWantsIt) {
  std::vector<std::string> asked;
  bool yes = false;
  desktop::MainWindow window(*core, [&](QString const& message, QString const& no, QString const&, QString const&) {
    asked.push_back(message.toStdString() + " / " + no.toStdString());
    return yes;
  });
  fakeCore().phrases["platform.close_confirm"] = "Quit?";
  fakeCore().phrases["platform.no"] = "No";
  EXPECT_FALSE(window.confirmQuit());
  EXPECT_EQ(asked, std::vector<std::string>{"Quit? / No"});
  EXPECT_EQ(fakeCore().callsOf("orv_input 12").size(), 2u) << "speech silenced first";
  yes = true;
  EXPECT_TRUE(window.confirmQuit());
  fakeCore().confirmQuit = 0;
  EXPECT_TRUE(window.confirmQuit());
  EXPECT_EQ(asked.size(), 2u);
  fakeCore().confirmQuit = 1;
  fakeCore().duringUpdate = [] { fakeCore().host.quit(fakeCore().host.context); };
  tick();
  EXPECT_TRUE(window.confirmQuit()) << "the core asked to quit";
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DesktopTest, ClosingTheWindowSaysGoodbyeAsQuittingDoes) {
  bool yes = false;
  desktop::MainWindow window(*core, [&yes](QString const&, QString const&, QString const&, QString const&) {
    return yes;
  });
  fakeCore().phrases["platform.goodbye"] = "Goodbye.";
  fakeCore().said.clear();
  window.show();
  EXPECT_FALSE(window.close()) << "the player said No";
  settle();
  EXPECT_TRUE(fakeCore().said.empty());
  EXPECT_FALSE(core->quitRequested());
  yes = true;
  EXPECT_FALSE(window.close()) << "held for the goodbye";
  settle();
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Goodbye."});
  EXPECT_EQ(quits, 0);
  for (int i = 0; i < 4; ++i) tick(0.5);
  settle();
  EXPECT_EQ(quits, 1) << "closed a bounded moment later";
  EXPECT_TRUE(window.close()) << "the quit itself goes through";
  EXPECT_EQ(fakeCore().said, std::vector<std::string>{"Goodbye."});
}

}  // namespace
}  // namespace orv::test
