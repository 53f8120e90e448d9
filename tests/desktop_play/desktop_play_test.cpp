// The desktop window over the real core, driven with keys as the window
// system sends them: the menus as a screen reader's lists, an archery match
// with its target (both saved as pictures in the build tree), and the
// game-server connection through the desktop's own links.

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "api/api_instance.h"
#include "audio_list.h"
#include "target_view.h"
#include "desktop_session.h"
#include "play_steps.h"
#include "form_sheet.h"
#include "game_view.h"
#include "key_translation.h"
#include "net/online_client.h"
#include "history_view.h"
#include "leaderboard_view.h"
#include "root_view.h"
#include "settings_sheet.h"
#include "volume_slider.h"
#include "support/server/game_server.h"

namespace orv::test {
namespace {

namespace keys = desktop::keys;

// Whether these lines tell of an arrow's landing: its points or a miss.
bool tellsOfALanding(DesktopSession& s, std::vector<std::string> const& lines) {
  std::vector<std::string> landings;
  for (int i = 1; i <= 4; ++i) landings.push_back(s.phrase(("archery.ten_" + std::to_string(i)).c_str()));
  for (int i = 1; i <= 3; ++i) landings.push_back(s.phrase(("archery.miss_" + std::to_string(i)).c_str()));
  std::regex const points(R"(\d+ points?\.)");
  for (std::string const& line : lines)
    if (std::find(landings.begin(), landings.end(), line) != landings.end() || std::regex_match(line, points))
      return true;
  return false;
}

bool shotHeard(DesktopSession& s) { return tellsOfALanding(s, s.core().picture().subtitles); }

TEST(DesktopPlay, FromTheMainMenuToAnArrowWithPicturesOfBoth) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(s.core().picture().showsMenu());
  EXPECT_TRUE(s.window().root()->gameView()->list()->isVisible());
  s.pump(10);  // the title follows ten times a second
  EXPECT_EQ(s.window().windowTitle().toStdString().rfind("Orvane", 0), 0u);
  std::string const menu = s.screenshot("main_menu");
  EXPECT_GT(QFileInfo(QString::fromStdString(menu)).size(), 1000);

  ASSERT_TRUE(s.choose(s.phrase("platform.games")));
  ASSERT_TRUE(s.choose(s.phrase("platform.table_create")));
  ASSERT_TRUE(s.choose(s.phrase("platform.category_skill")));
  ASSERT_TRUE(s.choose(s.phrase("archery.game")));
  ASSERT_TRUE(s.choose(s.phrase("platform.level_beginner")));
  s.press(Qt::Key_B, keys::letter('b'));  // a bot joins
  ASSERT_TRUE(s.choose(s.phrase("platform.table_start")));
  ASSERT_TRUE(pumpThroughLoading(s, [&] { return s.core().picture().target.shown; }));
  EXPECT_TRUE(s.window().root()->gameView()->target()->isVisible());

