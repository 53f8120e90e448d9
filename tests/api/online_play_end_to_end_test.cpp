// Online play through the host interface against the scripted game server
// over a real WebSocket: the connection screen, registering with its
// recovery key, the casino, signing out and in, kicks, a wrong password and
// the reconnection after a loss.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "frame/casino_lobby.h"
#include "lobby/spell_out.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using nlohmann::json;

class OnlinePlay : public ::testing::Test {
 protected:
  OnlinePlay() { server.addAccount("Ann", "secret1234"); }

  std::string phrase(char const* key) { return orv_phrase(host.handle(), key); }
  net::OnlineClient& client() { return *host.handle()->online; }
  Context& ctx() { return *host.handle()->context; }
  ApiInstance* h() { return host.handle(); }

  void pump() {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  }
  bool until(std::function<bool()> const& done) { return server.waitFor(done, 10s, [this] { pump(); }); }
  bool titled(char const* key) {
    return until([&] { return host.display().title == phrase(key); });
  }
  bool said(std::string const& text) {
    return until([&] {
      auto const spoken = host.textsOf("speak");
      return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    });
  }
  // The lobby's "my account" line, wherever it stands.
  void openMyAccount() {
    host.tick();  // the display model is rebuilt by a frame
    auto const lines = host.display().lines;
    auto const account = std::find(lines.begin(), lines.end(), phrase("platform.casino_account"));
    ASSERT_NE(account, lines.end());
    orv_display_choose(host.handle(), static_cast<int>(account - lines.begin()));
  }
  bool inCasino() {
    return until([&] { return topCasinoMenu(ctx()).menu == ctx().screens.back().get(); });
  }
  // After a flood cut the connection: the client reconnects, its one further
  // resume offers the token the server gave last, and the player is back in
  // the casino, signed in, told of the reconnection once and of none of
  // `never`.
  void expectResumedOnce(std::chrono::seconds hang, std::vector<char const*> const& never) {
    int const reconnected = server.connectionCount() + 1;
    ASSERT_TRUE(server.waitFor(
        [&] { return server.connectionCount() >= reconnected && client().loggedIn && !client().replyAwaited; }, hang,
        [this] { pump(); }))
        << host.log();
    ASSERT_TRUE(inCasino());
    EXPECT_EQ(client().status, net::Status::Connected);
    auto const resumes = server.received("resume");
    ASSERT_EQ(resumes.size(), 2u);
    EXPECT_NE(resumes[1].value("token", ""), resumes[0].value("token", "")) << "the replaced one would be refused";
    auto const spoken = host.textsOf("speak");
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(),
                         phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys")),
              1)
        << ::testing::PrintToString(spoken);
    for (char const* key : never)
      for (auto const& text : spoken) EXPECT_EQ(text.find(phrase(key)), std::string::npos) << text;
  }

  // From the main menu to the account menu.
  void enterOnline() {
    host.start();
    host.press(actions::Activate);
    host.tick();
    orv_display_choose(host.handle(), 1);
  }
  // Answers the newest form: texts for its text and password fields,
  // numbers for its check boxes, in field order.
  void answer(Strings texts, std::vector<int> numbers) {
    ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
    void* const token = host.callsOf("show_form").back().token;
    host.clearCalls();
    std::vector<char const*> t;
    for (auto const& s : texts) t.push_back(s.c_str());
    orv_form_done(host.handle(), token, 1, t.data(), numbers.data());
  }
  void signIn(std::string const& name, std::string const& password, bool remember) {
    ASSERT_TRUE(titled("platform.account_menu"));
    orv_display_choose(host.handle(), 0);
    answer({name, password, ""}, {0, 0, remember ? 1 : 0});
  }
  // Registers "Zoe", continues past the key into the casino.
  std::string registerZoe() {
    enterOnline();
    EXPECT_TRUE(titled("platform.account_menu"));
    orv_display_choose(host.handle(), 1);
    answer({"Zoe", "password1", "password1", ""}, {0, 0, 0, 1});
    EXPECT_TRUE(until([&] { return !server.received("register").empty() && host.display().lines.size() == 2 &&
                                   host.display().lines[1] == phrase("platform.continue"); }));
    std::string key;
    for (auto const& e : server.transcript()) {
      json const m = json::parse(e.data, nullptr, false);
      if (!e.fromClient && m.is_object() && m.value("t", "") == "registered") key = m.value("recovery", "");
    }
    return key;
  }

  GameServer server;
  TestHost host{{.speech = SpeechMode::AtOnce}};
  ServerLink link{host, server};
};

