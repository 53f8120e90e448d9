// The connection screen, driven through the host interface with the socket
// events a test sends: every state of the connection spoken, resuming a
// remembered session, the account menu, and the minute of reconnecting.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "base/data_file_writer.h"
#include "frame/casino_lobby.h"
#include "net/online_client.h"
#include "support/pipe_in_the_way.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using Strings = std::vector<std::string>;
using nlohmann::json;
namespace actions = orv::actions;

class OnlineScreenTest : public ::testing::Test {
 protected:
  std::string phrase(char const* key) { return orv_phrase(host.handle(), key); }
  std::string phraseN(char const* key, long long n) { return orv_phrase_n(host.handle(), key, n, 0); }

  orv::Context& ctx() { return *host.handle()->context; }
  orv::net::OnlineClient& client() { return *host.handle()->online; }

  // From the main menu to the connection screen.
  void enterOnline() {
    host.start();
    host.press(actions::Activate);
    host.tick();
    host.clearCalls();
    orv_display_choose(host.handle(), 1);
    host.tick();
  }
  int connection() { return static_cast<int>(host.handle()->transport->current()); }
  int attempts() { return static_cast<int>(host.callsOf("net_connect").size()); }
  void serverSays(json const& m) {
    orv_net_received(host.handle(), connection(), m.dump().c_str());
    host.tick();
  }
  void welcome() {
    orv_net_opened(host.handle(), connection());
    serverSays({{"t", "welcome"}, {"server", "test"}});
  }
  void closed() {
    orv_net_closed(host.handle(), connection(), "gone");
    host.tick();
  }
  // What was spoken since the last call, speech run to its end (the host
  // reports each text spoken at once).
  Strings heard() {
    host.tick(0.01, 20);
    Strings out = host.textsOf("speak");
    host.clearCalls();
    return out;
  }
  std::vector<json> sent(std::string const& type) {
    std::vector<json> out;
    for (auto const& call : host.callsOf("net_send_text")) {
      json m = json::parse(call.texts.at(0));
      if (m.value("t", "") == type) out.push_back(m);
    }
    return out;
  }
  bool atMainMenu() { return host.display().title == phrase("platform.main_menu"); }
  std::size_t depth() { return ctx().screens.size(); }

  TestHost host{{.speech = orv::test::SpeechMode::AtOnce}};
};

TEST_F(OnlineScreenTest, ConnectsAndOpensTheAccountMenuWithoutASession) {
  enterOnline();
  EXPECT_EQ(attempts(), 1);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_connecting")});
  welcome();
  EXPECT_EQ(host.display().title, phrase("platform.account_menu"));
  EXPECT_EQ(depth(), 3u);

  // The account menu's back disconnects; the connection screen then closes.
  host.press(actions::Back);
  host.tick();
  EXPECT_TRUE(atMainMenu());
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(client().status, orv::net::Status::Offline);
}

TEST_F(OnlineScreenTest, ResumesARememberedSession) {
  host.store["session"] = R"({"name": "Ann", "token": "tok"})";
  enterOnline();
  welcome();
  auto const resumes = sent("resume");
  ASSERT_EQ(resumes.size(), 1u);
  EXPECT_EQ(resumes[0].value("token", ""), "tok");
  EXPECT_EQ(host.display().title, "") << "still on the way from the main menu";
  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok2"}});
  serverSays({{"t", "casino"}, {"players", {{{"name", "Ann"}}}}});
  host.tick();
  EXPECT_TRUE(orv::topCasinoMenu(ctx()));
}

