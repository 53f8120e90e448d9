// The settings and stream sheets over the fake core, as the window shows
// them: opened by the core's callbacks, answered once, and what their
// answers send to the core.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <set>
#include <thread>

#include "desktop_fixture.h"
#include "desktop_keyboard.h"
#include "game_view.h"
#include "audio_list.h"
#include "key_translation.h"
#include "manual_sheet.h"
#include "quiet_fields.h"
#include "root_view.h"
#include "secret_keys.h"
#include "reader_commands.h"
#include "volume_slider.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

void clickRole(QDialog* dialog, QDialogButtonBox::ButtonRole role) {
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == role) b->click();
}

// The question on screen, when there is one.
QMessageBox* question() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

void answer(QMessageBox* box, bool yes) {
  for (QAbstractButton* b : box->buttons())
    if ((box->buttonRole(b) == QMessageBox::YesRole) == yes) {
      b->click();
      return;
    }
}

// Counts the Return and Enter presses that reach a widget.
class EnterSpy : public QObject {
 public:
  explicit EnterSpy(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      int const key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) ++seen;
    }
    return false;
  }
  int seen = 0;
};

// A key as the window system gives it: to the sheet's window, which hands
// it to the focused control.
void pressOn(QWidget* control, Qt::Key key) {
  control->setFocus();
  QTest::keyClick(control->window()->windowHandle(), key);
}

class SheetsTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    root = std::make_unique<desktop::RootView>(*core);
    root->show();
  }
  void TearDown() override {
    root.reset();
    DesktopTest::TearDown();
  }
  // The core asks through a callback during a frame.
  void coreCalls(void (*callback)(void*)) {
    fakeCore().duringUpdate = [callback] { callback(fakeCore().host.context); };
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
  }
  desktop::SettingsSheet* openSettings() {
    coreCalls(fakeCore().host.open_settings);
    return root->settingsSheet();
  }
  desktop::StreamSheet* openStreams() {
    coreCalls(fakeCore().host.open_stream_window);
    return root->streamSheet();
  }
  // The sign-in form, a name filled in: its two fields, the password
  // focused.
  QList<QLineEdit*> askSignIn() {
    char const* labels[] = {"Name", "Password"};
    int const kinds[] = {0, 1};
    char const* values[] = {"Ann", ""};
    int numbers[] = {0, 0};
    coreAsksForm("Sign in", 2, labels, kinds, values, numbers, reinterpret_cast<void*>(9));
    if (!root->formSheet()) return {};
    return root->formSheet()->findChildren<QLineEdit*>();
  }
  std::unique_ptr<desktop::RootView> root;
};

TEST_F(SheetsTest, TheSettingsSheetSendsItsValuesOnOkAndNothingOnCancel) {
  fakeCore().volumes = {{1, 100}, {5, 100}};
  fakeCore().privacyKnown = 1;
  desktop::SettingsSheet* sheet = openSettings();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  std::size_t const updates = fakeCore().updates.size();
  tick(1);
  EXPECT_EQ(fakeCore().updates.size(), updates) << "the core waits while the sheet is open";
  EXPECT_FALSE(sheet->binaural()) << "no switch without the renderer";

  sheet->language()->setCurrentIndex(1);
  sheet->volume(6)->setValue(180);  // voice chat
  sheet->privacy(1)->setCurrentIndex(3);
  fakeCore().clearCalls();
  clickRole(sheet, QDialogButtonBox::AcceptRole);
  settle();
  Strings const& calls = fakeCore().calls;
  for (char const* wanted : {"orv_set_language fr", "orv_set_volume 5 180", "orv_set_privacy 1 3", "orv_refresh"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), wanted), calls.end()) << wanted;
  EXPECT_FALSE(core->sheets().settings());
  EXPECT_EQ(root->settingsSheet(), nullptr);
  tick(0.01);
  EXPECT_NEAR(fakeCore().updates.back(), 0.01, 1e-9) << "the time the sheet was open is dropped";

  // Escape, or any other way of closing it: a cancel, and nothing is written.
  sheet = openSettings();
  ASSERT_NE(sheet, nullptr);
  sheet->volume(0)->setValue(10);
  fakeCore().clearCalls();
  sheet->reject();
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_set_").empty());
  EXPECT_EQ(fakeCore().callsOf("orv_refresh").size(), 1u) << "the top screen enters again";
  EXPECT_FALSE(core->sheets().settings());
}

// Each sheet, as it opens, is in the debug log as the core's speech is:
// the log tells what the player was shown, whoever showed it.
TEST_F(SheetsTest, EachSheetIsInTheDebugLogAsItOpens) {
  auto const logged = [](std::string const& title) {
    auto const& lines = fakeCore().logged;
    return std::find(lines.begin(), lines.end(), "speech: say (the host's) " + title) != lines.end();
  };
  ASSERT_NE(openSettings(), nullptr);
  EXPECT_TRUE(logged(core->phrase("platform.settings")));
  root->settingsSheet()->reject();
  settle();
  ASSERT_NE(openStreams(), nullptr);
  EXPECT_TRUE(logged(core->phrase("platform.stream_window")));
  root->streamSheet()->reject();
  settle();
  EXPECT_FALSE(askSignIn().isEmpty());
  EXPECT_TRUE(logged("Sign in"));
}

TEST_F(SheetsTest, RestoringAsksWithNoAsTheDefaultAndChangesOnlyTheDraft) {
  fakeCore().volumes = {{3, 90}};
  desktop::SettingsSheet* sheet = openSettings();
  ASSERT_NE(sheet, nullptr);
  sheet->restoreButton()->click();
  settle();
  QMessageBox* box = question();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->defaultButton()->text().toStdString(), "platform.no");
  EXPECT_EQ(box->escapeButton(), box->defaultButton());
  answer(box, true);
  settle();
  EXPECT_EQ(sheet->volume(4)->value(), 35) << "the music's default, shown";
  EXPECT_TRUE(fakeCore().callsOf("orv_restore_defaults").empty());

  fakeCore().clearCalls();
  clickRole(sheet, QDialogButtonBox::RejectRole);
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_restore_defaults").empty()) << "a cancel after a restore leaves the core alone";
  EXPECT_TRUE(fakeCore().callsOf("orv_set_volume").empty());
}

TEST_F(SheetsTest, ExportAndImportAreSaidAndAnImportFollowsInTheSheet) {
  std::string prepared;
  bool exported = true;
  desktop::GameCore::Services services;
  root.reset();  // the window goes before the core it shows
  core.reset();
  resetFakeCore();
  services.preparedPath = [](std::string const& name) { return "/private/" + name; };
  services.exportFile = [&](std::string const& path, char const* failure) {
    prepared = path;
    return desktop::SaveOutcome{exported, exported ? nullptr : failure, exported ? "Ann's settings.json" : ""};
  };
  services.chooseSettingsFile = [] { return std::string("/home/ann/old.json"); };
  core = std::make_unique<desktop::GameCore>(services, [this] { return now; });
  ASSERT_TRUE(core->start({}));
  root = std::make_unique<desktop::RootView>(*core);
  fakeCore().phrases["platform.settings_file"] = "../Orvane settings.json";
  fakeCore().phrases["platform.settings_exported"] = "Exported to {file}.";
  fakeCore().phrases["platform.settings_imported"] = "Imported from {file}.";

  desktop::SettingsSheet* sheet = openSettings();
  ASSERT_NE(sheet, nullptr);
  sheet->exportButton()->click();
  settle();
  EXPECT_EQ(prepared, "/private/../Orvane settings.json") << "the name is cut where the file is prepared";
  exported = false;
  sheet->exportButton()->click();
  fakeCore().exportResult = 0;
  sheet->exportButton()->click();
  settle();
  EXPECT_EQ(fakeCore().said, (Strings{"Exported to Ann's settings.json.", "platform.settings_export_failed",
                                      "platform.settings_export_failed"}));

  fakeCore().said.clear();
  fakeCore().duringImport = [] { fakeCore().volumes[1] = 40; };
  sheet->importButton()->click();
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_settings_import"), Strings{"orv_settings_import /home/ann/old.json"});
  EXPECT_EQ(sheet->volume(0)->value(), 40) << "the sheet shows what was imported";
  fakeCore().importResult = 0;
  sheet->importButton()->click();
  settle();
  EXPECT_EQ(fakeCore().said, (Strings{"Imported from old.json.", "platform.settings_import_failed"}));
}

