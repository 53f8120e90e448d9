// The window's own sheets and views over the real core, walked with keys:
// what reaches speech (what speech-dispatcher is handed) as each opens, as
// the focus moves in it and as a value changes. Without a screen reader the
// window says its controls itself; with one, the reader reads them and the
// window says none of that (one voice per line).

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "key_translation.h"
#include "main_window.h"
#include "play_steps.h"
#include "root_view.h"
#include "support/server/game_server.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

namespace keys = desktop::keys;
using Lines = std::vector<std::string>;

// What the window hands to speech, in order.
struct Heard {
  Lines lines;
  std::size_t mark = 0;
  // The lines since the last call, a history entry's time and the manual's
  // path written as "<path>".
  Lines fresh() {
    static std::regex const time(R"( \d\d:\d\d:\d\d$)");
    static std::regex const path(R"(/\S*orvane\.html)");
    Lines out;
    for (std::size_t i = mark; i < lines.size(); ++i)
      out.push_back(std::regex_replace(std::regex_replace(lines[i], time, ""), path, "<path>"));
    mark = lines.size();
    return out;
  }
};

SessionOptions speaking(std::shared_ptr<Heard> const& heard, bool reader, std::string server = {}) {
  SessionOptions options;
  options.nativeMenus = reader;
  options.server = std::move(server);
  options.services.speak = [heard](std::string const& text, void*) {
    heard->lines.push_back(text);
    return false;  // no report: the core times each line itself
  };
  // No program on this system opens the manual: its path is shown.
  options.services.openFile = [](std::string const&) { return false; };
  return options;
}

// Keys to whatever window has the keyboard (a sheet over the main window),
// as the window system sends them.
void key(DesktopSession& s, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, QString const& text = {}) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QWindow* window = focus->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QCoreApplication::sendEvent(window, &release);
  s.pump(3);
}

// One step of a walk: what the player does, and what then reaches speech.
// `program`: the program's own lines, said with or without a reader (not
// looked at with one: its menus are the reader's then); unset, only the end
// of what is said is looked at. `window`: what the window says of its
// controls where no reader runs.
struct Step {
  char const* what;
  std::function<void(DesktopSession&)> act;
  std::optional<Lines> program;
  Lines window;
};

void walk(DesktopSession& s, Heard& heard, bool reader, std::vector<Step> const& steps) {
  for (Step const& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(s);
    if (::testing::Test::HasFatalFailure()) return;
    // Every line said, each at its pace.
    s.pump(1500);
    Lines const said = heard.fresh();
    if (reader) {
      for (std::string const& line : step.window)
        EXPECT_EQ(std::count(said.begin(), said.end(), line), 0) << "said over the reader: " << line;
      continue;
    }
    if (step.program) {
      Lines expected = *step.program;
      expected.insert(expected.end(), step.window.begin(), step.window.end());
      EXPECT_EQ(said, expected);
    } else {
      ASSERT_GE(said.size(), step.window.size()) << ::testing::PrintToString(said);
      EXPECT_EQ(Lines(said.end() - static_cast<std::ptrdiff_t>(step.window.size()), said.end()), step.window);
    }
  }
}

auto typing(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = {}, int times = 1) {
  return [=](DesktopSession& s) {
    for (int i = 0; i < times; ++i) key(s, qtKey, mods, text);
  };
}

class WindowVoice : public ::testing::TestWithParam<bool> {};

