#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "announcer.h"
#include "fake_core.h"
#include "file_export.h"
#include "form_request.h"
#include "secret_store.h"
#include "session_bus.h"
#include "support/pipe_in_the_way.h"

namespace orv::test {
namespace {

using desktop::FormRequest;

TEST(FormRequest, MissingArraysAndOddKindsGiveTextFields) {
  FormRequest const bare = desktop::makeFormRequest(nullptr, 2, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(bare.fields.size(), 2u);
  for (auto const& f : bare.fields) {
    EXPECT_EQ(f.kind, FormRequest::Kind::Text);
    EXPECT_EQ(f.label, "");
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.selected, 0);
  }
  char const* labels[] = {"Pick", "Tick", nullptr};
  int kinds[] = {3, 2, 7};
  char const* values[] = {"a\nb\nc", "", "word"};
  int numbers[] = {1, 5, 0};
  FormRequest const form = desktop::makeFormRequest("T", 3, labels, kinds, values, numbers, nullptr);
  EXPECT_EQ(form.fields[0].options, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(form.fields[0].text, "");
  EXPECT_EQ(form.fields[0].selected, 1);
  EXPECT_TRUE(form.fields[1].checked);
  EXPECT_EQ(form.fields[2].kind, FormRequest::Kind::Text);
  EXPECT_EQ(form.fields[2].text, "word");
  EXPECT_TRUE(desktop::makeFormRequest("T", -1, labels, kinds, values, numbers, nullptr).fields.empty());
}

TEST(FormRequest, AnswersCarryOneTextAndNumberPerFieldAndArraysEvenWithoutFields) {
  resetFakeCore();
  char const* labels[] = {"Pick", "Tick", "Name"};
  int kinds[] = {3, 2, 0};
  char const* values[] = {"a\nb", "", "ann"};
  int numbers[] = {1, 5, 9};
  fakeCore().formFields = 3;
  desktop::submitForm(fakeHandle(), desktop::makeFormRequest("T", 3, labels, kinds, values, numbers, nullptr), true);
  ASSERT_EQ(fakeCore().answers.size(), 1u);
  EXPECT_EQ(fakeCore().answers[0].texts, (std::vector<std::string>{"", "", "ann"}));
  EXPECT_EQ(fakeCore().answers[0].numbers, (std::vector<int>{1, 1, 0}));

  fakeCore().formFields = 0;
  desktop::submitForm(fakeHandle(), desktop::makeFormRequest("T", 0, nullptr, nullptr, nullptr, nullptr, nullptr), true);
  EXPECT_TRUE(fakeCore().answers[1].ok);
  EXPECT_TRUE(fakeCore().answers[1].arrays) << "NULL arrays would be a cancel";
  desktop::submitForm(fakeHandle(), {}, false);
  EXPECT_FALSE(fakeCore().answers[2].ok);
}

TEST(SecretStore, ReadsCopyOnlyWhatFitsAndAlwaysGiveTheLength) {
  char buffer[1024];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(desktop::readInto([] { return std::nullopt; }, buffer, 1024), 0);
  EXPECT_EQ(desktop::readInto([] { return std::string(2000, 'x'); }, buffer, 1024), 2000);
  EXPECT_EQ(buffer[0], '#') << "too long: nothing copied";
  EXPECT_EQ(desktop::readInto([] { return std::string(100, 'y'); }, buffer, 1024), 100);
  EXPECT_EQ(buffer[99], 'y');
  EXPECT_EQ(buffer[100], '#') << "no terminator";
  EXPECT_EQ(desktop::readInto([] { return std::string(5, 'z'); }, nullptr, 0), 5);
}

TEST(Announcer, TheFirstTextAndTheOneAfterAStopCutIn) {
  std::vector<std::string> out;
  desktop::Announcer a({[&](std::string const& text, void*) {
                          out.push_back(text);
                          return true;
                        },
                        [&] { out.push_back("cancel"); }});
  EXPECT_TRUE(a.say("one", nullptr));
  a.say("two", nullptr);
  a.stop();
  a.say("three", nullptr);
  EXPECT_EQ(out, (std::vector<std::string>{"cancel", "one", "two", "cancel", "cancel", "three"}));
}

// A file dialog over a sheet: whatever the window system does as it closes,
// the sheet has the keyboard back, on the control the player left. It may
// activate the main window; or it may give the sheet the focus while the
// dialog's completion list (a popup) is still open, which Qt ignores: the
// sheet is the focus window, yet there is no active window and the keyboard
// is nowhere (the state is made here as the X11 platform leaves it).
TEST(FileExport, TheWindowUnderTheDialogHasTheFocusBack) {
  struct Case {
    char const* what;
    std::function<void(QWidget& main)> system;
  };
  Case const cases[] = {
      {"the main window activated", [](QWidget& main) { main.activateWindow(); }},
      {"the focus ignored", [](QWidget&) { QApplication::setActiveWindow(nullptr); }},
  };
  for (Case const& c : cases) {
    QWidget main;
    main.show();
    QDialog sheet(&main);
    auto* field = new QLineEdit(&sheet);
    new QLineEdit(&sheet);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet)) << c.what;
    field->setFocus();
    QWidget* given = nullptr;
    QString const chosen = desktop::askOverActiveWindow([&](QWidget* under) {
      given = under;
      c.system(main);
      return QStringLiteral("/tmp/chosen.json");
    });
    EXPECT_EQ(chosen, "/tmp/chosen.json") << c.what;
    EXPECT_EQ(given, &sheet) << c.what << ": the dialog goes over the active window";
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet)) << c.what;
    EXPECT_EQ(QApplication::activeWindow(), &sheet) << c.what;
    EXPECT_EQ(QApplication::focusWidget(), field) << c.what;
  }
}