TEST(VolumeSlider, ReadsAsPercentAndShiftStepsByFiveWithinItsRange) {
  desktop::VolumeSlider effects(100), dealer(200);
  effects.setValue(80);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&effects);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Slider);
  EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "80 %");
  EXPECT_TRUE(a->text(QAccessible::Description).isEmpty()) << "the value is read once, not again as a description";
  ASSERT_NE(a->valueInterface(), nullptr);
  EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 80);

  struct Case {
    desktop::VolumeSlider* slider;
    int from;
    Qt::Key key;
    int to;
  };
  Case const cases[] = {{&effects, 100, Qt::Key_Up, 100}, {&effects, 0, Qt::Key_Down, 0},
                        {&effects, 37, Qt::Key_Up, 42},   {&dealer, 195, Qt::Key_Up, 200},
                        {&dealer, 200, Qt::Key_Up, 200}};
  for (Case const& c : cases) {
    c.slider->setValue(c.from);
    QTest::keyClick(c.slider, c.key, Qt::ShiftModifier);
    EXPECT_EQ(c.slider->value(), c.to) << c.from;
  }
}

TEST_F(SheetsTest, TheStreamSheetPlaysATypedAddressOrTheSelectedStation) {
  fakeCore().stations = {{"http://one.test/", "One"}, {"http://two.test/", ""}};
  desktop::StreamSheet* sheet = openStreams();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->list()->count(), 2);
  EXPECT_EQ(sheet->list()->item(1)->text().toStdString(), "http://two.test/") << "no name yet: its address";
  EXPECT_EQ(sheet->forWhom(), nullptr) << "a player who may not share plays for himself";
  EXPECT_EQ(sheet->list()->currentRow(), 0);
  EXPECT_EQ(QApplication::focusWidget(), sheet->list());

  sheet->list()->setCurrentRow(1);
  sheet->address()->setText("   ");
  clickRole(sheet, QDialogButtonBox::AcceptRole);
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_play"), Strings{"orv_stream_play http://two.test/ 0"});

  fakeCore().canShare = 1;
  fakeCore().playResult = 0;
  sheet = openStreams();
  ASSERT_NE(sheet->forWhom(), nullptr);
  sheet->forWhom()->setCurrentIndex(1);
  sheet->address()->setText(" HTTP://blocked.test/ ");
  QTest::keyClick(sheet->address(), Qt::Key_Return);
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_play").back(), "orv_stream_play HTTP://blocked.test/ 1");
  EXPECT_EQ(fakeCore().said.back(), "platform.account_stream_refused");

  // A refused address stays in the sheet, with the reason under it,
  // selected (typing replaces it) and read back after the reason.
  struct Refused {
    char const* typed;
    char const* reason;
  } const refused[] = {{"ftp://bad", "platform.stream_bad_address"}, {"radio.test", "platform.stream_bad_address"}};
  for (Refused const& r : refused) {
    ASSERT_EQ(root->streamSheet(), sheet) << r.typed;
    EXPECT_TRUE(sheet->isVisible());
    sheet->address()->setText(r.typed);
    QTest::keyClick(sheet->address(), Qt::Key_Return);
    settle();
    ASSERT_GE(fakeCore().said.size(), 2u);
    EXPECT_EQ(Strings(fakeCore().said.end() - 2, fakeCore().said.end()), (Strings{r.reason, r.typed}));
    EXPECT_EQ(sheet->address()->text().toStdString(), r.typed);
    EXPECT_EQ(sheet->address()->selectedText().toStdString(), r.typed);
    EXPECT_EQ(sheet->refusal()->text().toStdString(), r.reason);
    EXPECT_FALSE(sheet->refusal()->isHidden());
  }
  ASSERT_TRUE(core->sheets().streamWindow());
  sheet->reject();
  settle();

  // Escape, or closing it any other way: nothing plays.
  std::size_t const plays = fakeCore().callsOf("orv_stream_play").size();
  sheet = openStreams();
  sheet->address()->setText("http://x.test/");
  sheet->reject();
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_play").size(), plays);
  EXPECT_FALSE(core->sheets().streamWindow());
}

// The core cannot see the sheet: it is told the sheet is open over the game
// until it closes, played or not, and a refused address leaves it open.
TEST_F(SheetsTest, TheStreamSheetCoversTheGameUntilItCloses) {
  Strings const opened{"orv_host_prompt_opened"};
  Strings const closed{"orv_host_prompt_opened", "orv_host_prompt_closed"};
  for (bool const play : {true, false}) {
    fakeCore().calls.clear();
    fakeCore().playResult = 0;
    desktop::StreamSheet* sheet = openStreams();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(fakeCore().callsOf("orv_host_prompt"), opened);
    sheet->address()->setText("http://refused.test/");
    QTest::keyClick(sheet->address(), Qt::Key_Return);
    settle();
    EXPECT_EQ(fakeCore().callsOf("orv_host_prompt"), opened) << "still open with the reason";

    fakeCore().playResult = 1;
    if (play) {
      sheet->address()->setText("http://played.test/");
      QTest::keyClick(sheet->address(), Qt::Key_Return);
    } else {
      sheet->reject();
    }
    settle();
    EXPECT_EQ(fakeCore().callsOf("orv_host_prompt"), closed) << play;
    if (play) {
      // What the core says of the station comes before the game's lines.
      auto const& calls = fakeCore().calls;
      EXPECT_LT(std::find(calls.begin(), calls.end(), "orv_stream_play http://played.test/ 0"),
                std::find(calls.begin(), calls.end(), "orv_host_prompt_closed"));
    }
  }
}

TEST_F(SheetsTest, ForgettingAStationAsksFirstAndKeepsTheSelectionInTheList) {
  fakeCore().stations = {{"http://a.test/", "A"}, {"http://b.test/", "B"}};
  fakeCore().phrases["platform.stream_delete_confirm"] = "Forget {name}?";
  fakeCore().phrases["platform.stream_forgotten"] = "{name} forgotten.";
  desktop::StreamSheet* sheet = openStreams();
  // Its line's help offers it.
  EXPECT_EQ(sheet->list()->accessibleDescription().toStdString(), "platform.stream_delete_hint");
  ASSERT_NE(sheet, nullptr);
  sheet->list()->setCurrentRow(1);
  QTest::keyClick(sheet->list(), Qt::Key_Delete);
  settle();
  QMessageBox* box = question();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text().toStdString(), "Forget B?");
  EXPECT_EQ(box->defaultButton()->text().toStdString(), "platform.no");
  answer(box, false);
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_stream_history_remove").empty());

  QTest::keyClick(sheet->list(), Qt::Key_Delete);
  settle();
  answer(question(), true);
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_history_remove"), Strings{"orv_stream_history_remove 1"});
  EXPECT_EQ(fakeCore().said, Strings{"B forgotten."}) << "said when done";
  EXPECT_EQ(sheet->list()->count(), 1);
  EXPECT_EQ(core->sheets().streamWindow()->selection, 0) << "the new last station";

  QTest::keyClick(sheet->list(), Qt::Key_Delete);
  settle();
  answer(question(), true);
  settle();
  EXPECT_EQ(core->sheets().streamWindow()->selection, std::nullopt) << "nothing left to select";
  fakeCore().said.clear();
  clickRole(sheet, QDialogButtonBox::AcceptRole);
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_stream_play").empty()) << "nothing chosen: closed silently";
  EXPECT_TRUE(fakeCore().said.empty());
}

// After a station has played the sheet lists it: its row reads as focused
// only while the list has the focus, never beside the address, and the
// selected station is the row the focus comes back to.
TEST_F(SheetsTest, TheStationReadsAsFocusedOnlyWhileTheListHasTheFocus) {
  fakeCore().stations = {{"http://a.test/", "A"}, {"http://b.test/", "B"}};
  desktop::StreamSheet* sheet = openStreams();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  auto row = [&](int i) { return QAccessible::queryAccessibleInterface(sheet->list())->child(i); };
  ASSERT_EQ(QApplication::focusWidget(), sheet->list());
  sheet->list()->setCurrentRow(1);
  EXPECT_TRUE(row(1)->state().focused);

  sheet->address()->setFocus();
  settle();
  EXPECT_FALSE(row(0)->state().focused);
  EXPECT_FALSE(row(1)->state().focused) << "beside the address";
  EXPECT_TRUE(row(1)->state().selected);
  EXPECT_EQ(core->sheets().streamWindow()->selection, 1);

  sheet->list()->setFocus();
  settle();
  EXPECT_TRUE(row(1)->state().focused);
  EXPECT_EQ(sheet->list()->currentRow(), 1);
  clickRole(sheet, QDialogButtonBox::AcceptRole);
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_play"), Strings{"orv_stream_play http://b.test/ 0"});
}