TEST_F(OnlinePlay, RegisteringGivesTheKeyThenTheCasino) {
  std::string const key = registerZoe();
  ASSERT_EQ(key.size(), 16u);
  std::string const grouped = groupByFour(key);
  std::string const spelled = spellOut(key);
  ASSERT_TRUE(until([&] {
    auto const spoken = host.textsOf("speak");
    return std::any_of(spoken.begin(), spoken.end(), [&](auto const& t) { return t.find(spelled) != std::string::npos; });
  }));
  EXPECT_EQ(host.textsOf("copy_text"), Strings{grouped});
  auto const saves = host.callsOf("save_text_file");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_NE(saves[0].texts[1].find(grouped), std::string::npos);

  // The key is in neither the log nor the spoken history.
  std::string const page = orv_history_html(host.handle());
  for (std::string const& form : {key, grouped, spelled}) {
    EXPECT_EQ(host.log().find(form), std::string::npos) << form;
    EXPECT_EQ(page.find(form), std::string::npos) << form;
  }
  EXPECT_NE(page.find(phrase("platform.recovery_keep")), std::string::npos);

  orv_display_choose(host.handle(), 1);  // continue
  ASSERT_TRUE(inCasino());
  // Back from the casino leaves online play: never back to the key.
  host.press(actions::Back);
  ASSERT_TRUE(titled("platform.main_menu"));
  EXPECT_EQ(ctx().screens.size(), 1u);
}

TEST_F(OnlinePlay, SignOutThenSignInAgain) {
  registerZoe();
  orv_display_choose(host.handle(), 1);
  ASSERT_TRUE(inCasino());
  openMyAccount();
  ASSERT_TRUE(titled("platform.casino_account"));
  orv_display_choose(host.handle(), 3);  // sign out
  ASSERT_TRUE(titled("platform.account_menu"));
  EXPECT_TRUE(said(phrase("platform.logged_out")));
  EXPECT_EQ(client().status, net::Status::Connected);

  signIn("Zoe", "password1", false);
  ASSERT_TRUE(inCasino());
  EXPECT_EQ(ctx().screens.size(), 3u);  // main menu, connection screen, casino
}

TEST_F(OnlinePlay, RenamesChangesThePasswordAndDeletesTheAccount) {
  registerZoe();
  orv_display_choose(host.handle(), 1);
  ASSERT_TRUE(inCasino());
  openMyAccount();
  ASSERT_TRUE(titled("platform.casino_account"));

  orv_display_choose(host.handle(), 1);
  answer({"Zoey"}, {0});
  ASSERT_TRUE(said(h()->lang.format("platform.renamed_self", {Arg("name", "Zoey")})));
  EXPECT_EQ(host.display().lines[1], h()->lang.format("platform.change_name", {Arg("name", "Zoey")}));

  orv_display_choose(host.handle(), 2);
  answer({"wrong1234", "password2", "password2"}, {0, 0, 0});
  ASSERT_TRUE(said(phrase("platform.account_wrong_password")));
  orv_display_choose(host.handle(), 2);
  answer({"password1", "password2", "password2"}, {0, 0, 0});
  ASSERT_TRUE(said(phrase("platform.password_changed")));

  orv_display_choose(host.handle(), 4);
  answer({"password2"}, {0});
  ASSERT_TRUE(titled("platform.account_menu"));
  EXPECT_TRUE(said(phrase("platform.account_deleted")));
  EXPECT_FALSE(topCasinoMenu(ctx()));
  signIn("Zoey", "password2", false);
  EXPECT_TRUE(said(phrase("platform.account_wrong_credentials")));
}