// The settings, the radio stations, the history and the manual's path, in
// one run from the main menu.
TEST_P(WindowVoice, TheSheetsAndTheHistorySayTheirControls) {
  bool const reader = GetParam();
  auto heard = std::make_shared<Heard>();
  DesktopSession s(speaking(heard, reader));
  toMainMenu(s);
  if (HasFatalFailure()) return;
  s.pump(1500);
  heard->fresh();
  // The history is a page to read: its help names the reading keys.
  std::string const help = s.phrase("platform.history_view_help");
  walk(s, *heard, reader,
       {
           {"Ctrl+, opens the settings", [](DesktopSession& s) { s.window().settingsAction()->trigger(); }, Lines{},
            {"Settings", "Language, combo box, English"}},
           {"Tab", typing(Qt::Key_Tab), Lines{}, {"Ask before quitting, check box, checked"}},
           {"Space", typing(Qt::Key_Space, Qt::NoModifier, " "), Lines{}, {"not checked"}},
           {"Tab to the first volume", typing(Qt::Key_Tab, Qt::NoModifier, {}, 6), Lines{},
            {"Maximize the window at start, check box, checked", "Export settings…, button",
             "Import settings…, button", "Restore the defaults, button", "Sound output, combo box, System default",
             "Effects volume, slider, 100 %"}},
           // The volume's new value is the program's, with a reader too.
           {"Down", typing(Qt::Key_Down), Lines{"95 %"}, {}},
           {"Shift+Tab", typing(Qt::Key_Backtab, Qt::ShiftModifier), Lines{},
            {"Sound output, combo box, System default"}},
           {"Escape", typing(Qt::Key_Escape), std::nullopt, {}},
           {"Ctrl+P opens the radio stations",
            [](DesktopSession& s) { s.press(Qt::Key_P, keys::letter('p'), Qt::ControlModifier); }, Lines{},
            {"Internet radio", "Address of a station, text"}},
           // What is typed, and what is taken back.
           {"a", typing(Qt::Key_A, Qt::NoModifier, "a"), Lines{}, {"a"}},
           {"Space", typing(Qt::Key_Space, Qt::NoModifier, " "), Lines{}, {"space"}},
           {"Backspace", typing(Qt::Key_Backspace), Lines{}, {"space"}},
           // The caret's moves: the character it comes to, the word with
           // Ctrl, blank past the end.
           {"b c", [](DesktopSession& s) {
              key(s, Qt::Key_B, Qt::NoModifier, "b");
              key(s, Qt::Key_Space, Qt::NoModifier, " ");
              key(s, Qt::Key_C, Qt::NoModifier, "c");
            }, Lines{}, {"b", "space", "c"}},
           {"Home", typing(Qt::Key_Home), Lines{}, {"a"}},
           {"Right", typing(Qt::Key_Right), Lines{}, {"b"}},
           {"Right", typing(Qt::Key_Right), Lines{}, {"space"}},
           {"End", typing(Qt::Key_End), Lines{}, {"blank"}},
           {"Ctrl+Left", typing(Qt::Key_Left, Qt::ControlModifier), Lines{}, {"c"}},
           {"Ctrl+Left", typing(Qt::Key_Left, Qt::ControlModifier), Lines{}, {"ab"}},
           // Back on the main menu, its line is said again.
           {"Escape", typing(Qt::Key_Escape), Lines{"Play alone"}, {}},
           {"Ctrl+5 shows the history",
            [](DesktopSession& s) { s.press(Qt::Key_5, 14, Qt::ControlModifier); }, Lines{"History"},
            {"Spoken lines, text, read only, " + s.phrase("platform.menu_help")}},
           {"Up", typing(Qt::Key_Up), Lines{}, {s.phrase("platform.headphones")}},
           {"Up", typing(Qt::Key_Up), Lines{}, {s.phrase("platform.welcome")}},
           {"Shift+F1", [](DesktopSession& s) { s.press(Qt::Key_F1, keys::F1, Qt::ShiftModifier); }, Lines{help}, {}},
           {"Ctrl+1", [](DesktopSession& s) { s.press(Qt::Key_1, 10, Qt::ControlModifier); }, std::nullopt, {}},
           // The path is the program's line; the sheet reads its field
           // without it, then with it when the focus comes back.
           {"F1 finds no program for the manual", [](DesktopSession& s) { s.press(Qt::Key_F1, keys::F1); },
            Lines{"Manual page: <path>. Open it in a web browser, such as w3m or lynx in a terminal."},
            {"Manual page", "Path of the page, to copy, text, read only"}},
           {"Tab", typing(Qt::Key_Tab), Lines{}, {"OK, button"}},
           {"Shift+Tab", typing(Qt::Key_Backtab, Qt::ShiftModifier), Lines{},
            {"Path of the page, to copy, text, read only, <path>"}},
       });
  if (reader) return;
  // What was typed is said, and kept out of the debug log.
  std::string log;
  EXPECT_TRUE(s.pumpUntil([&] {
    log = readFile(s.dataDir() / "debug.txt");
    return log.find("[private, 5 bytes]") != std::string::npos;  // "space"
  })) << "no typed text said privately";
  EXPECT_FALSE(std::regex_search(log, std::regex(R"(speech: say[^\n]* (a|space)\n)")));
}

// A list shown in the window has a row beginning with `text`.
bool listShows(DesktopSession& s, char const* text) {
  for (QAbstractItemView* view : s.window().findChildren<QAbstractItemView*>()) {
    QAbstractItemModel* model = view->model();
    if (view->isVisible() && model && model->rowCount() > 0 &&
        !model->match(model->index(0, 0), Qt::DisplayRole, QString::fromUtf8(text), 1, Qt::MatchStartsWith).isEmpty())
      return true;
  }
  return false;
}