TEST_F(SheetsTest, EnterAnswersAFormFromEveryFieldAndSpaceTogglesItsBox) {
  // Whatever the desktop's theme makes of Enter on a box (GNOME's presses
  // it), the box never sees it: the sheet's window answers first.
  struct Case {
    int focused;  // 0 the box, 1 the text, 2 the choice
    bool spaceFirst;
    int checked;  // the box's answer
  };
  Case const cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {0, true, 1}};
  char const* labels[] = {"Stay signed in", "Name", "Seat"};
  int kinds[] = {2, 0, 3};
  char const* values[] = {"", "ann", "left\nright"};
  int numbers[] = {0, 0, 1};
  fakeCore().formFields = 3;
  for (Case const& c : cases) {
    coreAsksForm("Sign in", 3, labels, kinds, values, numbers, reinterpret_cast<void*>(9));
    desktop::FormSheet* sheet = root->formSheet();
    ASSERT_NE(sheet, nullptr);
    auto* box = sheet->findChild<QCheckBox*>();
    EnterSpy const spy(box);
    QWidget* const controls[] = {box, sheet->findChild<QLineEdit*>(), sheet->findChild<QComboBox*>()};
    std::size_t const answers = fakeCore().answers.size();
    if (c.spaceFirst) {
      pressOn(box, Qt::Key_Space);
      settle();
      EXPECT_TRUE(box->isChecked()) << "Space toggles the box";
      EXPECT_EQ(fakeCore().answers.size(), answers) << "and leaves the sheet open";
    }
    pressOn(controls[c.focused], Qt::Key_Return);
    settle();
    ASSERT_EQ(fakeCore().answers.size(), answers + 1) << c.focused;
    FormAnswer const& a = fakeCore().answers.back();
    EXPECT_TRUE(a.ok) << c.focused;
    EXPECT_EQ(a.numbers[0], c.checked) << c.focused;
    EXPECT_EQ(a.texts[1], "ann");
    EXPECT_EQ(spy.seen, 0) << "Enter reached the box";
    EXPECT_EQ(root->formSheet(), nullptr);
  }
}

TEST_F(SheetsTest, EnterPressesAFocusedButtonAndElsewhereAnswersTheSheet) {
  auto boxNamed = [](QDialog* sheet, char const* text) {
    for (auto* box : sheet->findChildren<QCheckBox*>())
      if (box->text() == QLatin1String(text)) return box;
    return static_cast<QCheckBox*>(nullptr);
  };
  // Enter on a box applies the settings as they are; Space first changes it.
  for (bool spaceFirst : {false, true}) {
    desktop::SettingsSheet* sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    QCheckBox* box = boxNamed(sheet, "platform.confirm_quit");
    ASSERT_NE(box, nullptr);
    EnterSpy const spy(box);
    if (spaceFirst) pressOn(box, Qt::Key_Space);
    fakeCore().clearCalls();
    pressOn(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(fakeCore().callsOf("orv_set_confirm_quit"),
              Strings{spaceFirst ? "orv_set_confirm_quit 0" : "orv_set_confirm_quit 1"});
    EXPECT_EQ(spy.seen, 0);
    EXPECT_EQ(root->settingsSheet(), nullptr);
  }

  // A button does what it says: Restore defaults asks (Enter on its No
  // answers the question alone), Cancel cancels.
  desktop::SettingsSheet* sheet = openSettings();
  fakeCore().clearCalls();
  pressOn(sheet->restoreButton(), Qt::Key_Return);
  settle();
  QMessageBox* box = question();
  ASSERT_NE(box, nullptr) << "Enter pressed another button";
  EXPECT_EQ(root->settingsSheet(), sheet);
  pressOn(box->defaultButton(), Qt::Key_Return);
  settle();
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(root->settingsSheet(), sheet);
  QPushButton* cancel = nullptr;
  for (auto* button : sheet->findChildren<QPushButton*>())
    if (button->text() == QLatin1String("platform.cancel")) cancel = button;
  ASSERT_NE(cancel, nullptr);
  pressOn(cancel, Qt::Key_Return);
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_set_").empty());
  EXPECT_EQ(root->settingsSheet(), nullptr);

  // In the stations' list: the selected station plays.
  fakeCore().stations = {{"http://a.test/", "A"}, {"http://b.test/", "B"}};
  desktop::StreamSheet* streams = openStreams();
  ASSERT_NE(streams, nullptr);
  streams->list()->setCurrentRow(1);
  pressOn(streams->list(), Qt::Key_Return);
  settle();
  EXPECT_EQ(fakeCore().callsOf("orv_stream_play"), Strings{"orv_stream_play http://b.test/ 0"});
}

TEST_F(SheetsTest, AManualPageNothingOpensIsSaidAndShownToBeCopied) {
  fakeCore().phrases["platform.manual_page"] = "Manual page: {path}.";
  std::string const page = "/usr/share/games/orvane/Manual/fr/orvane.html";
  int result = -1;
  auto pressF1 = [&] {
    fakeCore().duringUpdate = [&] { result = fakeCore().host.open_file(fakeCore().host.context, page.c_str()); };
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
  };
  pressF1();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(opened, Strings{page});
  EXPECT_EQ(root->manualSheet(), nullptr) << "the system opened it";

  // No opener (xdg-utils is only recommended): said after what the core
  // says, and shown in a field that is focused and selected for Ctrl+C.
  opens = false;
  fakeCore().clearCalls();
  pressF1();
  EXPECT_EQ(result, 1) << "the core says nothing of a failure";
  EXPECT_EQ(fakeCore().callsOf("orv_say_with"), Strings{"orv_say_with Manual page: " + page + ". 1"});
  desktop::ManualSheet* sheet = root->manualSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  QLineEdit* field = sheet->field();
  EXPECT_EQ(field->text().toStdString(), page);
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_EQ(field->accessibleName(), "platform.manual_path");
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->selectedText().toStdString(), page);
  std::size_t const updates = fakeCore().updates.size();
  tick(1);
  EXPECT_EQ(fakeCore().updates.size(), updates + 1) << "the game goes on under it";

  // Enter closes it, and the next F1 shows it again.
  pressOn(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(root->manualSheet(), nullptr);
  EXPECT_FALSE(core->sheets().manualPath());
  pressF1();
  ASSERT_NE(root->manualSheet(), nullptr);
  EXPECT_EQ(root->manualSheet()->field()->text().toStdString(), page);

  // With a screen reader, the reader reads the path as the sheet's field
  // takes the focus: the program does not say it too.
  pressOn(root->manualSheet()->field(), Qt::Key_Return);
  settle();
  core->setNativeMenus(true);
  settle();
  fakeCore().clearCalls();
  pressF1();
  EXPECT_TRUE(fakeCore().callsOf("orv_say_with").empty());
  ASSERT_NE(root->manualSheet(), nullptr);
  EXPECT_EQ(root->manualSheet()->field()->text().toStdString(), page);
}

TEST_F(SheetsTest, AChoiceMovedWithTheKeysSaysItsNewOption) {
  // The settings sheet's and a form's: said as the keys move them; set by
  // the program, or moved in the popup list the reader reads, not said.
  desktop::SettingsSheet* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  QComboBox* language = nullptr;
  for (QComboBox* c : settings->findChildren<QComboBox*>())
    if (c->accessibleName() == "platform.language") language = c;
  ASSERT_NE(language, nullptr);
  FakeCore& f = fakeCore();
  f.said.clear();
  pressOn(language, Qt::Key_Down);
  pressOn(language, Qt::Key_Down);  // the last option: its end said, as in a menu
  pressOn(language, Qt::Key_End);
  pressOn(language, Qt::Key_Up);
  pressOn(language, Qt::Key_Home);  // the first
  // Left and Right step as in the program's own choices.
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) pressOn(language, key);
  EXPECT_EQ(f.said, (Strings{"Français", "platform.last, Français", "platform.last, Français", "English",
                             "platform.first, English", "Français", "platform.last, Français", "English",
                             "platform.first, English"}));
  EXPECT_EQ(f.callsOf("orv_edge_sound").size(), 5u);
  EXPECT_EQ(language->currentIndex(), 0);
  language->setCurrentIndex(1);
  EXPECT_EQ(f.said.size(), 9u) << "a change by the program";
  clickRole(settings, QDialogButtonBox::RejectRole);
  settle();

  char const* labels[] = {"Speed"};
  int const kinds[] = {3};
  char const* values[] = {"slow\nfast"};
  int numbers[] = {0};
  coreAsksForm("Form", 1, labels, kinds, values, numbers, reinterpret_cast<void*>(8));
  ASSERT_NE(root->formSheet(), nullptr);
  auto* speed = qobject_cast<QComboBox*>(QApplication::focusWidget());
  ASSERT_NE(speed, nullptr);
  f.said.clear();
  pressOn(speed, Qt::Key_Down);
  EXPECT_EQ(f.said, Strings{"fast"});
  pressOn(speed, Qt::Key_Escape);
  settle();
}