// A host holds its frames while the player fills in the sign-in form: over
// two idle minutes of the client's time its pings go out and the server's
// ping is answered, while the server's other messages wait, in order, for
// the next frame. The connection stands and the form then signs in.
TEST_F(OnlinePlay, HeldOnTheSignInFormTheConnectionIsKeptAlive) {
  enterOnline();
  ASSERT_TRUE(titled("platform.account_menu"));
  orv_display_choose(host.handle(), 0);
  ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
  auto const held = [&](double seconds) {
    orv_update_speech(h(), seconds);
    orv_update_connection(h(), seconds);
    std::this_thread::sleep_for(1ms);
  };
  std::size_t const pingsBefore = server.received("ping").size();

  server.send({{"t", "said"}, {"from", "Bob"}, {"text", "first"}});
  server.send({{"t", "ping"}, {"id", 77}});
  ASSERT_TRUE(server.expect("pong", [](json const& m) { return m.value("id", 0) == 77; }, 10s, [&] { held(0.01); }));
  EXPECT_TRUE(client().casinoChat.empty()) << "a line read before the ping waits for the next frame";
  for (int i = 0; i < 130; ++i) held(1);
  server.send({{"t", "said"}, {"from", "Bob"}, {"text", "second"}});
  ASSERT_TRUE(server.waitFor([&] { return server.received("ping").size() >= pingsBefore + 6; }, 10s, [&] { held(0.01); }));
  auto const pings = server.received("ping");
  for (std::size_t i = 0; i < pings.size(); ++i) EXPECT_EQ(pings[i].value("id", 0), static_cast<int>(i + 1));
  EXPECT_TRUE(client().casinoChat.empty());

  ASSERT_TRUE(until([&] { return client().casinoChat.size() == 2; }));
  EXPECT_EQ(client().casinoChat[0].text, "first");
  EXPECT_EQ(client().casinoChat[1].text, "second");
  EXPECT_EQ(client().status, net::Status::Connected);
  EXPECT_EQ(server.openConnections(), 1);
  answer({"Ann", "secret1234", ""}, {0, 0, 0});
  EXPECT_TRUE(inCasino());
}

// A host whose save dialog must not hold the core's call: the key's file
// pends while the player chooses, and the host holds its frames meanwhile.
// Over two idle minutes of the client's time the connection is kept alive;
// nothing of the key is said before the answer, and then the notice is said
// once, naming the file the player chose.
TEST_F(OnlinePlay, HeldOnTheKeysSaveDialogTheConnectionIsKeptAlive) {
  host.saveTextFileResult = ORV_SAVE_PENDING;
  std::string const key = registerZoe();
  ASSERT_EQ(key.size(), 16u);
  ASSERT_EQ(host.callsOf("save_text_file").size(), 1u);
  std::string const spelled = spellOut(key);
  auto const timesSaid = [&] {
    auto const spoken = host.textsOf("speak");
    return std::count_if(spoken.begin(), spoken.end(),
                         [&](auto const& t) { return t.find(spelled) != std::string::npos; });
  };
  auto const held = [&](double seconds) {
    orv_update_speech(h(), seconds);
    orv_update_connection(h(), seconds);
    std::this_thread::sleep_for(1ms);
  };
  std::size_t const pingsBefore = server.received("ping").size();
  for (int i = 0; i < 130; ++i) held(1);
  ASSERT_TRUE(server.waitFor([&] { return server.received("ping").size() >= pingsBefore + 6; }, 10s,
                             [&] { held(0.01); }));
  EXPECT_EQ(timesSaid(), 0) << "the notice waits for the file's name";

  orv_file_saved(h(), 1, "Zoe's key.txt");
  std::string const notice =
      h()->lang.format("platform.account_created", {Arg("key", spelled)}) + " " +
      h()->lang.format("platform.recovery_saved", {Arg("file", "Zoe's key.txt")}) + " " +
      phrase("platform.recovery_keep");
  ASSERT_TRUE(said(notice));
  for (int i = 0; i < 50; ++i) pump();
  EXPECT_EQ(timesSaid(), 1);
  EXPECT_EQ(client().status, net::Status::Connected);
  EXPECT_EQ(server.openConnections(), 1);
  orv_display_choose(host.handle(), 1);  // continue
  EXPECT_TRUE(inCasino());
}