  // Space held draws and aims, through repeats Qt marks and X's unmarked
  // release and press pairs alike; the picture is taken while aiming.
  s.pump(50);
  s.down(Qt::Key_Space, keys::Space);
  for (int i = 0; i < 60; ++i) s.down(Qt::Key_Space, keys::Space, Qt::NoModifier, true);
  for (int i = 0; i < 60; ++i) {
    s.repeatUnmarked(Qt::Key_Space, keys::Space);
    ASSERT_TRUE(s.core().isHeld(8)) << "let go at repeat " << i;
  }
  EXPECT_TRUE(s.pumpUntil([&] { return s.core().picture().target.aiming; }, 3));
  std::string const game = s.screenshot("game_in_progress");
  EXPECT_GT(QFileInfo(QString::fromStdString(game)).size(), 1000);
  s.screenshot("archery_aim");
  std::size_t const before = historySize(s);
  s.up(Qt::Key_Space, keys::Space);
  EXPECT_TRUE(s.pumpUntil([&] { return !s.core().isHeld(8); }, 1));
  // The landing is in the history at once, though the welcome lines may
  // still be spoken before it.
  EXPECT_TRUE(s.pumpUntil([&] { return tellsOfALanding(s, saidSince(s, before)); }, 5)) << "the release shoots";
}

TEST(DesktopPlay, WithoutAScreenReaderTheCoreMovesInItsMenus) {
  DesktopSession s({.nativeMenus = false});
  toMainMenu(s);
  if (HasFatalFailure()) return;
  int const before = s.core().picture().selected;
  s.press(Qt::Key_Down, keys::Down);
  s.pump(2);
  EXPECT_EQ(s.core().picture().selected, before + 1);
  s.press(Qt::Key_End, keys::End);
  s.pump(2);
  EXPECT_EQ(s.core().picture().selected, static_cast<int>(s.core().picture().lines.size()) - 1);
}

TEST(DesktopPlay, TheSettingsLineOpensTheSheetAndTheSideViewsShowTheCoresLists) {
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s.choose(s.phrase("platform.settings")));
  s.pump(2);
  desktop::SettingsSheet* sheet = s.window().root()->settingsSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->language()->itemText(1).toStdString(), "Français");
  s.pump(2);
  s.screenshot("settings_sheet", sheet);
  orv_handle* core = s.core().handle();
  EXPECT_EQ(sheet->volume(6)->value(), orv_get_volume(core, 5));
  sheet->volume(6)->setValue(150);
  for (QPushButton* b : sheet->findChildren<QPushButton*>())
    if (b->text().toStdString() == s.phrase("platform.ok")) b->click();
  s.pump(2);
  EXPECT_EQ(s.window().root()->settingsSheet(), nullptr);
  EXPECT_EQ(orv_get_volume(core, 5), 150);

  // Ctrl+0: the offline board of this computer, since nobody is signed in.
  s.press(Qt::Key_0, 19, Qt::ControlModifier);
  s.pump(2);
  auto* board = qobject_cast<desktop::LeaderboardView*>(s.window().root()->sideView());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(s.core().leaderboardMode(), "offline");
  EXPECT_FALSE(board->board()->lines().empty());
  s.pump(2);
  s.screenshot("side_view_leaderboard");

  // Ctrl+5: the spoken history, every entry of the core's page.
  s.press(Qt::Key_5, 14, Qt::ControlModifier);
  s.pump(2);
  auto* history = qobject_cast<desktop::HistoryView*>(s.window().root()->sideView());
  ASSERT_NE(history, nullptr);
  EXPECT_GT(history->shownEntries(), 3u);
  EXPECT_EQ(history->shownEntries(), desktop::HistoryView::entries(orv_history_html(core)).size());
  EXPECT_TRUE(history->toPlainText().contains(QString::fromStdString(s.phrase("platform.welcome"))));
  s.pump(2);
  s.screenshot("history_page");
}