// The settings sheet's choices answer the keys that would open their popup
// list as a side view's choice does: the option said, the list closed and
// the focus kept.
TEST_F(SheetsTest, TheSettingsChoicesSayTheirOptionOnTheKeysThatWouldOpenTheirList) {
  desktop::SettingsSheet* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  FakeCore& f = fakeCore();
  for (char const* name : {"platform.language", "platform.output"}) {
    QComboBox* choice = nullptr;
    for (QComboBox* c : settings->findChildren<QComboBox*>())
      if (c->accessibleName() == name) choice = c;
    ASSERT_NE(choice, nullptr) << name;
    std::pair<Qt::Key, Qt::KeyboardModifiers> const keys[] = {
        {Qt::Key_Space, {}}, {Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Up, Qt::AltModifier}};
    for (auto const& [key, mods] : keys) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(key));
      choice->setFocus();
      f.said.clear();
      QTest::keyClick(choice, key, mods);
      settle();
      EXPECT_FALSE(choice->view()->isVisible()) << "the list opened";
      EXPECT_EQ(QApplication::focusWidget(), choice);
      EXPECT_EQ(f.said, Strings{choice->currentText().toStdString()});
      choice->hidePopup();
    }
  }
  clickRole(settings, QDialogButtonBox::RejectRole);
  settle();
}

// A volume moved with the keys, whatever modifier is held: each value said
// once, by the program (the reader, not told of it, is heard in the
// screen-reader walk); a key past an end says the value there with the
// edge sound ("Top" and "Bottom" would read upside down on a volume).
TEST_F(SheetsTest, AVolumeMovedWithTheKeysIsSaidOncePerKeyAndEachEndSaid) {
  desktop::SettingsSheet* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  auto* volume = settings->findChild<desktop::VolumeSlider*>();
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->maximum(), 100);
  volume->setValue(50);

  FakeCore& f = fakeCore();
  f.said.clear();
  pressOn(volume, Qt::Key_End);
  pressOn(volume, Qt::Key_Right);
  for (int n = 0; n < 3; ++n) QTest::keyClick(volume->window()->windowHandle(), Qt::Key_Left);
  QTest::keyClick(volume->window()->windowHandle(), Qt::Key_Up, Qt::ShiftModifier);
  pressOn(volume, Qt::Key_Home);
  pressOn(volume, Qt::Key_Down);
  // Page Up and Page Down: a bigger step than the arrows'.
  pressOn(volume, Qt::Key_PageUp);
  pressOn(volume, Qt::Key_PageUp);
  pressOn(volume, Qt::Key_PageDown);
  QTest::keyClick(volume->window()->windowHandle(), Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(volume->window()->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(volume->window()->windowHandle(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(f.said, (Strings{"100 %", "100 %", "95 %", "90 %", "85 %", "90 %", "0 %", "0 %", "20 %", "40 %", "20 %",
                             "25 %", "20 %", "25 %"}));
  EXPECT_EQ(f.callsOf("orv_edge_sound").size(), 2u);
  volume->setValue(40);
  EXPECT_EQ(f.said.size(), 14u) << "a value the program sets is the reader's";
  clickRole(settings, QDialogButtonBox::RejectRole);
  settle();
}

// Shift+F1 in every sheet says what it is for and its keys, F1 opens the
// manual page, whatever control has the focus.
TEST_F(SheetsTest, TheHelpKeysAnswerInEverySheet) {
  FakeCore& f = fakeCore();
  auto expectHelp = [&](QWidget* focused, std::string const& help) {
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    f.said.clear();
    std::size_t const inputs = f.callsOf("orv_input " + std::to_string(ORV_ACTION_MANUAL) + " 1 0").size();
    QTest::keyClick(focused->window()->windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(f.said, Strings{help});
    QTest::keyClick(focused->window()->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(f.callsOf("orv_input " + std::to_string(ORV_ACTION_MANUAL) + " 1 0").size(), inputs + 1) << help;
  };
  desktop::SettingsSheet* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  expectHelp(settings->findChild<desktop::VolumeSlider*>(), "platform.settings_sheet_help");
  expectHelp(settings->findChild<QComboBox*>(), "platform.settings_sheet_help");
  clickRole(settings, QDialogButtonBox::RejectRole);
  settle();
  desktop::StreamSheet* streams = openStreams();
  ASSERT_NE(streams, nullptr);
  expectHelp(streams->findChild<QLineEdit*>(), "platform.stream_sheet_help");
  streams->close();
  settle();
  QList<QLineEdit*> const fields = askSignIn();
  ASSERT_FALSE(fields.isEmpty());
  expectHelp(fields.front(), "platform.sheet_help");
  QTest::keyClick(fields.front()->window()->windowHandle(), Qt::Key_Escape);
  settle();
}

TEST_F(SheetsTest, ATextFieldIsToldFocusedBeforeItsCaretAndSelection) {
  // A reader follows a field whose caret moves before its focus is told,
  // without reading it, and then drops the focus as old news: while the
  // field takes the focus, its text events wait behind its focus; nothing
  // else does. (No reader here: the events are handed over as Qt would.)
  QList<QLineEdit*> const fields = askSignIn();
  ASSERT_EQ(fields.size(), 2);
  QLineEdit* name = fields[0];
  ASSERT_EQ(QApplication::focusWidget(), name) << "a remembered name starts the form";
  QTest::keyClick(name, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), fields[1]);
  settle();

  static std::vector<QAccessible::Event>* out = nullptr;
  std::vector<QAccessible::Event> sent;
  out = &sent;
  // Counts what goes out.
  QAccessible::UpdateHandler const before = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
    if (out) out->push_back(e->type());
  });
  auto deliver = [](QAccessibleEvent* e) {
    QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(top);
    if (top) top(e);
  };
  QTest::keyClick(fields[1], Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->selectedText(), QStringLiteral("Ann")) << "the prefilled name selected whole";
  QAccessibleTextCursorEvent caret(name, 3);
  QAccessibleTextSelectionEvent selection(name, 0, 3);
  QAccessibleTextCursorEvent elsewhere(fields[1], 0);
  QAccessibleEvent focus(name, QAccessible::Focus);
  for (QAccessibleEvent* e : std::initializer_list<QAccessibleEvent*>{&caret, &selection, &elsewhere, &focus, &caret})
    deliver(e);
  EXPECT_EQ(sent, (std::vector<QAccessible::Event>{QAccessible::TextCaretMoved, QAccessible::Focus,
                                                   QAccessible::TextCaretMoved}))
      << "the field's caret and selection held back until its focus; another's and later ones go out";

  // A focus never told (the window not active): nothing stays held.
  sent.clear();
  QTest::keyClick(name, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), fields[1]);
  settle();
  QAccessibleTextCursorEvent later(fields[1], 0);
  deliver(&later);
  EXPECT_EQ(sent, std::vector<QAccessible::Event>{QAccessible::TextCaretMoved});
  QAccessible::installUpdateHandler(before);
  out = nullptr;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
}

// A dialog fills and selects its field before the field has the focus:
// told then, a reader reads the field as those events come and again as it
// takes the focus. Only the focused field's text events are told.
TEST_F(SheetsTest, OnlyTheFocusedFieldTellsItsCaretSelectionAndText) {
  QList<QLineEdit*> const fields = askSignIn();
  ASSERT_EQ(fields.size(), 2);
  QLineEdit* const focused = fields[1];
  QTest::keyClick(fields[0], Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), focused);
  QLineEdit* const other = fields[0];
  QAccessibleTextCursorEvent caret(other, 3);
  QAccessibleTextSelectionEvent selection(other, 0, 3);
  QAccessibleTextInsertEvent inserted(other, 0, "Ann");
  QAccessibleTextRemoveEvent removed(other, 0, "Ann");
  QAccessibleTextCursorEvent ownCaret(focused, 0);
  QAccessibleTextInsertEvent ownInserted(focused, 0, "s");
  QAccessibleEvent named(other, QAccessible::NameChanged);
  QAccessibleEvent focus(other, QAccessible::Focus);
  QAccessibleEvent sheet(root->formSheet(), QAccessible::NameChanged);
  struct Case {
    QAccessibleEvent* event;
    bool told;
  } const cases[] = {{&caret, false},  {&selection, false}, {&inserted, false}, {&removed, false}, {&ownCaret, true},
                     {&ownInserted, true}, {&named, true},    {&focus, true},     {&sheet, true}};
  for (Case const& c : cases)
    EXPECT_EQ(desktop::toldOfFields(c.event), c.told) << c.event->type() << " of " << (c.event->object() == focused);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
}