// The server gone while the player is on a form: the end waits with the
// rest, but the host hears of it from the step that found it, and the frame
// it runs then takes the loss.
TEST_F(OnlinePlay, AnEndFoundWhileHeldOnAFormIsToldByTheNextFrame) {
  enterOnline();
  ASSERT_TRUE(titled("platform.account_menu"));
  orv_display_choose(host.handle(), 0);
  ASSERT_TRUE(until([&] { return !host.callsOf("show_form").empty(); }));
  server.drop();
  int ended = 0;
  for (int i = 0; i < 10000 && ended == 0; ++i) {
    ended = orv_update_connection(h(), 0.01);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(ended, 1) << "the end is found while the form is held";
  EXPECT_EQ(client().status, net::Status::Connected) << "only a frame tells it";
  EXPECT_EQ(orv_update_connection(h(), 0.01), 1) << "still held, still told";
  host.tick(0.01);
  EXPECT_NE(client().status, net::Status::Connected);
  EXPECT_EQ(orv_update_connection(h(), 0.01), 0);
}

TEST_F(OnlinePlay, AWrongPasswordIsToldWithItsErrorText) {
  enterOnline();
  signIn("Ann", "wrong", false);
  EXPECT_TRUE(said(phrase("platform.account_wrong_credentials")));
  EXPECT_EQ(host.display().title, phrase("platform.account_menu"));
  signIn("ann", "secret1234", false);
  ASSERT_TRUE(inCasino());
}

TEST_F(OnlinePlay, KickedElsewhereOrBannedBackAtTheConnectionScreen) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  ASSERT_FALSE(host.store["session"].empty());
  host.clearCalls();

  server.send({{"t", "kicked"}, {"reason", "elsewhere"}});
  ASSERT_TRUE(said(phrase("platform.kicked_elsewhere") + " " + phrase("platform.online_help_retry")));
  EXPECT_EQ(ctx().screens.size(), 2u);
  EXPECT_EQ(client().status, net::Status::Kicked);

  host.press(actions::Activate);  // try again: the session resumes
  ASSERT_TRUE(inCasino());
  host.clearCalls();
  server.send({{"t", "kicked"}, {"reason", "banned"}, {"days", 3}});
  ASSERT_TRUE(said(orv_phrase_n(host.handle(), "platform.kicked_banned_days", 3, 0) + std::string(" ") +
                   phrase("platform.online_help_retry")));
  EXPECT_TRUE(host.store["session"].empty()) << "a ban forgets the session";
}

TEST_F(OnlinePlay, ALostConnectionReconnectsAndResumes) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  host.clearCalls();
  int const before = server.connectionCount();
  server.drop();
  ASSERT_TRUE(said((phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys"))));
  ASSERT_TRUE(until([&] { return server.connectionCount() > before; }));
  ASSERT_TRUE(inCasino());
  EXPECT_EQ(server.received("resume").size(), 1u);
  auto const spoken = host.textsOf("speak");
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), phrase("platform.online_lost")), 0);
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), phrase("platform.table_closed_away")), 0)
      << "the player sat at no table";
}

// A flood during the reconnection, past what the program takes in: the
// reply that hands over the new session token is kept when the rest is
// dropped, so the next resume offers the token in force. The player hears
// of the loss once and is back in the casino, still signed in.
TEST_F(OnlinePlay, AFloodDuringAReconnectionKeepsTheSession) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  host.clearCalls();
  server.drop();
  // Frames run until the client asks to resume, then stop: what the server
  // sends from then on waits in the transport, unread.
  ASSERT_TRUE(until([&] { return client().status == net::Status::Connected && client().replyAwaited; }));
  ASSERT_TRUE(server.expect("resume")) << "answered with a new token";
  std::string const said = R"({"t":"said","from":"Bo","text":")" + std::string(1024 * 1024, 'x') + R"("})";
  for (std::size_t sent = 0; sent <= net::Transport::kMaxQueuedBytes; sent += said.size()) server.sendText(said);
  net::Transport& transport = *h()->transport;
  // Reading 32 MB takes a sanitizer's build a minute or more: the waits
  // below only guard against a hang.
  constexpr auto hang = 600s;
  ASSERT_TRUE(server.waitFor([&] { return transport.overflowed(); }, hang, [] { std::this_thread::sleep_for(2ms); }));

  // The server's transcript holds the flood: it is read once, at the end.
  ASSERT_NO_FATAL_FAILURE(expectResumedOnce(hang, {"platform.account_session_expired", "platform.online_lost"}));
}