TEST(FileExport, NamesFromTheCoreAreCutToTheirLastPart) {
  struct Case {
    char const* in;
    char const* out;
  };
  Case const cases[] = {{"history.html", "history.html"}, {"../../etc/passwd", "passwd"}, {"a\\b.txt", "b.txt"},
                        {"a\nb", "a_b"},                   {"", "file"},                  {"dir/", "file"},
                        {"..", "_"}};
  for (Case const& c : cases) EXPECT_EQ(desktop::baseName(c.in).toStdString(), c.out) << c.in;
}

TEST(FileExport, SavesWhereChosenAndNeverLosesTheFileThatWasThere) {
  QTemporaryDir place;
  QString chosen = place.path() + "/key.txt";
  QString suggested;
  desktop::FileExport files(
      [&](QString const&, QString const& s, QString const&) {
        suggested = s;
        return chosen;
      },
      place.path(), nullptr);
  EXPECT_TRUE(files.saveTextFile("../key.txt", "first").saved);
  EXPECT_EQ(suggested, place.path() + "/key.txt");
  EXPECT_TRUE(files.saveTextFile("key.txt", "second").saved);
  QFile read(chosen);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), QByteArray("second"));
  read.close();

  // The history page is prepared in the private folder, readable by its owner only.
  chosen = place.path() + "/my history.html";
  desktop::SaveOutcome const history = files.saveHistory("history.html", "<p>hi</p>");
  EXPECT_TRUE(history.saved);
  EXPECT_EQ(history.savedName, "my history.html") << "the name the player chose";
  QFileInfo const folder(files.privateFolder());
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

  // A prepared file that cannot be read: the failure is said, the old file stays.
  chosen = place.path() + "/key.txt";
  desktop::SaveOutcome const failed = files.exportFile(place.path() + "/missing.json", {}, "platform.settings_export_failed");
  EXPECT_FALSE(failed.saved);
  EXPECT_STREQ(failed.failurePhrase, "platform.settings_export_failed");
  // Nor one that is no regular file: a pipe in its place is never waited on,
  // a link to a device never read.
  {
    orv::test::PipeInTheWay pipe((place.path() + "/pipe.json").toStdString());
    EXPECT_FALSE(files.exportFile(place.path() + "/pipe.json", {}, "platform.settings_export_failed").saved);
    EXPECT_FALSE(pipe.heldSomeone()) << "the window waited on a pipe";
  }
  ASSERT_TRUE(QFile::link("/dev/zero", place.path() + "/zero.json"));
  EXPECT_FALSE(files.exportFile(place.path() + "/zero.json", {}, "platform.settings_export_failed").saved);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  EXPECT_EQ(read.readAll(), QByteArray("second"));

  chosen.clear();  // cancelled: silent
  desktop::SaveOutcome const cancelled = files.saveHistory("history.html", "<p>");
  EXPECT_FALSE(cancelled.saved);
  EXPECT_EQ(cancelled.failurePhrase, nullptr);
}