TEST_F(SheetsTest, FormsStartOnTheFieldToFillAndHideTheirPasswords) {
  struct Case {
    std::vector<int> kinds;
    std::vector<char const*> values;
    int focused;
    std::vector<int> numbers = {0, 0, 0};
    bool selected = false;  // its text selected, to be typed over
  };
  Case const cases[] = {
      // A remembered name: the name, selected, so that name, Tab, password
      // typed at once go each to its field.
      {{0, 1}, {"ann", ""}, 0, {0, 0, 0}, true},
      {{0, 3, 3}, {"5", "a\nb", "c"}, 1},  // filled texts: the first choice
      {{2, 0}, {"", "x"}, 0},            // else the first field
      // A refused form asked again: the field the core marks, its text
      // selected to be typed over.
      {{0, 1, 1}, {"taken", "", ""}, 0, {1, 0, 0}},
  };
  for (Case const& c : cases) {
    char const* labels[] = {"A", "B", "C"};
    std::vector<int> numbers = c.numbers;
    int const count = static_cast<int>(c.kinds.size());
    coreAsksForm("Form", count, labels, c.kinds.data(), c.values.data(), numbers.data(), reinterpret_cast<void*>(7));
    desktop::FormSheet* sheet = root->formSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->accessibleName().toStdString(), labels[c.focused]) << c.kinds.size();
    if (c.numbers[static_cast<std::size_t>(c.focused)] != 0 || c.selected) {
      auto* marked = qobject_cast<QLineEdit*>(focus);
      ASSERT_NE(marked, nullptr);
      EXPECT_EQ(marked->selectedText().toStdString(), c.values[static_cast<std::size_t>(c.focused)]);
    }
    if (auto* password = qobject_cast<QLineEdit*>(focus);
        password && c.kinds[static_cast<std::size_t>(c.focused)] == 1) {
      EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    }
    QTest::keyClick(focus, Qt::Key_Escape);
    settle();
    ASSERT_FALSE(fakeCore().answers.empty());
    EXPECT_FALSE(fakeCore().answers.back().ok) << "Escape cancels";
  }
  EXPECT_EQ(fakeCore().answers.size(), 4u) << "each form answered once";
}

// OK on a form kept over a lost connection has nowhere to send it: said at
// once, and the form stays with all that was typed; Escape then closes it,
// a cancel that carries nothing typed.
TEST_F(SheetsTest, OkOnAFormThatOutlivedTheConnectionSaysSoAndKeepsTheTyping) {
  QList<QLineEdit*> const fields = askSignIn();
  ASSERT_EQ(fields.size(), 2);
  QTest::keyClick(fields[0], Qt::Key_Tab);
  QTest::keyClicks(fields[1], "secret1");
  core->connectionEndedNotice()();
  tick();
  ASSERT_NE(root->formSheet(), nullptr) << "a form with a secret stays over the loss";
  std::size_t const said = fakeCore().callsOf("orv_say").size();
  QTest::keyClick(fields[1], Qt::Key_Return);
  settle();
  ASSERT_NE(root->formSheet(), nullptr);
  EXPECT_EQ(fields[1]->text(), QStringLiteral("secret1"));
  EXPECT_EQ(fields[0]->text(), QStringLiteral("Ann"));
  EXPECT_TRUE(fakeCore().answers.empty());
  std::vector<std::string> const says = fakeCore().callsOf("orv_say");
  ASSERT_EQ(says.size(), said + 1);
  EXPECT_NE(says.back().find("platform.form_unsent"), std::string::npos) << says.back();
  QTest::keyClick(fields[1], Qt::Key_Escape);
  settle();
  EXPECT_EQ(root->formSheet(), nullptr);
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_FALSE(fakeCore().answers[0].ok);
  EXPECT_TRUE(fakeCore().answers[0].texts.empty());
}

// A game's page left and come back to by keys (paused and back to the
// game; the settings opened over it and closed) takes the focus as an
// element the reader has never read: a reader that fell behind the keys
// and dropped every move on the way still holds the element it left and,
// meeting it again, would read nothing. The reader reads the page, once:
// the program names it in none of these, whatever keys the reader missed.
TEST_F(SheetsTest, AGamesPageComeBackToIsAnElementTheReaderHasNeverRead) {
  core->setNativeMenus(true);
  root->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  desktop::GameView* view = root->gameView();
  auto const element = [&] { return QAccessible::uniqueId(QAccessible::queryAccessibleInterface(view)); };
  int words = 0;
  auto const backToTheGame = [&] {
    // The game says where the player is as it comes back.
    fakeCore().subtitles = {"Your turn " + std::to_string(++words) + "."};
    showMenu("Blackjack", {}, -1);
    settle();
    if (words == 1) view->setFocus();
    if (!root->isActiveWindow()) {
      root->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    settle();
  };
  struct Case {
    char const* what;
    bool sheet;
    bool keyboardBack;  // the window had the keyboard back before the sheet closed
  } const cases[] = {{"paused and back", false, false},
                     {"the settings over the game", true, false},
                     {"the settings closed with the window in front", true, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    backToTheGame();
    ASSERT_EQ(QApplication::focusWidget(), view);
    QAccessible::Id left = element();
    if (c.sheet) {
      ASSERT_NE(openSettings(), nullptr);
      if (c.keyboardBack) {
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), view);
        left = element();
      }
      root->settingsSheet()->reject();
      settle();
    } else {
      // The core names the pause menu as it comes.
      fakeCore().duringUpdate = [] {
        fakeCore().title = "Paused";
        fakeCore().lines = {"Resume", "Settings"};
        fakeCore().selected = 0;
        fakeCore().changeDisplay();
        fakeCore().host.speak(fakeCore().host.context, "Paused", nullptr);
      };
      tick();
      fakeCore().duringUpdate = nullptr;
      settle();
      EXPECT_EQ(QApplication::focusWidget(), view->list());
    }
    fakeCore().said.clear();
    backToTheGame();
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_NE(element(), left) << "the element the reader left";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), "Blackjack");
    for (int i = 0; i < 300; ++i) tick();
    EXPECT_EQ(std::count(fakeCore().said.begin(), fakeCore().said.end(), "Blackjack"), 0) << "left to the reader";
  }
  fakeCore().subtitles.clear();
  core->setNativeMenus(false);
}