// A form the core asks for (its title, its fields, what is typed, never a
// password's characters), then a view of lists once signed in.
TEST_P(WindowVoice, TheSignInFormAndTheFriendsViewSayTheirControls) {
  bool const reader = GetParam();
  GameServer server;
  server.addAccount("Ann", "secret1234");
  for (char const* name : {"Bob", "Carl"}) {
    server.addAccount(name, "secret1234");
    server.befriend("Ann", name);
  }
  auto heard = std::make_shared<Heard>();
  DesktopSession s(speaking(heard, reader, server.url()));
  toMainMenu(s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s.choose(s.phrase("platform.online")));
  ASSERT_TRUE(s.pumpUntilAnswered([&] { return s.core().picture().title == s.phrase("platform.account_menu"); }));
  auto const typed = [](std::string const& text) {
    return [text](DesktopSession& s) {
      for (char c : text) key(s, Qt::Key_A + (std::toupper(c) - 'A'), Qt::NoModifier, QString(QChar(c)));
    };
  };
  walk(s, *heard, reader,
       {
           {"Sign in", [](DesktopSession& s) { ASSERT_TRUE(s.choose(s.phrase("platform.login"))); }, std::nullopt,
            {"Sign in", "Account name, text"}},
           {"A", typing(Qt::Key_A, Qt::ShiftModifier, "A"), Lines{}, {"A"}},
           {"nn", typed("nn"), Lines{}, {"n", "n"}},
           {"Tab", typing(Qt::Key_Tab), Lines{}, {"Password, password text"}},
           {"x", typed("x"), Lines{}, {}},
           {"Backspace", typing(Qt::Key_Backspace), Lines{}, {}},
           {"Tab", typing(Qt::Key_Tab), Lines{}, {"Stay signed in on this computer, check box, checked"}},
           {"Shift+Tab", typing(Qt::Key_Backtab, Qt::ShiftModifier), Lines{}, {"Password, password text"}},
           {"the password", typed("secret1234"), Lines{}, {}},
           {"Enter signs in",
            [](DesktopSession& s) {
              key(s, Qt::Key_Return);
              ASSERT_TRUE(s.pumpUntilAnswered([&] { return s.core().picture().title.find("Ann") != std::string::npos; }));
            },
            std::nullopt, {}},
           {"Ctrl+4 shows the friends",
            [](DesktopSession& s) {
              s.press(Qt::Key_4, 13, Qt::ControlModifier);
              // The server's list, not "Loading…", however slow the machine.
              ASSERT_TRUE(s.pumpUntilAnswered([&] { return listShows(s, "Bob"); }));
            },
            Lines{"Friends"}, {"Section, combo box, Friends"}},
           {"Tab", typing(Qt::Key_Tab), Lines{}, {"People, list, Bob, offline"}},
           // A view's list says the row its keys move to.
           {"Down", [](DesktopSession& s) { s.press(Qt::Key_Down, keys::Down); }, Lines{}, {"Carl, offline"}},
           {"Up", [](DesktopSession& s) { s.press(Qt::Key_Up, keys::Up); }, Lines{}, {"Bob, offline"}},
           {"End", [](DesktopSession& s) { s.press(Qt::Key_End, keys::End); }, Lines{}, {"Carl, offline"}},
           {"Home", [](DesktopSession& s) { s.press(Qt::Key_Home, keys::Home); }, Lines{}, {"Bob, offline"}},
       });
}

// Quitting from the main menu: the program's last word is said once and
// logged, and the window closes a short moment later, not before it.
TEST_P(WindowVoice, QuittingFromTheMenuSaysGoodbyeBeforeTheWindowCloses) {
  auto heard = std::make_shared<Heard>();
  SessionOptions options = speaking(heard, GetParam());
  int quits = 0;
  options.services.quit = [&quits] { ++quits; };
  DesktopSession s(options);
  toMainMenu(s);
  if (HasFatalFailure()) return;
  std::string const goodbye = s.phrase("platform.goodbye");
  ASSERT_TRUE(s.choose(s.phrase("platform.quit")));
  ASSERT_TRUE(s.pumpUntil([&] { return s.core().picture().title == s.phrase("platform.quit_confirm"); }));
  ASSERT_TRUE(s.choose(s.phrase("platform.yes")));
  ASSERT_TRUE(s.pumpUntil([&] { return std::count(heard->lines.begin(), heard->lines.end(), goodbye) > 0; }, 1))
      << "no goodbye said";
  EXPECT_EQ(quits, 0) << "closed before the goodbye was heard";
  EXPECT_TRUE(s.pumpUntil([&] { return quits > 0; }, 3)) << "the window kept open";
  s.pump(50);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(std::count(heard->lines.begin(), heard->lines.end(), goodbye), 1);
  std::regex const logged("speech: say[^\\n]* " + goodbye + "\n");
  EXPECT_TRUE(std::regex_search(readFile(s.dataDir() / "debug.txt"), logged)) << "the goodbye is not in the log";
}

INSTANTIATE_TEST_SUITE_P(Reader, WindowVoice, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                           return std::string(info.param ? "WithAReader" : "WithoutAReader");
                         });

}  // namespace
}  // namespace orv::test