// A key file is offered under a free name (a second account of the same
// name never replaces the first one's key) and, like the history, is
// readable by its owner only whatever the umask.
TEST(FileExport, KeysAndHistoriesAreOwnerOnlyAndAKeyIsOfferedAFreeName) {
  QTemporaryDir place;
  QString suggested;
  QString chosen;
  desktop::FileExport files(
      [&](QString const&, QString const& s, QString const&) {
        suggested = s;
        return chosen.isEmpty() ? s : chosen;
      },
      place.path(), nullptr);
  QFile::Permissions const others =
      QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
  mode_t const before = ::umask(0);
  EXPECT_EQ(files.saveTextFile("Orvane recovery key A.B.txt", "first").savedName, "Orvane recovery key A.B.txt");
  EXPECT_EQ(files.saveTextFile("Orvane recovery key A.B.txt", "second").savedName,
            "Orvane recovery key A.B (2).txt");
  EXPECT_EQ(suggested, place.path() + "/Orvane recovery key A.B (2).txt");
  chosen = place.path() + "/my own name.txt";  // the player's choice in the dialog
  EXPECT_EQ(files.saveTextFile("Orvane recovery key A.B.txt", "third").savedName, "my own name.txt");
  chosen = place.path() + "/history.html";
  EXPECT_TRUE(files.saveHistory("history.html", "<p>private</p>").saved);
  ::umask(before);
  for (QString const name :
       {"Orvane recovery key A.B.txt", "Orvane recovery key A.B (2).txt", "my own name.txt", "history.html"}) {
    QFileInfo const info(place.path() + "/" + name);
    EXPECT_TRUE(info.exists()) << name.toStdString();
    EXPECT_EQ(info.permissions() & others, 0) << name.toStdString();
  }
}

// A reader is the player's own process, in the player's session, of a name
// the window knows; any other process, the name on a process of another
// user or in another session (a second desktop), is none.
TEST(ScreenReaderWatch, AReaderIsAKnownProcessOfThePlayersSession) {
  QTemporaryDir processes;
  ASSERT_TRUE(processes.isValid());
  auto add = [&](char const* pid, char const* name, QByteArray const& bus) {
    QDir(processes.path()).mkdir(QString::fromLatin1(pid));
    QFile comm(processes.filePath(QString::fromLatin1(pid) + "/comm"));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    comm.write(name);
    QFile environment(processes.filePath(QString::fromLatin1(pid) + "/environ"));
    ASSERT_TRUE(environment.open(QIODevice::WriteOnly));
    QByteArray const entries[] = {"HOME=/home/ann", "DBUS_SESSION_BUS_ADDRESS=" + bus, "LANG=C"};
    for (QByteArray const& entry : entries) environment.write(entry + '\0');
  };
  QByteArray const ours = "unix:path=/run/user/1000/bus";
  add("1", "bash\n", ours);
  add("self", "orca\n", ours);  // not a process number
  add("77", "orca\n", "unix:path=/tmp/another-session");
  EXPECT_FALSE(desktop::readerProcessRuns(processes.path(), ::getuid(), ours));
  add("4242", "orca\n", ours);
  EXPECT_TRUE(desktop::readerProcessRuns(processes.path(), ::getuid(), ours));
  EXPECT_FALSE(desktop::readerProcessRuns(processes.path(), ::getuid() + 1, ours)) << "another user's reader";
}

}  // namespace
}  // namespace orv::test