// Qt's accessibility bridge as a slow reader has it: every key the window
// system gives goes to the bus (the reader hears it) and back to its window
// only when the reader answers.
class SlowReaderBus : public QObject {
 public:
  ~SlowReaderBus() override {
    for (auto& kept_key : kept) delete kept_key.second;  // keys the test never let the reader answer
  }
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
      return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress)
      heard += key->text().isEmpty() || !key->text().at(0).isPrint() ? QStringLiteral("<key>") : key->text();
    kept.emplace_back(target, new QKeyEvent(key->type(), key->key(), key->modifiers(), key->text()));
    return true;
  }
  void answer() {
    while (!kept.empty()) {
      auto [target, key] = kept.front();
      kept.pop_front();
      if (target) QCoreApplication::postEvent(target, key);
      else delete key;
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // The reader answers the oldest key it holds: gives it back, or keeps it
  // (its own command).
  void answerOldest(bool keep) {
    if (kept.empty()) return;
    auto [target, key] = kept.front();
    kept.pop_front();
    if (target && !keep) QCoreApplication::postEvent(target, key);
    else delete key;
    QCoreApplication::processEvents();
  }
  QString heard;
  std::deque<std::pair<QPointer<QObject>, QKeyEvent*>> kept;
};

// The window's keyboard watching the window, and a reader's bus in front of
// it while this lives.
struct KeyboardAndBus {
  KeyboardAndBus(desktop::GameCore& core, QWindow* window) : keyboard(core) {
    keyboard.install(window);
    qApp->installEventFilter(&bus);
  }
  ~KeyboardAndBus() { qApp->removeEventFilter(&bus); }
  desktop::DesktopKeyboard keyboard;
  SlowReaderBus bus;
};

// A typist's name, Tab and password, faster than the reader, whose reader
// started with the form open (its bridge came after the window's filters,
// and no window was activated since): the keys typed while the Tab is still
// with the reader wait for it to land, and those that then go to the
// password never reach the bus (a reader behind the focus echoes them as if
// typed into the name). Keys to the name go by the bus, in the order typed.
TEST_F(SheetsTest, KeysTypedIntoASecretNeverReachTheReader) {
  desktop::keepSecretKeysFromReaders(60000);  // the bus here is slow, never gone
  QList<QLineEdit*> const fields = askSignIn();
  ASSERT_EQ(fields.size(), 2);
  QWindow* const window = root->formSheet()->windowHandle();
  ASSERT_NE(window, nullptr);
  settle();
  SlowReaderBus bus;
  qApp->installEventFilter(&bus);

  QTest::keyClick(window, Qt::Key_B);
  QTest::keyClick(window, Qt::Key_Tab);
  QTest::keyClick(window, Qt::Key_S);  // the Tab still on the bus
  QTest::keyClick(window, Qt::Key_1);
  EXPECT_EQ(bus.heard, QStringLiteral("b<key>"));
  bus.answer();
  settle();
  EXPECT_EQ(fields[0]->text(), QStringLiteral("b"));
  EXPECT_EQ(fields[1]->text(), QStringLiteral("s1"));
  QTest::keyClick(window, Qt::Key_X);  // nothing on the bus: straight in
  EXPECT_EQ(fields[1]->text(), QStringLiteral("s1x"));
  // With the reader's own modifier held, a key is the reader's command.
  QTest::keyPress(window, Qt::Key_Insert);
  QTest::keyClick(window, Qt::Key_H);
  QTest::keyRelease(window, Qt::Key_Insert);
  EXPECT_EQ(bus.heard, QStringLiteral("b<key><key>h"));
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("s1x")) << "the reader's command given back acts nowhere";
  // Back to the name, typed at once: it waits for the Shift+Tab and goes
  // by the bus.
  QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_Q);
  bus.answer();
  bus.answer();
  settle();
  EXPECT_EQ(fields[0]->text(), QStringLiteral("q")) << "the name selected whole on Shift+Tab, typed over";
  // b, Tab, Insert, h, Shift, Shift+Tab, q: nothing of the password.
  EXPECT_EQ(bus.heard, QStringLiteral("b<key><key>h<key><key>q"));
  qApp->removeEventFilter(&bus);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
}

// The password field focused, its text typed before the reader came: what
// the next keys do there, the reader's bus slow.
class SecretKeysTest : public SheetsTest {
 protected:
  void SetUp() override {
    SheetsTest::SetUp();
    fields = askSignIn();
    ASSERT_EQ(fields.size(), 2);
    window = root->formSheet()->windowHandle();
    ASSERT_NE(window, nullptr);
    fields[1]->setFocus();
    fields[1]->setText(QStringLiteral("abc"));
    settle();
    qApp->installEventFilter(&bus);
  }
  void TearDown() override {
    qApp->removeEventFilter(&bus);
    if (root->formSheet()) QTest::keyClick(root->formSheet(), Qt::Key_Escape);
    settle();
    desktop::keepSecretKeysFromReaders(60000);
    SheetsTest::TearDown();
  }
  QList<QLineEdit*> fields;
  QWindow* window = nullptr;
  SlowReaderBus bus;
};

// The window stands still longer than the bound with a Backspace on the
// bus (a stall of the main thread, or a busy machine): the answer waits
// behind the stall, so the Backspace is still the reader's to give back,
// and the character typed after it waits for it.
TEST_F(SecretKeysTest, ABackspaceStillOnTheBusThroughAStallKeepsItsPlace) {
  desktop::keepSecretKeysFromReaders(300);
  QTest::keyClick(window, Qt::Key_Backspace);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  QTest::keyClick(window, Qt::Key_X);
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abx"));
  EXPECT_EQ(bus.heard, QStringLiteral("<key>"));
}