// A keyring that answers later (one waiting for its unlock prompt): frames
// run on, and the session is used only once the store has answered; a save
// it refuses after all goes to the owner-only file.
TEST_F(OnlineScreenTest, ASessionFromAStoreThatAnswersLaterIsUsedOnlyOnceItAnswered) {
  host.storeRead = [](std::string const&, int) { return std::pair<int, std::string>(ORV_STORE_PENDING, ""); };
  host.storeWriteResult = ORV_STORE_PENDING;
  enterOnline();
  welcome();
  for (int frame = 0; frame < 50; ++frame) host.tick();
  EXPECT_TRUE(sent("resume").empty());
  EXPECT_NE(host.display().title, phrase("platform.account_menu"));
  EXPECT_TRUE(client().sessionPending());

  orv_store_answered(host.handle(), "other", 1, R"({"name": "Ann", "token": "tok"})");  // not the session's
  host.tick();
  EXPECT_TRUE(sent("resume").empty());
  orv_store_answered(host.handle(), "session", 1, R"({"name": "Ann", "token": "tok"})");
  host.tick();
  host.tick();
  auto const resumes = sent("resume");
  ASSERT_EQ(resumes.size(), 1u);
  EXPECT_EQ(resumes[0].value("token", ""), "tok");

  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok2"}});
  ASSERT_FALSE(host.callsOf("store_write").empty());
  orv_store_answered(host.handle(), "session", 0, nullptr);  // the keyring refused the new token
  orv::flushDataFiles();
  std::ifstream in(orv::net::OnlineClient::accountPath());
  std::string const kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("tok2"), std::string::npos);
  EXPECT_EQ(host.log().find("tok2"), std::string::npos);
}

TEST_F(OnlineScreenTest, ARefusedSessionLeadsToTheAccountMenuWithTheReason) {
  host.store["session"] = R"({"name": "Ann", "token": "old"})";
  enterOnline();
  welcome();
  heard();
  serverSays({{"t", "account_error"}, {"code", "session_expired"}});
  host.tick();
  EXPECT_EQ(host.display().title, phrase("platform.account_menu"));
  Strings const said = heard();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], phrase("platform.account_session_expired"));
}

// The first attempt is no page of its own (the player stays on the main
// menu's row until the next menu); a failure and every attempt after it are
// a page with a name.
TEST_F(OnlineScreenTest, AFailureIsSpokenAndActivateTriesOnce) {
  enterOnline();
  EXPECT_EQ(host.display().title, "");
  closed();
  EXPECT_EQ(host.display().title, phrase("platform.online"));
  EXPECT_EQ(client().status, orv::net::Status::Failed);
  EXPECT_EQ(heard(), (Strings{phrase("platform.online_connecting"), phrase("platform.online_failed")}));
  host.press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_help_retry")});
  // A page with nothing to move through: the arrows say where it stands
  // and what the player can do.
  for (int key : {actions::Down, actions::Up, actions::First, actions::Last}) {
    host.press(key);
    EXPECT_EQ(heard(), Strings{phrase("platform.online_failed")}) << key;
  }
  // A sheet closed over the page: what was said is not said again.
  orv_refresh(host.handle());
  host.tick();
  EXPECT_EQ(heard(), Strings{});

  host.press(actions::Activate);
  EXPECT_EQ(attempts(), 1);  // counted since the last heard()
  host.down(actions::Activate, true);  // repeats do nothing
  EXPECT_EQ(attempts(), 1);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_connecting")});
  EXPECT_EQ(host.display().title, phrase("platform.online"));
  welcome();
  EXPECT_EQ(host.display().title, phrase("platform.account_menu"));
}

// The page stands for the state the connection is in once it is said (a
// failure, a loss): its text, for a host to read it by as the player comes
// back to it, where nothing says it again; while an attempt is under way,
// and on any other page, it stands for none.
TEST_F(OnlineScreenTest, ThePageStandsForTheStateItSaid) {
  auto const standsAt = [&] { return std::string(orv_display_status(host.handle())); };
  enterOnline();
  EXPECT_EQ(standsAt(), "") << "on the way from the main menu";
  closed();
  EXPECT_EQ(standsAt(), phrase("platform.online_failed"));
  host.press(actions::Activate);
  host.tick();
  EXPECT_EQ(standsAt(), "") << "connecting";
  welcome();
  EXPECT_EQ(standsAt(), "") << "the account menu";
  heard();
  closed();  // the account menu falls back to the page
  EXPECT_EQ(host.display().title, phrase("platform.online"));
  EXPECT_EQ(heard(), Strings{phrase("platform.online_lost")});
  EXPECT_EQ(standsAt(), phrase("platform.online_lost"));
  orv_refresh(host.handle());  // a sheet closed over it
  host.tick();
  EXPECT_EQ(heard(), Strings{});
  EXPECT_EQ(standsAt(), phrase("platform.online_lost"));
  host.press(actions::Back);
  host.tick();
  EXPECT_TRUE(atMainMenu());
  EXPECT_EQ(standsAt(), "");
}