// A flood of 40 MB, past what the program takes in, starting before the
// resume (on the greeting), while it is answered, or after its answer, and
// a server that gives a new token on every resume: the answer is read for
// behind the flood and kept, so the next resume offers the token in force.
// The player is back in the casino, signed in, told once.
struct FloodAround {
  char const* what;
  char const* around;
  std::size_t before, after;
};
class FloodAroundAResume : public OnlinePlay, public ::testing::WithParamInterface<FloodAround> {};

TEST_P(FloodAroundAResume, KeepsTheSession) {
  FloodAround const& c = GetParam();
  // A sanitizer's build tries the one the reading on is for.
  if (ORV_SANITIZED && std::string_view(c.around) != "resume") GTEST_SKIP();
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  net::Transport& transport = *h()->transport;
  // Reading 40 MB takes a sanitizer's build a minute or more: the waits
  // below only guard against a hang.
  constexpr auto hang = 600s;
  host.clearCalls();
  server.floodAround(c.around, c.before, c.after);
  server.drop();
  // Frames run until the client asks to resume, then stop: the flood waits
  // in the transport, unread, past its bound.
  ASSERT_TRUE(until([&] { return client().status == net::Status::Connected && client().sessionAwaited; }));
  ASSERT_TRUE(server.waitFor([&] { return transport.overflowed() && !transport.draining(); }, hang,
                             [] { std::this_thread::sleep_for(2ms); }));
  ASSERT_NO_FATAL_FAILURE(expectResumedOnce(
      hang, {"platform.account_session_expired", "platform.online_lost", "platform.online_failed"}));
}

constexpr std::size_t kMB = 1024 * 1024;
INSTANTIATE_TEST_SUITE_P(FromBeforeToAfter, FloodAroundAResume,
                         ::testing::Values(FloodAround{"BeforeTheResume", "hello", 0, 40 * kMB},
                                           FloodAround{"WhileItIsAnswered", "resume", 36 * kMB, 4 * kMB},
                                           FloodAround{"AfterItsAnswer", "resume", 0, 40 * kMB}),
                         [](auto const& info) { return std::string(info.param.what); });

// A resume answered twice, the second time refused as its token was used
// by the first: the player stays signed in and hears no expiry, and the
// next loss reconnects by itself.
TEST_F(OnlinePlay, AResumeAnsweredTwiceIsTakenOnce) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  host.clearCalls();
  server.drop();
  // The resume answered, not merely connected again: the player stays
  // signed in across the loss, and on a loaded machine the second answer
  // could otherwise come before the resume was sent.
  ASSERT_TRUE(until([&] { return client().status == net::Status::Connected && client().resumeAnswered; }));
  // The second answer: the token offered was used by the first.
  server.send({{"t", "account_error"}, {"code", "session_expired"}});
  ASSERT_TRUE(inCasino());
  for (int i = 0; i < 50; ++i) pump();
  EXPECT_TRUE(client().loggedIn);
  EXPECT_FALSE(client().token.empty());
  auto spoken = host.textsOf("speak");
  for (auto const& text : spoken)
    EXPECT_EQ(text.find(phrase("platform.account_session_expired")), std::string::npos) << text;

  int const before = server.connectionCount();
  server.drop();
  ASSERT_TRUE(until([&] { return server.connectionCount() > before; }));
  ASSERT_TRUE(until([&] { return client().loggedIn && !client().replyAwaited; }));
  ASSERT_TRUE(inCasino());
}