// The reader's modifier pressed here and let go in another window: the
// next characters are the player's again, and go to the password unheard.
TEST_F(SecretKeysTest, AReadersModifierLetGoInAnotherWindowHoldsNothing) {
  QTest::keyPress(window, Qt::Key_Insert);
  QEvent away(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(window, &away);
  QEvent back(QEvent::WindowActivate);
  QCoreApplication::sendEvent(window, &back);
  bus.answer();
  settle();
  QTest::keyClick(window, Qt::Key_K);
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abck"));
  EXPECT_EQ(bus.heard, QStringLiteral("<key>"));
}

// A reader gone or come mid-session is followed at once: Orca's modifier
// held as it restarts (the new one takes its release) holds nothing; with
// no reader the keys it would take (its modifier held, the keypad) are the
// player's, even where another tool's bridge takes them by the bus; once a
// reader runs again they are its own.
TEST_F(SecretKeysTest, AReaderGoneOrComeMidSessionIsFollowedAtOnce) {
  QTest::keyPress(window, Qt::Key_Insert);
  desktop::setReaderRuns(false);
  desktop::setReaderRuns(true);  // restarted, and Insert's release its own
  QTest::keyClick(window, Qt::Key_K);
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abck")) << "the modifier held for the reader before holds nothing";
  desktop::setReaderRuns(false);
  QTest::keyClick(window, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyPress(window, Qt::Key_Insert);
  QTest::keyClick(window, Qt::Key_N);
  QTest::keyRelease(window, Qt::Key_Insert);
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abck+n")) << "no reader: the keys are the player's";
  desktop::setReaderRuns(true);
  QTest::keyClick(window, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyPress(window, Qt::Key_Insert);
  QTest::keyClick(window, Qt::Key_T);
  QTest::keyRelease(window, Qt::Key_Insert);
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abck+n")) << "a reader again: its commands act nowhere";
  // Nothing typed into the password heard: the modifiers, and the
  // reader's own plus and T.
  EXPECT_EQ(bus.heard, QStringLiteral("<key><key>+<key>t"));
}

// Orca's commands (its modifier held, or the keypad of its desktop
// layout) come back from the bus when Qt's wait for the reader's answer
// runs out: in the password field none of them acts, types or sends.
TEST_F(SecretKeysTest, TheReadersCommandsGivenBackNeverActInAForm) {
  struct Case {
    char const* what;
    bool withModifier;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } const cases[] = {
      {"the title, Insert+KP_Enter", true, Qt::Key_Enter, Qt::KeypadModifier},
      {"the title, Insert+T", true, Qt::Key_T, Qt::NoModifier},
      {"Caps Lock+Return", true, Qt::Key_Return, Qt::NoModifier},
      {"where am I, KP_Enter", false, Qt::Key_Enter, Qt::KeypadModifier},
      {"say all, KP_Plus", false, Qt::Key_Plus, Qt::KeypadModifier},
  };
  for (Case const& c : cases) {
    Qt::Key const modifier = c.key == Qt::Key_Return ? Qt::Key_CapsLock : Qt::Key_Insert;
    if (c.withModifier) QTest::keyPress(window, modifier);
    QTest::keyClick(window, c.key, c.modifiers);
    if (c.withModifier) QTest::keyRelease(window, modifier);
    bus.answer();
    settle();
    EXPECT_NE(root->formSheet(), nullptr) << c.what;
    EXPECT_EQ(fields[1]->text(), QStringLiteral("abc")) << c.what;
    EXPECT_TRUE(fakeCore().answers.empty()) << c.what;
  }
  // The player's own keys still work: the keypad's digits and Enter.
  QTest::keyClick(window, Qt::Key_7, Qt::KeypadModifier);
  bus.answer();
  settle();
  EXPECT_EQ(fields[1]->text(), QStringLiteral("abc7"));
  EXPECT_FALSE(bus.heard.contains(QLatin1Char('7')));
  QTest::keyClick(window, Qt::Key_Return);
  bus.answer();
  settle();
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_TRUE(fakeCore().answers[0].ok);
}


// The same commands in the window's list: Insert+KP_Enter given back by
// the bus after a sheet moves nothing and opens nothing; Enter still does.
TEST_F(SheetsTest, TheReadersCommandsGivenBackNeverActInAList) {
  showMenu("Main menu", {"Play alone", "Settings"}, 1);
  settle();
  QWindow* const window = root->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  desktop::DesktopKeyboard keyboard(*core);
  keyboard.install(window);
  SlowReaderBus bus;
  qApp->installEventFilter(&bus);
  fakeCore().clearCalls();
  QTest::keyPress(window, Qt::Key_Insert);
  QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyRelease(window, Qt::Key_Insert);
  QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);  // where am I
  bus.answer();
  settle();
  EXPECT_TRUE(fakeCore().callsOf("orv_input").empty()) << fakeCore().callsOf("orv_input").front();
  QTest::keyClick(window, Qt::Key_Return);
  bus.answer();
  settle();
  EXPECT_FALSE(fakeCore().callsOf("orv_input").empty()) << "the player's Enter";
  qApp->removeEventFilter(&bus);
}

// A key as the window system queues it for a window busy meanwhile: its
// turn comes once the window is free again, after the keys before it.
void typeAhead(QWindow* window, Qt::Key key) {
  for (QEvent::Type const type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    auto* const event = new QKeyEvent(type, key, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(event);
    QCoreApplication::postEvent(window, event);
  }
}

// A key typed by a hand, as the window system delivers it: a press and a
// release, each with a time of its own a hand's pace apart (a release and a
// press of one key at one time, or within the window system's tick, are
// its repeat).
void typeByHand(QWindow* window, Qt::Key key) {
  static ulong time = 1'000'000;
  QString const text = key == Qt::Key_Return   ? QStringLiteral("\r")
                       : key == Qt::Key_Escape ? QString(QChar(0x1b))
                                               : QString();
  for (QEvent::Type const type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    event.setTimestamp(time += 60);
    // notify, as the window system's own delivery: sendEvent would mark it
    // the program's.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(window, &event);
    QCoreApplication::processEvents();
  }
}

// Keys typed ahead of a busy window, or given back late by the reader, go
// to what is in front of the player when their turn comes: of two Escapes
// addressed to the settings sheet, the first closes it and the second goes
// to the page under it (the pause menu, which resumes); an Escape addressed
// to the page as the core opened the sheet over it closes the sheet.
TEST_F(SheetsTest, AKeyTypedAheadGoesToWhatIsInFrontWhenItsTurnComes) {
  showMenu("Paused", {"Resume", "Settings"}, 1);
  settle();
  QWindow* const window = root->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  auto const escapes = [] {
    auto const inputs = fakeCore().callsOf("orv_input");
    return std::count(inputs.begin(), inputs.end(), "orv_input 9 1 0");
  };
  for (bool const reader : {false, true}) {
    SCOPED_TRACE(reader ? "given back by the reader" : "typed ahead");
    desktop::DesktopKeyboard keyboard(*core);
    keyboard.install(window);
    SlowReaderBus bus;
    if (reader) qApp->installEventFilter(&bus);
    ASSERT_NE(openSettings(), nullptr);
    // The reader holds the keys as they come; with none, they wait for the
    // window.
    auto const type = [reader](QWindow* to) {
      if (reader) QTest::keyClick(to, Qt::Key_Escape);
      else typeAhead(to, Qt::Key_Escape);
    };
    QWindow* const sheet = root->settingsSheet()->windowHandle();
    fakeCore().clearCalls();
    type(sheet);
    type(sheet);
    QCoreApplication::processEvents();
    bus.answer();
    settle();
    EXPECT_EQ(root->settingsSheet(), nullptr);
    EXPECT_EQ(escapes(), 1) << "the second Escape, on the page";
    if (!reader) continue;
    fakeCore().clearCalls();
    type(window);
    ASSERT_NE(openSettings(), nullptr);
    bus.answer();
    settle();
    EXPECT_EQ(root->settingsSheet(), nullptr) << "the Escape closed the sheet come over its page";
    EXPECT_EQ(escapes(), 0);
    qApp->removeEventFilter(&bus);
  }
}

// The reader gives back the first of two Escapes typed into the settings
// sheet, which closes it, and the second only after the window ran on (its
// deferred deletions done): Qt's bridge drops a key whose window is gone,
// so the sheet's window stays until the key is handed on, to the page.
TEST_F(SheetsTest, AKeyTheReaderGivesBackLateOutlivesTheSheetItWasTypedInto) {
  desktop::keepSecretKeysFromReaders(60000);  // the bus here is slow, never gone
  showMenu("Paused", {"Resume", "Settings"}, 1);
  settle();
  ASSERT_NE(root->window()->windowHandle(), nullptr);
  KeyboardAndBus reader(*core, root->window()->windowHandle());
  SlowReaderBus& bus = reader.bus;
  ASSERT_NE(openSettings(), nullptr);
  QPointer<QWidget> const sheet = root->settingsSheet();
  fakeCore().clearCalls();
  QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
  QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
  ASSERT_EQ(bus.kept.size(), 4u);
  bus.answerOldest(false);  // the first Escape's press and release
  bus.answerOldest(false);
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(root->settingsSheet(), nullptr);
  EXPECT_FALSE(sheet.isNull()) << "kept while a key to it is on the bus";
  bus.answer();
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Strings const inputs = fakeCore().callsOf("orv_input");
  EXPECT_EQ(std::count(inputs.begin(), inputs.end(), "orv_input 9 1 0"), 1) << "the second Escape, on the page";
  EXPECT_TRUE(sheet.isNull()) << "gone once its keys landed";
}

// Keys the reader gives back all at once act in the order typed: Enter on
// the pause menu's "Settings" opens the sheet (once the core's call is
// over), and the Escape typed after it closes the sheet, not the menu.
TEST_F(SheetsTest, KeysGivenBackAtOnceActInTheOrderTyped) {
  showMenu("Paused", {"Resume", "Settings"}, 1);
  settle();
  QWindow* const window = root->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  auto const openFromTheMenu = [] { fakeCore().host.open_settings(fakeCore().host.context); };
  fakeCore().duringChoose = [&](int line) {
    if (line == 1) openFromTheMenu();
  };
  fakeCore().duringInput = [&](int action, int down) {
    if (action == ORV_ACTION_ACTIVATE && down) openFromTheMenu();
  };
  int opened = 0;
  QObject::connect(&core->sheets(), &desktop::Sheets::settingsChanged, root.get(),
                   [&] { opened += core->sheets().settings() ? 1 : 0; });
  {
    KeyboardAndBus reader(*core, window);
    fakeCore().clearCalls();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Escape);
    reader.bus.answer();
    settle();
  }
  fakeCore().duringChoose = nullptr;
  fakeCore().duringInput = nullptr;
  Strings const inputs = fakeCore().callsOf("orv_input");
  EXPECT_EQ(std::count(inputs.begin(), inputs.end(), "orv_input 9 1 0"), 0) << "the Escape reached the menu";
  EXPECT_EQ(root->settingsSheet(), nullptr) << "the sheet opened after the Escape";
  EXPECT_EQ(opened, 1);
}

// X gives a held key as a press, its repeats each a release and a press at
// one time (which Qt does not always mark), and a release; the reader's
// bus gives every copy back without its time. The hold is still one press,
// its repeats and one release, and two taps are still two.
TEST_F(SheetsTest, AKeyHeldWhileAReaderRunsIsOneHold) {
  showMenu("Archery", {"Your turn"}, 0);
  settle();
  QWindow* const window = root->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  auto const send = [window](QEvent::Type type, ulong time) {
    QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, static_cast<quint32>(desktop::keys::Space), 0, 0, QStringLiteral(" "));
    e.setTimestamp(time);
    // As the window system delivers it (sendEvent would mark it the
    // program's own).
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(window, &e);
  };
  auto const press = QEvent::KeyPress, release = QEvent::KeyRelease;
  struct Case {
    char const* what;
    std::vector<std::pair<QEvent::Type, ulong>> copies;
    Strings inputs;
  };
  Case const cases[] = {
      {"held through three repeats",
       {{press, 1000}, {release, 1500}, {press, 1500}, {release, 1540}, {press, 1540}, {release, 1580}, {press, 1580},
        {release, 1700}},
       {"orv_input 8 1 0", "orv_input 8 1 1", "orv_input 8 1 1", "orv_input 8 1 1", "orv_input 8 0 0"}},
      {"tapped twice",
       {{press, 2000}, {release, 2100}, {press, 2160}, {release, 2250}},
       {"orv_input 8 1 0", "orv_input 8 0 0", "orv_input 8 1 0", "orv_input 8 0 0"}},
  };
  for (Case const& c : cases) {
    KeyboardAndBus reader(*core, window);
    fakeCore().clearCalls();
    for (auto const& [type, time] : c.copies) send(type, time);
    ASSERT_EQ(reader.bus.kept.size(), c.copies.size()) << c.what << ": every copy on the bus";
    reader.bus.answer();
    settle();
    reader.keyboard.flushRelease();
    EXPECT_EQ(fakeCore().callsOf("orv_input"), c.inputs) << c.what;
  }
}

// A player drawn at random on the pause menu, Enter (the settings sheet,
// on its row; in the sheet, its answer) and Escape (the sheet closed; on
// the menu, back to the game), with a reader that gives the keys back in
// batches drawn at random: the core gets what it gets from the same keys
// given back one at a time, and the sheet ends as it would then.
TEST_F(SheetsTest, KeysGivenBackInAnyBatchesActAsGivenBackOneByOne) {
  showMenu("Paused", {"Resume", "Settings"}, 1);
  settle();
  QWindow* const window = root->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  fakeCore().duringChoose = [](int line) {
    if (line == 1) fakeCore().host.open_settings(fakeCore().host.context);
  };
  fakeCore().duringInput = [](int action, int down) {
    if (action == ORV_ACTION_ACTIVATE && down) fakeCore().host.open_settings(fakeCore().host.context);
  };
  struct Outcome {
    Strings inputs;
    int opened = 0;
    bool open = false;
    bool operator==(Outcome const&) const = default;
  };
  auto const play = [&](std::vector<Qt::Key> const& keys, std::vector<int> const& batches) {
    Outcome outcome;
    auto const counting = QObject::connect(&core->sheets(), &desktop::Sheets::settingsChanged, root.get(),
                                           [&] { outcome.opened += core->sheets().settings() ? 1 : 0; });
    {
      KeyboardAndBus reader(*core, window);
      fakeCore().clearCalls();
      std::size_t next = 0;
      for (int batch : batches) {
        for (int i = 0; i < batch && next < keys.size(); ++i, ++next) {
          QWidget* const modal = QApplication::activeModalWidget();
          typeByHand(modal && modal->windowHandle() ? modal->windowHandle() : window, keys[next]);
        }
        reader.bus.answer();
        settle();
      }
    }
    QObject::disconnect(counting);
    // A key's release whose press went elsewhere (the sheet it closed) is
    // nothing to the core; when it comes (given back with its press, or
    // typed after the sheet closed) is not what is compared.
    std::set<std::string> down;
    for (std::string const& call : fakeCore().callsOf("orv_")) {
      if (call.rfind("orv_input", 0) == 0) {
        std::string const action = call.substr(0, call.find(' ', 10));
        bool const press = call.find(" 1 ", 10) != std::string::npos;
        if (!press && down.erase(action) == 0) continue;
        if (press) down.insert(action);
        outcome.inputs.push_back(call);
      } else if (call.rfind("orv_display_choose", 0) == 0 || call.rfind("orv_settings_set", 0) == 0) {
        outcome.inputs.push_back(call);
      }
    }
    outcome.open = root->settingsSheet() != nullptr;
    if (auto* sheet = root->settingsSheet()) {
      sheet->reject();
      settle();
    }
    showMenu("Paused", {"Resume", "Settings"}, 1);
    settle();
    return outcome;
  };
  // Each seed opens sheets, tens of milliseconds: a few hundred would be
  // seconds of the suite.
  int const seeds = ORV_SANITIZED ? 10 : 60;
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<Qt::Key> keys;
    for (int i = 0, count = 2 + draw(5); i < count; ++i) keys.push_back(draw(2) ? Qt::Key_Return : Qt::Key_Escape);
    std::vector<int> batches;
    for (std::size_t given = 0; given < keys.size();) {
      int const batch = 1 + draw(static_cast<int>(keys.size()));
      batches.push_back(batch);
      given += static_cast<std::size_t>(batch);
    }
    Outcome const oneByOne = play(keys, std::vector<int>(keys.size(), 1));
    Outcome const batched = play(keys, batches);
    ASSERT_EQ(batched, oneByOne) << "seed " << seed << "\n" << ::testing::PrintToString(batched.inputs) << "\n" << ::testing::PrintToString(oneByOne.inputs);
  }
  fakeCore().duringChoose = nullptr;
  fakeCore().duringInput = nullptr;
}