TEST_F(OnlineScreenTest, KicksAreToldWithTheirReason) {
  struct {
    json kicked;
    std::string said;
  } const cases[] = {
      {{{"t", "kicked"}, {"reason", "banned"}, {"days", 3}}, phraseN("platform.kicked_banned_days", 3)},
      {{{"t", "kicked"}, {"reason", "banned"}, {"days", 0}}, phrase("platform.kicked_banned_forever")},
      {{{"t", "kicked"}, {"reason", "elsewhere"}}, phrase("platform.kicked_elsewhere")},
      {{{"t", "kicked"}, {"reason", "spam"}}, phrase("platform.kicked_admin")},
  };
  enterOnline();
  for (auto const& c : cases) {
    SCOPED_TRACE(c.kicked.dump());
    if (client().status != orv::net::Status::Connecting) host.press(actions::Activate);
    welcome();  // the account menu
    heard();
    serverSays(c.kicked);
    host.tick();
    EXPECT_EQ(heard(), Strings{c.said + " " + phrase("platform.online_help_retry")});
    EXPECT_EQ(depth(), 2u);
  }
}

TEST_F(OnlineScreenTest, AnUpdateRequiredCannotBeRetried) {
  enterOnline();
  orv_net_opened(host.handle(), connection());
  serverSays({{"t", "update_required"}, {"minimum", "9"}});
  EXPECT_EQ(heard(), (Strings{phrase("platform.online_connecting"), phrase("platform.online_update")}));
  host.press(actions::Activate);
  EXPECT_EQ(attempts(), 0);
  host.press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_help")});
  host.press(actions::Down);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_update") + " " + phrase("platform.online_help")});
  host.press(actions::Back);
  host.tick();
  EXPECT_TRUE(atMainMenu());
}

TEST_F(OnlineScreenTest, ALossWithASessionReconnectsForAMinute) {
  host.store["session"] = R"({"name": "Ann", "token": "tok"})";
  enterOnline();
  welcome();
  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  serverSays({{"t", "casino"}});
  host.tick();
  ASSERT_TRUE(orv::topCasinoMenu(ctx()));
  heard();

  closed();  // the lobby falls back to the connection screen
  EXPECT_EQ(depth(), 2u);
  EXPECT_EQ(attempts(), 0);
  host.tick();  // the first attempt comes in the very next frame
  EXPECT_EQ(attempts(), 1);
  std::string const keys = phrase("platform.online_reconnect_keys");
  EXPECT_EQ(heard(), Strings{phrase("platform.online_reconnecting") + " " + keys});
  EXPECT_EQ(host.display().title, phrase("platform.online")) << "the page the player is on";
  // Every attempt fails at once: the waits between them double from a
  // second to half a minute, each a fifth longer or shorter at most; every
  // quarter of the minute the player hears that it goes on, how long it
  // may still take and the key that stops it; at the end of the minute,
  // the failure of the attempt that ended it, with the retry key.
  std::vector<double> waits;
  Strings said;
  auto const keep = [&] {
    for (auto const& text : host.textsOf("speak")) said.push_back(text);
    host.clearCalls();
  };
  double sinceLast = 0;
  orv_net_closed(host.handle(), connection(), "refused");
  for (int i = 0; i < 800; ++i) {
    host.tick(0.1);
    sinceLast += 0.1;
    if (attempts() > 0) {
      waits.push_back(sinceLast);
      sinceLast = 0;
      keep();
      orv_net_closed(host.handle(), connection(), "refused");
    }
  }
  ASSERT_GE(waits.size(), 5u);
  ASSERT_LE(waits.size(), 6u);
  for (std::size_t i = 0; i < waits.size(); ++i) {
    double const base = std::min(30.0, static_cast<double>(1 << i));
    EXPECT_GE(waits[i], base * 0.8 - 0.15) << i;
    EXPECT_LE(waits[i], base * 1.2 + 0.15) << i;
  }
  host.tick(0.01, 20);
  keep();
  auto still = [&](long long n) {
    return orv_phrase_n(host.handle(), "platform.online_still_reconnecting", n, 0);
  };
  EXPECT_EQ(said, (Strings{still(45), still(30), still(15),
                           phrase("platform.online_lost") + " " + phrase("platform.online_help_retry")}));
  EXPECT_EQ(host.display().title, phrase("platform.online"));
  host.press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_help_retry")}) << "Enter works again";
  // Asked where it stands, the page tells the loss it told, though the last
  // attempt failed before it was connected: one loss, one line.
  for (int action : {actions::Down, actions::Up}) {
    host.press(action);
    EXPECT_EQ(heard(), Strings{phrase("platform.online_lost") + " " + phrase("platform.online_help_retry")});
  }
  host.tick(1.5, 4);
  EXPECT_TRUE(heard().empty());

  // After the window: activate makes one attempt, back leaves.
  host.press(actions::Activate);
  host.press(actions::Activate);
  EXPECT_EQ(attempts(), 1);
  host.press(actions::Back);
  host.tick();
  EXPECT_TRUE(atMainMenu());
}