// The server refuses the session the reconnection offers, then the
// connection ends: with the refusal (both read in one frame) or once the
// account menu has told it. One loss, one line: the expiry with the key
// that goes on, never "lost" beside "sign in again".
TEST_F(OnlinePlay, ASessionRefusedThenLostIsToldOnce) {
  server.respond("resume", [](int, json const&) {
    return std::vector<json>{{{"t", "account_error"}, {"code", "session_expired"}}};
  });
  std::string const told = phrase("platform.account_session_expired") + " " + phrase("platform.online_help_retry");
  enterOnline();
  for (bool const together : {true, false}) {
    SCOPED_TRACE(together ? "closed with the refusal" : "closed after the refusal was said");
    signIn("Ann", "secret1234", true);
    ASSERT_TRUE(inCasino());
    host.clearCalls();
    server.drop();
    ASSERT_TRUE(until([&] { return client().status == net::Status::Connected && client().replyAwaited; }));
    if (together) {
      // No frame runs until the refusal and the close both wait.
      ASSERT_TRUE(server.expect("resume"));
      server.close(1001, "going away");
      net::Transport& transport = *h()->transport;
      ASSERT_TRUE(server.waitFor([&] { return transport.queuedEvents() >= 2; }, 10s,
                                 [] { std::this_thread::sleep_for(2ms); }));
    } else {
      ASSERT_TRUE(server.expect("resume", {}, 10s, [this] { pump(); }));
      ASSERT_TRUE(titled("platform.account_menu"));
      ASSERT_TRUE(said(phrase("platform.account_session_expired")));
      server.close(1001, "going away");
    }
    ASSERT_TRUE(until([&] { return client().status == net::Status::Lost && titled("platform.online"); }));
    for (int i = 0; i < 20; ++i) pump();
    auto const spoken = host.textsOf("speak");
    for (auto const& text : spoken) EXPECT_EQ(text.find(phrase("platform.online_lost")), std::string::npos) << text;
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1) << ::testing::PrintToString(spoken);
    ASSERT_FALSE(spoken.empty());
    EXPECT_EQ(spoken.back(), told);
    EXPECT_TRUE(client().token.empty());
    EXPECT_EQ(server.received("resume").size(), together ? 1u : 2u) << "no reconnection with a refused session";
    // The page tells the same on an arrow; Enter connects, to sign in again.
    host.press(actions::Down);
    EXPECT_EQ(host.textsOf("speak").back(), told);
    host.press(actions::Activate);
  }
}

// A server that signs the player in again and drops them a second later,
// for seven minutes on the client's clock: the attempts come ever further
// apart within the one minute of reconnecting, "Reconnecting" is said once,
// and then the loss is told.
TEST_F(OnlinePlay, AServerThatDropsThePlayerEverySecondIsTriedLessAndLess) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  host.clearCalls();
  int const first = server.connectionCount();
  double clock = 0;
  while (clock < 414.0) {
    int const before = server.connectionCount();
    server.drop();
    ASSERT_TRUE(until([&] { return client().status != net::Status::Connected; }));
    // The waits pass on the client's clock, half a second a frame.
    while (clock < 414.0 && server.connectionCount() == before) {
      host.tick(0.5);
      clock += 0.5;
      std::this_thread::sleep_for(1ms);
    }
    if (server.connectionCount() == before) break;
    ASSERT_TRUE(inCasino());
    host.tick(1.0);
    clock += 1.0;
  }
  int const reconnections = server.connectionCount() - first;
  EXPECT_GE(reconnections, 4);
  EXPECT_LE(reconnections, 7);
  auto const spoken = host.textsOf("speak");
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), (phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys"))), 1);
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(),
                       phrase("platform.online_lost") + " " + phrase("platform.online_help_retry")),
            1);
}

TEST_F(OnlinePlay, AReconnectionThatFindsTheTableGoneSaysSo) {
  enterOnline();
  signIn("Ann", "secret1234", true);
  ASSERT_TRUE(inCasino());
  client().createTable("poker", 8, false);
  ASSERT_TRUE(until([&] { return client().atTable; }));
  host.clearCalls();
  int const before = server.connectionCount();
  // The server closes the table of a player whose connection is gone; the
  // client runs no frame, so no reconnection, until it has.
  server.drop();
  ASSERT_TRUE(server.waitFor([&] { return server.openConnections() == 0; }));
  ASSERT_TRUE(said((phrase("platform.online_reconnecting") + " " + phrase("platform.online_reconnect_keys"))));
  ASSERT_TRUE(until([&] { return server.connectionCount() > before; }));
  ASSERT_TRUE(inCasino());
  ASSERT_TRUE(said(phrase("platform.table_closed_away"))) << host.log();
  EXPECT_FALSE(client().atTable);
  EXPECT_EQ(client().tableAtLoss, 0);
}

}  // namespace
}  // namespace orv::test