// A typist drawn at random in the sign-in form: letters, digits,
// Backspace, arrows, Tab into the password and Shift+Tab out of it, the
// reader's commands (Insert+T, KP_Enter) among them, a reader answering
// now and then, some keys at once, keeping its own commands or giving them
// back. Nothing typed into the password is heard, and both fields end as
// they would with no reader at all.
TEST_F(SecretKeysTest, ARandomTypistsSecretIsNeverHeardAndLandsAsTyped) {
  qApp->removeEventFilter(&bus);
  int const seeds = ORV_SANITIZED ? 100 : 1000;
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    struct Key {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      bool readers;
      bool inSecret;
    };
    std::vector<Key> keys;
    bool inSecret = true;
    int const count = 5 + draw(40);
    for (int i = 0; i < count; ++i) {
      int const pick = draw(20);
      // Name characters from a..m, the password's from n..z but t (the
      // reader's Insert+T): any of the latter heard is a leak.
      int const letter = inSecret ? 13 + draw(12) : draw(13);
      if (pick < 9) keys.push_back({Qt::Key(Qt::Key_A + letter + (letter >= 19 ? 1 : 0)), {}, false, inSecret});
      else if (pick < 11) keys.push_back({Qt::Key_Backspace, {}, false, inSecret});
      else if (pick < 13) keys.push_back({draw(2) ? Qt::Key_Left : Qt::Key_Right, {}, false, inSecret});
      else if (pick < 15) {
        keys.push_back({inSecret ? Qt::Key_Backtab : Qt::Key_Tab, inSecret ? Qt::ShiftModifier : Qt::NoModifier,
                        false, inSecret});
        inSecret = !inSecret;
      } else if (pick < 17) keys.push_back({Qt::Key_T, {}, true, inSecret});
      else if (pick < 18) keys.push_back({Qt::Key_Enter, Qt::KeypadModifier, true, inSecret});
      else keys.push_back({Qt::Key(Qt::Key_0 + draw(10)), {}, false, inSecret});
    }
    auto type = [&](bool withReader) {
      if (!root->formSheet()) return std::make_pair(QStringLiteral("(sent)"), QString());
      fields[0]->setText(QStringLiteral("Ann"));
      fields[1]->clear();
      fields[1]->setFocus();
      settle();
      bus.heard.clear();
      if (withReader) qApp->installEventFilter(&bus);
      for (Key const& k : keys) {
        if (!root->formSheet()) return std::make_pair(QStringLiteral("(sent)"), QString());
        if (k.readers && !withReader) continue;  // nobody's command without a reader
        if (k.readers && k.key == Qt::Key_T) {
          QTest::keyPress(window, Qt::Key_Insert);
          QTest::keyClick(window, k.key, k.modifiers);
          QTest::keyRelease(window, Qt::Key_Insert);
        } else {
          QTest::keyClick(window, k.key, k.modifiers);
        }
        if (!withReader) continue;
        // The reader answers some of what it holds.
        for (int n = draw(4); n > 0 && !bus.kept.empty(); --n) {
          bool const itsOwn = bus.kept.front().second->key() == Qt::Key_Insert ||
                              bus.kept.front().second->modifiers() & Qt::KeypadModifier;
          bus.answerOldest(itsOwn && draw(2) == 0);
        }
      }
      if (withReader) {
        // Every key comes back in the end, held ones behind others.
        for (int quiet = 0, round = 0; quiet < 3 && round < 1000; ++round) {
          quiet = bus.kept.empty() ? quiet + 1 : 0;
          bus.answer();
          settle();
        }
        qApp->removeEventFilter(&bus);
      }
      settle();
      if (!root->formSheet()) return std::make_pair(QStringLiteral("(sent)"), QString());
      return std::make_pair(fields[0]->text(), fields[1]->text());
    };
    auto const heard = [&] {
      auto const texts = type(true);
      return std::make_pair(texts, bus.heard);
    }();
    auto const alone = type(false);
    QString leaked;
    QString const characters = QString(heard.second).remove(QStringLiteral("<key>"));
    for (QChar c : characters)
      if (c >= QLatin1Char('n') && c <= QLatin1Char('z') && c != QLatin1Char('t')) leaked += c;
    ASSERT_TRUE(leaked.isEmpty()) << "seed " << seed << ": heard " << heard.second.toStdString();
    ASSERT_NE(root->formSheet(), nullptr) << "seed " << seed << ": a reader's command sent the form";
    std::string typed;
    for (Key const& k : keys) typed += QKeySequence(k.key).toString().toStdString() + (k.readers ? "! " : " ");
    ASSERT_EQ(heard.first, alone) << "seed " << seed << ", typed " << typed << ": " << heard.first.first.toStdString() << " / "
                                  << heard.first.second.toStdString() << " instead of "
                                  << alone.first.toStdString() << " / " << alone.second.toStdString();
  }
}

}  // namespace
}  // namespace orv::test