// Reached through the desktop's links; the window's way out (as when it is
// closed) says goodbye, then closes with "going away".
TEST(DesktopPlay, TheGameServerIsReachedThroughTheDesktopsLinks) {
  GameServer server;
  {
    DesktopSession s({.server = server.url()});
    // The core's time goes at the pace of the network's.
    auto const inRealTime = [&] {
      s.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    s.core().handle()->online->connect("en");
    auto const hello = server.expect("hello", {}, std::chrono::seconds(10), inRealTime);
    ASSERT_TRUE(hello) << "no hello reached the server";
    EXPECT_EQ((*hello)["language"], "en");
    ASSERT_TRUE(server.waitFor([&] { return s.core().handle()->online->status == net::Status::Connected; },
                               std::chrono::seconds(10), inRealTime));
  }
  EXPECT_TRUE(server.waitFor([&] { return server.clientCloseCode(1) != 0; }));
  EXPECT_EQ(server.received("bye").size(), 1u);
  // "Going away", or the echo of the server's own close: it closes on "bye",
  // and its close frame may reach the client before the client's goes out.
  EXPECT_THAT(server.clientCloseCode(1), ::testing::AnyOf(1001, 1000));
}

// Pumps the window at the pace of the network until `done` holds, at most
// `seconds` of real time.
bool inRealTime(DesktopSession& s, std::function<bool()> const& done, int seconds = 10) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (done()) return true;
    s.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Online, on the account menu, the scripted server knowing "Ann".
void toAccountMenu(DesktopSession& s) {
  toMainMenu(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(s.choose(s.phrase("platform.online")));
  ASSERT_TRUE(inRealTime(s, [&] { return s.core().picture().title == s.phrase("platform.account_menu"); }))
      << s.core().picture().title;
}

// The sign-in sheet open on the account menu: the name typed where it is
// empty, the password typed, OK clicked. The answer is the name the sheet
// held before typing.
std::optional<std::string> submitSignIn(DesktopSession& s, char const* password) {
  desktop::FormSheet* sheet = s.window().root()->formSheet();
  if (!sheet) return std::nullopt;
  QList<QLineEdit*> const fields = sheet->findChildren<QLineEdit*>();
  if (fields.size() != 2) return std::nullopt;
  std::string const shownName = fields[0]->text().toStdString();
  if (!fields[1]->text().isEmpty()) return "a password was kept";
  if (fields[0]->text().isEmpty()) fields[0]->setText(QStringLiteral("Ann"));
  fields[1]->setText(QString::fromUtf8(password));
  for (QPushButton* b : sheet->findChildren<QPushButton*>())
    if (b->text().toStdString() == s.phrase("platform.ok")) b->click();
  return shownName;
}

TEST(DesktopPlay, SignsInThroughTheFormSheetsAndReachesTheCasino) {
  GameServer server;
  server.addAccount("Ann", "secret1234");
  DesktopSession s({.server = server.url()});
  toAccountMenu(s);
  if (HasFatalFailure()) return;

  // Sign in: the form sheet's fields typed, OK clicked.
  auto const signIn = [&](char const* password) -> std::optional<std::string> {
    if (!s.choose(s.phrase("platform.login"))) return std::nullopt;
    if (!inRealTime(s, [&] { return s.window().root()->formSheet() != nullptr; }, 3)) return std::nullopt;
    return submitSignIn(s, password);
  };
  std::filesystem::path const log = s.dataDir() / "debug.txt";
  auto const logged = [&log] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::size_t const before = logged().size();
  EXPECT_EQ(signIn("wrong-one"), std::optional<std::string>(""));
  desktop::FormSheet* const first = s.window().root()->formSheet();
  std::string const refused = s.phrase("platform.account_wrong_credentials");
  ASSERT_TRUE(inRealTime(s, [&] { return logged().find(refused, before) != std::string::npos; }))
      << "no refusal heard";

  // The refused form is open again with the name typed before, never the
  // password, the focus on the password to change.
  ASSERT_TRUE(inRealTime(s, [&] {
    desktop::FormSheet* const sheet = s.window().root()->formSheet();
    return sheet && sheet != first;
  }, 3)) << "the refused form not asked again";
  QList<QLineEdit*> const again = s.window().root()->formSheet()->findChildren<QLineEdit*>();
  ASSERT_EQ(again.size(), 2);
  EXPECT_EQ(again[0]->text().toStdString(), "Ann");
  EXPECT_TRUE(again[1]->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), again[1]);
  again[1]->setText(QStringLiteral("secret1234"));
  for (QPushButton* b : s.window().root()->formSheet()->findChildren<QPushButton*>())
    if (b->text().toStdString() == s.phrase("platform.ok")) b->click();
  ASSERT_TRUE(inRealTime(s, [&] { return s.core().handle()->online->ownName == "Ann"; })) << "not signed in";
  ASSERT_TRUE(inRealTime(s, [&] { return s.core().picture().title.find("Ann") != std::string::npos; }))
      << s.core().picture().title;
  // The casino came after the sheet closed: the program names it, and the
  // window's title, which a busy reader may read however late, names no
  // page until the player's key on it; then it follows the page again.
  auto const title = [&] { return s.window().windowTitle().toStdString(); };
  EXPECT_EQ(title(), "Orvane");
  s.core().pressAction(ORV_ACTION_DOWN);
  EXPECT_TRUE(inRealTime(s, [&] { return title() == "Orvane - " + s.core().picture().title; }))
      << "the casino's title names it: " << title();
}

// The sign-in sheet left open over two idle minutes of the window's time:
// meanwhile the core keeps its connection (its pings reach the server and
// the server's ping is answered), and the sheet then signs in.
TEST(DesktopPlay, TheSignInSheetLeftOpenKeepsTheConnection) {
  GameServer server;
  server.addAccount("Ann", "secret1234");
  DesktopSession s({.server = server.url()});
  toAccountMenu(s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s.choose(s.phrase("platform.login")));
  ASSERT_TRUE(inRealTime(s, [&] { return s.window().root()->formSheet() != nullptr; }, 3));
  desktop::FormSheet* const sheet = s.window().root()->formSheet();
  std::size_t const pingsBefore = server.received("ping").size();
  // A second of the window's time each tick.
  auto const held = [&] {
    s.pump(1, 1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };

  server.send({{"t", "ping"}, {"id", 77}});
  EXPECT_TRUE(server.expect("pong", [](auto const& m) { return m.value("id", 0) == 77; }, std::chrono::seconds(10),
                            held));
  for (int i = 0; i < 130; ++i) held();
  EXPECT_TRUE(server.waitFor([&] { return server.received("ping").size() >= pingsBefore + 6; },
                             std::chrono::seconds(10), held));
  EXPECT_EQ(s.window().root()->formSheet(), sheet);
  EXPECT_EQ(server.openConnections(), 1);

  EXPECT_EQ(submitSignIn(s, "secret1234"), std::optional<std::string>(""));
  EXPECT_TRUE(inRealTime(s, [&] { return s.core().handle()->online->ownName == "Ann"; })) << "not signed in";
}

// From the main menu, the account "Zoe" made through the form sheet: its
// fields filled, OK clicked.
void registerZoe(DesktopSession& s) {
  toAccountMenu(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(s.choose(s.phrase("platform.register")));
  ASSERT_TRUE(inRealTime(s, [&] { return s.window().root()->formSheet() != nullptr; }, 3));
  QList<QLineEdit*> const fields = s.window().root()->formSheet()->findChildren<QLineEdit*>();
  ASSERT_EQ(fields.size(), 3);
  fields[0]->setText(QStringLiteral("Zoe"));
  fields[1]->setText(QStringLiteral("password1"));
  fields[2]->setText(QStringLiteral("password1"));
  for (QPushButton* b : s.window().root()->formSheet()->findChildren<QPushButton*>())
    if (b->text().toStdString() == s.phrase("platform.ok")) b->click();
}

// Registering in the window: the recovery key's save dialog, opened once
// the core's call is over, stays open over two idle minutes of the window's
// time, its loop ticking. Meanwhile the core keeps its connection (its pings
// reach the server) and says nothing of the key; once the dialog answers,
// the notice is said once, naming the file the player chose. What the
// dialog is for is said before it opens.
TEST(DesktopPlay, TheKeysSaveDialogLeftOpenKeepsTheConnection) {
  GameServer server;
  DesktopSession* session = nullptr;
  int dialogs = 0;
  bool dialogInCore = true;
  std::size_t pingsBefore = 0;
  std::size_t pingsInDialog = 0;
  std::size_t noticesInDialog = 0;
  std::string const chosen = "Zoe key.txt";
  auto const notices = [&] {
    std::vector<std::string> const said = saidSince(*session, 0);
    return static_cast<std::size_t>(std::count_if(said.begin(), said.end(), [&](std::string const& line) {
      return line.find("recovery key is") != std::string::npos;
    }));
  };
  SessionOptions options{.server = server.url()};
  std::vector<std::string> saidBeforeDialog;
  options.services.saveTextFile = [&](std::string const&, std::string const&) {
    ++dialogs;
    saidBeforeDialog = saidSince(*session, 0);
    dialogInCore = session->core().inCore();
    pingsBefore = server.received("ping").size();
    // The dialog's loop: a second of the window's time each tick.
    auto const held = [&] {
      session->pump(1, 1.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int i = 0; i < 130; ++i) held();
    server.waitFor([&] { return server.received("ping").size() >= pingsBefore + 6; }, std::chrono::seconds(10), held);
    pingsInDialog = server.received("ping").size() - pingsBefore;
    noticesInDialog = notices();
    return desktop::SaveOutcome{true, nullptr, chosen, "/home/zoe/" + chosen};
  };
  DesktopSession s(options);
  session = &s;
  registerZoe(s);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(inRealTime(s, [&] { return dialogs == 1; }, 10)) << "no save dialog";
  EXPECT_FALSE(dialogInCore);
  EXPECT_EQ(std::count(saidBeforeDialog.begin(), saidBeforeDialog.end(), s.phrase("platform.recovery_choose_file")), 1)
      << "what the dialog is for, said before it opens";
  EXPECT_GE(pingsInDialog, 6u);
  EXPECT_EQ(noticesInDialog, 0u) << "the notice waits for the file's name";
  ASSERT_TRUE(inRealTime(s, [&] { return notices() == 1; }, 3));
  s.pump(20);
  std::vector<std::string> const said = saidSince(s, 0);
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [&](std::string const& line) { return line.find(chosen) != std::string::npos; }),
            1);
  EXPECT_EQ(notices(), 1u);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(server.openConnections(), 1);
  EXPECT_EQ(s.core().handle()->online->status, net::Status::Connected);
}


// The connection lost while the recovery key's save dialog is open: the
// loss is said then, once, the dialog still open, not when the player goes
// on from the key; Continue then reconnects, back to the casino.
TEST(DesktopPlay, ALossUnderTheKeysSaveDialogIsSaidWhileItIsOpen) {
  GameServer server;
  DesktopSession* session = nullptr;
  std::size_t lossesInDialog = 0;
  auto const losses = [&] {
    std::vector<std::string> const said = saidSince(*session, 0);
    return static_cast<std::size_t>(std::count_if(said.begin(), said.end(), [&](std::string const& line) {
      return line.find(session->phrase("platform.online_reconnecting")) != std::string::npos ||
             line.find(session->phrase("platform.online_lost")) != std::string::npos;
    }));
  };
  SessionOptions options{.server = server.url()};
  options.services.saveTextFile = [&](std::string const&, std::string const&) {
    server.drop();
    auto const held = [&] {
      session->pump(1, 0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    server.waitFor([&] { return losses() > 0; }, std::chrono::seconds(10), held);
    lossesInDialog = losses();
    return desktop::SaveOutcome{true, nullptr, "Zoe key.txt", "/home/zoe/Zoe key.txt"};
  };
  DesktopSession s(options);
  session = &s;
  registerZoe(s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(inRealTime(s, [&] { return lossesInDialog > 0; }, 15)) << "the loss waited for the dialog's answer";
  EXPECT_EQ(lossesInDialog, 1u);
  s.pump(20);
  EXPECT_EQ(losses(), 1u) << "said once";
  ASSERT_TRUE(s.choose(s.phrase("platform.continue")));
  std::string const casino = s.phrase("platform.casino_title").substr(0, 6);
  EXPECT_TRUE(inRealTime(s, [&] { return s.core().picture().title.starts_with(casino); }, 10))
      << s.core().picture().title;
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Every game registered, reached in the window from the main menu through
// the menus' lists and started at its local table.
class EveryGame : public ::testing::TestWithParam<GameRoad> {};

TEST_P(EveryGame, StartsInTheWindow) {
  GameRoad const road = GetParam();
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(startLocalTable(s, road)) << "at " << s.core().picture().title;
  s.pump(100);
  EXPECT_TRUE(s.core().handle() != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Games, EveryGame,
                         ::testing::Values(GameRoad{"archery", "skill", "archery.game", "platform.level_beginner"},
                                           GameRoad{"archery_intermediate", "skill", "archery.game",
                                                    "platform.level_intermediate"},
                                           GameRoad{"archery_advanced", "skill", "archery.game",
                                                    "platform.level_advanced"},
                                           GameRoad{"hen_sprint", "skill", "hen_sprint.name", nullptr},
                                           GameRoad{"blackjack", "casino", "blackjack.name", nullptr},
                                           GameRoad{"poker", "casino", "poker.name", nullptr},
                                           GameRoad{"president", "cards", "president.name", nullptr},
                                           GameRoad{"hangman", "puzzle", "hangman.name", nullptr}),
                         [](auto const& info) { return std::string(info.param.id); });


class ArcheryLevel : public ::testing::TestWithParam<GameRoad> {};

// A whole round at each level: three arrows drawn and shot with Space held,
// to the round's spoken result.
TEST_P(ArcheryLevel, PlaysARoundToItsResultInTheWindow) {
  GameRoad const road = GetParam();
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  for (char const* line : {"platform.games", "platform.table_create", "platform.category_skill", "archery.game"})
    ASSERT_TRUE(s.choose(s.phrase(line)));
  ASSERT_TRUE(s.choose(s.phrase(road.level)));
  s.press(Qt::Key_B, keys::letter('b'));  // a bot joins
  std::size_t const start = historySize(s);
  ASSERT_TRUE(s.choose(s.phrase("platform.table_start")));
  ASSERT_TRUE(pumpThroughLoading(s, [&] { return s.core().picture().target.shown; }));

  std::string const turn = s.phrase("archery.online_your_arrow");
  std::vector<std::string> results{s.phrase("archery.online_out_me"), s.phrase("archery.online_you_win"),
                                   s.phrase("archery.online_you_tie"), s.phrase("archery.game_over")};
  for (int i = 1; i <= 6; ++i) results.push_back(s.phrase(("archery.round_won_" + std::to_string(i)).c_str()));
  for (int arrow = 1; arrow <= 3; ++arrow) {
    std::string mine = turn;
    mine.replace(mine.find("{n}"), 3, std::to_string(arrow));
    ASSERT_TRUE(s.pumpUntil([&] { return saidAnyOf(saidSince(s, start), {mine}); }, 30)) << "no turn for arrow " << arrow << "; said: " << ::testing::PrintToString(saidSince(s, start));
    std::size_t const before = historySize(s);
    s.down(Qt::Key_Space, keys::Space);
    for (int i = 0; i < 100; ++i) s.down(Qt::Key_Space, keys::Space, Qt::NoModifier, true);
    ASSERT_TRUE(s.pumpUntil([&] { return s.core().picture().target.aiming; }, 3)) << "arrow " << arrow;
    s.up(Qt::Key_Space, keys::Space);
    ASSERT_TRUE(s.pumpUntil([&] { return shotHeard(s) || !saidSince(s, before).empty(); }, 5));
  }
  EXPECT_TRUE(s.pumpUntil([&] { return saidAnyOf(saidSince(s, start), results); }, 30))
      << "no result for the round; said: " << ::testing::PrintToString(saidSince(s, start));
}

INSTANTIATE_TEST_SUITE_P(Levels, ArcheryLevel,
                         ::testing::Values(GameRoad{"archery", "skill", "archery.game", "platform.level_beginner"},
                                           GameRoad{"archery_intermediate", "skill", "archery.game",
                                                    "platform.level_intermediate"},
                                           GameRoad{"archery_advanced", "skill", "archery.game",
                                                    "platform.level_advanced"}),
                         [](auto const& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

namespace keys = desktop::keys;

struct TitledPages {
  GameRoad road;
  char const* options;  // the options' title
};

inline void PrintTo(TitledPages const& pages, std::ostream* out) { *out << pages.road.id; }

class SubPageTitles : public ::testing::TestWithParam<TitledPages> {};

// Each page over a table names the window, as its heading does: the table's
// options, the list of keys, and the pause menu over the game.
TEST_P(SubPageTitles, NameTheWindow) {
  GameRoad const road = GetParam().road;
  DesktopSession s;
  toMainMenu(s);
  if (HasFatalFailure()) return;
  auto title = [&] {
    s.pump(11);  // the title follows ten times a second
    return s.window().windowTitle().toStdString();
  };
  for (std::string const& line : {std::string("platform.games"), std::string("platform.table_create"),
                                  "platform.category_" + std::string(road.category), std::string(road.line)})
    ASSERT_TRUE(s.choose(s.phrase(line.c_str()))) << line;
  std::string const table = title();
  EXPECT_EQ(table, "Orvane - " + s.core().picture().title);

  ASSERT_TRUE(s.choose(s.phrase("platform.table_options")));
  EXPECT_EQ(title(), "Orvane - " + s.phrase(GetParam().options));
  s.press(Qt::Key_Escape, keys::Escape);
  EXPECT_EQ(title(), table);

  s.press(Qt::Key_H, keys::letter('h'), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(title(), "Orvane - " + s.phrase("platform.shortcuts"));
  s.press(Qt::Key_Escape, keys::Escape);
  EXPECT_EQ(title(), table);

  std::string const start = s.phrase("platform.table_start");
  for (int i = 0; i < 3; ++i) s.press(Qt::Key_B, keys::letter('b'));  // bots, for the games that need them
  ASSERT_TRUE(s.choose(start));
  std::string const name = s.phrase((std::string(road.id) + ".name").c_str());
  ASSERT_TRUE(pumpThroughLoading(s, [&] { return s.core().picture().title == name; }));
  s.press(Qt::Key_Escape, keys::Escape);
  EXPECT_EQ(title(), "Orvane - " + s.phrase("platform.pause"));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SubPageTitles,
    ::testing::Values(TitledPages{{"blackjack", "casino", "blackjack.name", nullptr}, "blackjack.options_title"},
                      TitledPages{{"poker", "casino", "poker.name", nullptr}, "poker.options_title"},
                      TitledPages{{"president", "cards", "president.name", nullptr}, "president.options_title"},
                      TitledPages{{"hangman", "puzzle", "hangman.name", nullptr}, "hangman.options_title"}),
    [](auto const& info) { return std::string(info.param.road.id); });

}  // namespace
}  // namespace orv::test
