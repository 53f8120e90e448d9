// The window's own voice for its controls where no screen reader runs, over
// the fake core: the radio stations' list (which the real core's runs leave
// empty), the question over it, and silence once a reader runs.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "desktop_fixture.h"
#include "focus_voice.h"
#include "root_view.h"
#include "stream_sheet.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

class FocusVoiceTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    root = std::make_unique<desktop::RootView>(*core);
    root->show();
    voice = std::make_unique<desktop::FocusVoice>(*core);
  }
  void TearDown() override {
    voice.reset();
    root.reset();
    DesktopTest::TearDown();
  }
  desktop::StreamSheet* openStreams() {
    fakeCore().duringUpdate = [] { fakeCore().host.open_stream_window(fakeCore().host.context); };
    tick();
    fakeCore().duringUpdate = nullptr;
    settle();
    return root->streamSheet();
  }
  // What the window said since the last call.
  Strings said() {
    Strings out(fakeCore().said.begin() + static_cast<std::ptrdiff_t>(seen), fakeCore().said.end());
    seen = fakeCore().said.size();
    return out;
  }

  std::unique_ptr<desktop::RootView> root;
  std::unique_ptr<desktop::FocusVoice> voice;
  std::size_t seen = 0;
};

TEST_F(FocusVoiceTest, TheStationsListSaysItsRowsAndTheQuestionOverItItsText) {
  fakeCore().stations = {{"http://one.test/", "One"}, {"http://two.test/", ""}};
  desktop::StreamSheet* sheet = openStreams();
  ASSERT_NE(sheet, nullptr);
  settle();
  EXPECT_EQ(said(), (Strings{"platform.stream_window", "platform.stream_remembered, platform.role_list, One"}));

  QTest::keyClick(sheet->list(), Qt::Key_Down);
  settle();
  EXPECT_EQ(said(), Strings{"http://two.test/"});
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  settle();
  EXPECT_EQ(said(), Strings{}) << "the last row stays: nothing changed";

  // Delete asks before forgetting it: the question, then its default.
  QTest::keyClick(sheet->list(), Qt::Key_Delete);
  settle();
  auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(said(), (Strings{question->text().toStdString(), "platform.no, platform.role_button"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  EXPECT_EQ(said(), Strings{"platform.yes, platform.role_button"});
  question->reject();
  settle();
  sheet->reject();
  settle();
}

// Typing is heard as what came or went; typed over a selection (a refused
// address is left selected), what was typed, not what it replaced.
TEST_F(FocusVoiceTest, TypingOverASelectionSaysWhatWasTyped) {
  desktop::StreamSheet* sheet = openStreams();
  ASSERT_NE(sheet, nullptr);
  sheet->address()->setFocus();
  settle();
  said();
  QTest::keyClicks(sheet->address(), "htp");
  settle();
  EXPECT_EQ(said(), (Strings{"h", "t", "p"}));
  sheet->address()->selectAll();
  QTest::keyClicks(sheet->address(), "ht");
  settle();
  EXPECT_EQ(said(), (Strings{"h", "t"}));
  sheet->address()->setSelection(0, 1);
  QTest::keyClick(sheet->address(), Qt::Key_Backspace);
  settle();
  EXPECT_EQ(said(), Strings{"h"}) << "a selection removed alone is what went";
  sheet->address()->selectAll();
  QTest::keyClick(sheet->address(), Qt::Key_End);
  QTest::keyClicks(sheet->address(), "x");
  settle();
  EXPECT_EQ(said(), Strings{"x"}) << "a selection let go of is not replaced";
  EXPECT_EQ(sheet->address()->text().toStdString(), "tx");
  sheet->reject();
  settle();
}

TEST_F(FocusVoiceTest, WithAReaderNothingIsSaid) {
  core->setNativeMenus(true);
  fakeCore().stations = {{"http://one.test/", "One"}, {"http://two.test/", ""}};
  desktop::StreamSheet* sheet = openStreams();
  ASSERT_NE(sheet, nullptr);
  settle();
  QTest::keyClick(sheet->list(), Qt::Key_Down);
  QTest::keyClick(sheet->list(), Qt::Key_Tab);
  QTest::keyClicks(sheet->address(), "ab");
  settle();
  EXPECT_EQ(said(), Strings{});
  sheet->reject();
  settle();
}

}  // namespace
}  // namespace orv::test