// A server that takes the player back and drops them a second later: each
// loss of that kind is the same loss going on, said once, its attempts ever
// further apart and within the one window; a connection that held a minute
// makes the next loss a new one, said again.
TEST_F(OnlineScreenTest, AServerThatDropsThePlayerAtOnceIsReconnectedLessAndLessAndSaidOnce) {
  host.store["session"] = R"({"name": "Ann", "token": "tok"})";
  enterOnline();
  auto signedIn = [&] {
    welcome();
    serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
    serverSays({{"t", "casino"}});
    host.tick();
  };
  // Held for a while, the server answering the pings.
  auto holdFor = [&](double seconds) {
    for (double held = 0; held < seconds; held += 5.0) {
      host.tick(5.0);
      serverSays({{"t", "pong"}, {"id", 1}});
    }
  };
  signedIn();
  ASSERT_TRUE(orv::topCasinoMenu(ctx()));
  holdFor(70.0);  // the next loss is a new one
  heard();

  int reconnections = 0;
  int reconnecting = 0;
  int givenUp = 0;  // the loss said with the key that tries again
  std::string const lostLine = phrase("platform.online_lost") + " " + phrase("platform.online_help_retry");
  // Counted before the calls are cleared.
  auto tally = [&] {
    for (auto const& text : host.textsOf("speak")) givenUp += text == lostLine ? 1 : 0;
  };
  double clock = 0;
  closed();
  while (clock < 414.0) {
    host.tick(0.25);
    clock += 0.25;
    for (auto const& text : host.textsOf("speak"))
      if (text == phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys")) ++reconnecting;
    if (attempts() > 0) {
      ++reconnections;
      tally();
      host.clearCalls();
      signedIn();
      ASSERT_TRUE(orv::topCasinoMenu(ctx())) << reconnections;
      host.tick(1.0);
      clock += 1.0;
      for (auto const& text : host.textsOf("speak"))
        if (text == phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys")) ++reconnecting;
      tally();
      host.clearCalls();
      closed();
    }
  }
  tally();
  EXPECT_EQ(reconnecting, 1);
  // The log once promised an attempt the window no longer held, and none
  // came while the screen said only that the connection was lost.
  EXPECT_EQ(givenUp, 1);
  EXPECT_GE(reconnections, 5);
  EXPECT_LE(reconnections, 7) << "a minute of waits, doubling";
  EXPECT_EQ(host.display().title, phrase("platform.online"));
  EXPECT_NE(host.log().find("online: lost again after 1 s; the next attempt in "), std::string::npos);

  // After the window the player tries again; a connection that holds a
  // minute ends the loss, and the next is said again.
  host.clearCalls();
  host.press(orv::actions::Activate);
  signedIn();
  holdFor(61.0);
  host.clearCalls();
  closed();
  host.tick();
  EXPECT_EQ(heard(), Strings{phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys")});
}

TEST_F(OnlineScreenTest, AReconnectInsideTheWindowResumesWithoutAKey) {
  host.store["session"] = R"({"name": "Ann", "token": "tok"})";
  enterOnline();
  welcome();
  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  serverSays({{"t", "casino"}});
  host.tick();
  closed();
  host.tick();
  host.clearCalls();
  host.press(actions::Help);
  EXPECT_EQ(heard(), Strings{phrase("platform.online_reconnect_keys")})
      << "Enter does nothing while the attempts come by themselves";
  welcome();
  ASSERT_EQ(sent("resume").size(), 1u);
  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  serverSays({{"t", "casino"}});
  host.tick();
  EXPECT_TRUE(orv::topCasinoMenu(ctx()));
  EXPECT_EQ(depth(), 3u);
}

// An account.json that is no regular file (a pipe, a link to /dev/zero)
// counts as no session: Play online reaches the account menu at once
// instead of waiting on the pipe for good or filling memory.
TEST_F(OnlineScreenTest, AnAccountFileThatIsNoFileCountsAsNoSession) {
  std::filesystem::path const account = host.dataDir() / "account.json";
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a link to /dev/zero");
    std::filesystem::remove(account);
    if (!pipe) std::filesystem::create_symlink("/dev/zero", account);
    {
      std::optional<orv::test::PipeInTheWay> trap;
      if (pipe) trap.emplace(account);
      enterOnline();
      welcome();
      if (trap) {
        EXPECT_FALSE(trap->heldSomeone()) << "the session was read from a pipe";
      }
    }
    EXPECT_EQ(host.display().title, phrase("platform.account_menu"));
    EXPECT_TRUE(sent("resume").empty());
    EXPECT_NE(host.log().find("online: account.json left unread (not a regular file)"), std::string::npos);
    host.press(actions::Back);
    host.tick();
    ASSERT_TRUE(atMainMenu());
  }
}

// A name that begins with a right-to-left mark turned its line around in
// the window (".came to the casino Mallory"): the marks reach neither the
// speech nor the shown lines, and the name stays where the phrase puts it.
TEST_F(OnlineScreenTest, MarksInANameNeverTurnItsLineAround) {
  host.store["session"] = R"({"name": "Ann", "token": "tok"})";
  enterOnline();
  welcome();
  serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  serverSays({{"t", "casino"}, {"players", {{{"name", "Ann"}}}}});
  serverSays({{"t", "tables"}, {"items", nlohmann::json::array()}});  // the casino's entry waits for it
  host.tick();
  ASSERT_TRUE(orv::topCasinoMenu(ctx()));
  heard();
  serverSays({{"t", "joined"}, {"name", "\u200FMallory\u061C\u200E"}});
  Strings const spoken = heard();
  std::string const told = orv_phrase(host.handle(), "platform.casino_joined");
  std::string expected = told;
  expected.replace(expected.find("{name}"), 6, " Mallory  ");
  EXPECT_NE(std::find(spoken.begin(), spoken.end(), expected), spoken.end()) << ::testing::PrintToString(spoken);
  std::vector<std::string> shown = host.display().lines;
  shown.insert(shown.end(), spoken.begin(), spoken.end());
  shown.push_back(host.display().title);
  for (std::string const& line : shown)
    for (char const* mark : {"\u200F", "\u200E", "\u061C"}) EXPECT_EQ(line.find(mark), std::string::npos) << line;
}

TEST_F(OnlineScreenTest, WithoutSocketsOnlineIsUnavailable) {
  TestHost bare({.edit = [](orv_host& h) { h.net_connect = nullptr; }});
  bare.start();
  bare.press(actions::Activate);
  bare.tick();
  bare.clearCalls();
  orv_display_choose(bare.handle(), 1);
  bare.tick(0.5, 10);
  EXPECT_EQ(bare.textsOf("speak"), Strings{orv_phrase(bare.handle(), "platform.online_unavailable")});
  bare.press(actions::Back);
  bare.tick();
  EXPECT_EQ(bare.display().title, orv_phrase(bare.handle(), "platform.main_menu"));
}

}  // namespace
