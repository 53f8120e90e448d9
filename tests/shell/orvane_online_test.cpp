// The real orvane playing online against the scripted game server: the
// main menu's "Play online", an account made through the terminal's line
// by line forms, its recovery key, the casino, the friends view, and after
// a restart the remembered session that leads straight back to the casino.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "fake_speech_server.h"
#include "orvane_process.h"
#include "support/server/game_server.h"
#include "support/server/server_player.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

// The phrase with its "{name}" filled, as printed.
std::string named(char const* key, std::string const& name) {
  std::string text = phrase(key);
  if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, name);
  return text;
}

void toOnline(Orvane& orvane) {
  reachMainMenu(orvane);
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.online_connecting"))) << orvane.output();
}

// A new password's prompt: its label with the rule it must meet.
std::string newPasswordPrompt() {
  std::string text = phrase("platform.field_password_rule");
  if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, phrase("platform.field_password"));
  return text + ": ";
}

// Through the account menu's Register: the form line by line, the box to
// remember ticked. Returns once the key's menu is said.
void registerAs(Orvane& orvane, std::string const& name) {
  ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.register"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
  orvane.type(name + "\r");
  ASSERT_TRUE(orvane.waitFor(newPasswordPrompt())) << orvane.output();
  orvane.type("password1\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_confirm") + ": ")) << orvane.output();
  orvane.type("password1\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_remember"))) << orvane.output();
  orvane.type("\r");  // keeps the box ticked
  ASSERT_TRUE(orvane.waitFor(said("platform.recovery_repeat"))) << orvane.output();
}

// An account the core refuses before anything is sent: each answer is
// checked as it is typed, its reason said and printed, and that field (or
// the password a confirmation must match) asked again at once, the answers
// before it kept. With the program's own speech, the name's characters are
// heard as they are typed and no password's ever.
TEST(OrvaneOnline, ARefusedAnswerIsAskedAgainAtItsField) {
  TempDir home;
  GameServer server;
  FakeSpeechServer speech(home / "speechd.sock", FakeSpeechServer::kAnswersAll);
  ASSERT_TRUE(speech.listening());
#if defined(__SANITIZE_THREAD__)
  // libspeechd's thread cancellation deadlocks ThreadSanitizer's runtime.
  bool const speaks = false;
#else
  bool const speaks = true;
#endif
  std::vector<std::string> args{"--server", server.url()};
  if (!speaks) args.insert(args.begin(), "--no-speech-dispatcher");
  Orvane orvane(home.path(), args, {"SPEECHD_ADDRESS=" + speech.address()});
  toOnline(orvane);
  ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.register"))) << orvane.output();
  orvane.type(kEnter);
  std::string const name = phrase("platform.field_name") + ": ";
  std::string const password = newPasswordPrompt();
  std::string const confirm = phrase("platform.field_confirm") + ": ";
  struct Step {
    std::string typed;
    char const* reason;      // null: taken
    std::string next;        // the prompt that follows
  };
  Step const steps[] = {
      {"N", "platform.account_name_invalid", phrase("platform.field_name") + ", now N: "},
      {"Newbie", nullptr, password},
      {"qz1", "platform.account_password_invalid", password},
      {"qzxqzx11", nullptr, confirm},
      {"qzxqzx22", "platform.account_password_mismatch", password},  // back to the password
      {"qzxqzx33", nullptr, confirm},
      {"qzxqzx33", nullptr, phrase("platform.field_remember")},
  };
  ASSERT_TRUE(orvane.waitFor(name)) << orvane.output();
  for (Step const& s : steps) {
    if (speaks && s.typed == "N") {
      // Typed one key at a time, each said.
      orvane.type("N");
      for (auto const start = Clock::now(); Clock::now() - start < kPatience;) {
        auto const spoken = speech.spoken();
        if (!spoken.empty() && spoken.back() == "N") break;
        std::this_thread::sleep_for(10ms);
      }
      orvane.type("\r");
    } else {
      orvane.type(s.typed + "\r");
    }
    if (s.reason) {
      ASSERT_TRUE(orvane.waitFor(said(s.reason))) << s.typed << "\n" << orvane.output();
    }
    ASSERT_TRUE(orvane.waitFor(s.next)) << s.typed << "\n" << orvane.output();
  }
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(said("platform.recovery_repeat"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  if (!speaks) return;
  std::vector<std::string> const spoken = speech.spoken();
  std::string all;
  for (std::string const& t : spoken) all += "[" + t + "] ";
  EXPECT_NE(std::find(spoken.begin(), spoken.end(), "N"), spoken.end()) << all;
  // No password, nor any character of one, between a password's prompt and
  // the prompt after it.
  bool secret = false;
  for (std::string const& t : spoken) {
    if (t.starts_with(phrase("platform.field_confirm")) || t.starts_with(password.substr(0, password.size() - 2)))
      secret = true;
    else if (t.starts_with(phrase("platform.field_remember")) || t.starts_with(phrase("platform.field_name")))
      secret = false;
    else if (secret) {
      EXPECT_GT(t.size(), 1u) << "a character heard in a password: " << t << "\n" << all;
    }
    EXPECT_EQ(t.find("qz"), std::string::npos) << all;
  }
}

// Online, registered as `name`, past the key's menu and into the casino.
void registeredInCasino(Orvane& orvane, std::string const& name) {
  toOnline(orvane);
  registerAs(orvane, name);
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.continue"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + name)) << orvane.output();
}

// The client's frames of one connection, parsed.
std::vector<nlohmann::json> fromClient(GameServer const& server, int connection) {
  std::vector<nlohmann::json> out;
  for (auto const& m : server.transcript())
    if (m.fromClient && !m.binary && m.connection == connection) out.push_back(nlohmann::json::parse(m.data, nullptr, false));
  return out;
}

TEST(OrvaneOnline, RegistersHearsTheKeyAndResumesAfterARestart) {
  TempDir home;
  GameServer server;
  std::vector<std::string> const args{"--no-speech-dispatcher", "--server", server.url()};
  {
    Orvane orvane(home.path(), args);
    toOnline(orvane);
    ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor(said("platform.register"))) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
    orvane.type("Zoe\r");
    ASSERT_TRUE(orvane.waitFor(newPasswordPrompt())) << orvane.output();
    orvane.type("password1\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_confirm") + ": ")) << orvane.output();
    orvane.type("password1\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.field_remember"))) << orvane.output();
    orvane.type("\r");  // keeps the box ticked

    ASSERT_TRUE(orvane.waitFor(before("platform.account_created"))) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(said("platform.recovery_repeat"))) << orvane.output();
    std::string key;
    for (auto const& m : server.transcript()) {
      auto const j = nlohmann::json::parse(m.data, nullptr, false);
      if (!m.fromClient && j.is_object() && j.value("t", "") == "registered") key = j.value("recovery", "");
    }
    ASSERT_EQ(key.size(), 16u);
    std::string const grouped = key.substr(0, 4) + "-" + key.substr(4, 4) + "-" + key.substr(8, 4) + "-" + key.substr(12);
    EXPECT_NE(orvane.output().find(key.substr(0, 1) + " " + key.substr(1, 1)), std::string::npos) << "spelled";
    EXPECT_TRUE(std::filesystem::exists(home / "data" / "orvane" / named("platform.recovery_file", "Zoe")));

    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor(said("platform.continue"))) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Zoe")) << orvane.output();

    // The friends view, and back to the casino with Escape: the casino
    // named, not "Game".
    orvane.type("\x1b" "4");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.view_friends") + ", " + phrase("platform.friends_section")))
        << orvane.output();
    orvane.type(kEscape);
    ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Zoe")) << orvane.output();
    EXPECT_EQ(orvane.output().find(said("platform.view_game")), std::string::npos) << orvane.output();

    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
    std::string const log = readFile(home / "data" / "orvane" / "debug.txt");
    EXPECT_EQ(log.find(grouped), std::string::npos);
    EXPECT_EQ(log.find(key), std::string::npos);
  }
  {
    Orvane orvane(home.path(), args);
    toOnline(orvane);
    ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Zoe")) << orvane.output();
    EXPECT_EQ(orvane.output().find(said("platform.account_menu")), std::string::npos) << "resumed, no sign-in";
    EXPECT_EQ(server.received("resume").size(), 1u);
    orvane.type(kEscape);  // leave the casino: back to the main menu, on its line
    ASSERT_TRUE(orvane.waitFor(said("platform.online"))) << orvane.output();
    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  }
}

// Every way the program ends while connected says goodbye first, then
// closes the connection.
TEST(OrvaneOnline, EveryWayOutWhileConnectedSaysGoodbyeThenGoingAway) {
  TempDir home;
  GameServer server;
  std::vector<std::string> const args{"--no-speech-dispatcher", "--server", server.url()};
  struct Way {
    char const* name;
    std::function<void(Orvane&)> leave;
  };
  std::vector<Way> const ways{
      {"Ctrl+C", [](Orvane& o) { o.type("\x03"); }},
      {"Ctrl+D", [](Orvane& o) { o.type("\x04"); }},
      {"SIGTERM", [](Orvane& o) { o.signal(SIGTERM); }},
      {"SIGHUP", [](Orvane& o) { o.signal(SIGHUP); }},
      {"the terminal closing", [](Orvane& o) { o.hangUp(); }},
      {"SIGINT", [](Orvane& o) { o.signal(SIGINT); }},
  };
  for (Way const& way : ways) {
    SCOPED_TRACE(way.name);
    Orvane orvane(home.path(), args);
    toOnline(orvane);
    ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
    int const connection = server.connectionCount();
    way.leave(orvane);
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
    EXPECT_TRUE(server.waitFor([&] { return server.clientCloseCode(connection) != 0; }));
    // "Going away", or the echo of the server's own close: it closes on
    // "bye", and its close frame may reach the client before the client's.
    EXPECT_THAT(server.clientCloseCode(connection), ::testing::AnyOf(1001, 1000));
    auto const frames = fromClient(server, connection);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), nlohmann::json({{"t", "bye"}}));
  }
}

// While the player types the sign-in form line by line the game waits, but
// its connection does not: the server's ping is answered at once, and the
// form then signs in.
TEST(OrvaneOnline, AFormBeingTypedKeepsTheConnection) {
  TempDir home;
  GameServer server;
  server.addAccount("Ann", "secret1234");
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  toOnline(orvane);
  ASSERT_TRUE(orvane.waitFor(said("platform.account_menu"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_name") + ": ")) << orvane.output();
  orvane.type("An");
  server.send({{"t", "ping"}, {"id", 77}});
  EXPECT_TRUE(server.expect("pong", [](nlohmann::json const& m) { return m.value("id", 0) == 77; }))
      << "no answer while the form is typed";
  orvane.type("n\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_password") + ": ")) << orvane.output();
  orvane.type("secret1234\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.field_remember"))) << orvane.output();
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(before("platform.casino_title") + "Ann")) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

// A private line, as it arrives and as its conversation is read back in
// the messages view, and the player's own answer: the debug log names them
// only as private, with their length. The address given at start is the
// only one the log names.
TEST(OrvaneOnline, PrivateLinesNeverReachTheLog) {
  TempDir home;
  GameServer server;
  server.addAccount("Bob", "password2");
  std::string const secret = "whisper-7731xq";
  std::string const answer = "answer-9902kz";
  {
    Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
    ASSERT_NO_FATAL_FAILURE(registeredInCasino(orvane, "Zoe"));

    ServerPlayer bob(server);
    ASSERT_TRUE(bob.signIn("Bob", "password2"));
    bob.send({{"t", "tell"}, {"name", "Zoe"}, {"text", secret}});
    ASSERT_TRUE(orvane.waitFor("Bob, privately: " + secret)) << orvane.output();

    // The messages view: the casino chat first, then the conversation.
    orvane.type("\x1b" "2");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.view_messages") + ", " + phrase("platform.messages_casino")))
        << orvane.output();
    orvane.type(kDown);
    ASSERT_TRUE(orvane.waitFor("Bob, ")) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(phrase("platform.messages_conversation") + ", Bob")) << orvane.output();
    // The line above the last ("Write a message"), once the conversation
    // has come from the server.
    auto const readBack = [&](std::string const& line) {
      for (int attempt = 0; attempt < 20; ++attempt) {
        orvane.type(kEnd);
        orvane.type(kUp);
        if (orvane.waitFor(line, 1s)) return true;
      }
      return false;
    };
    ASSERT_TRUE(readBack("Bob: " + secret)) << orvane.output();
    orvane.type(kEnd);
    ASSERT_TRUE(orvane.waitFor(said("platform.messages_write"))) << orvane.output();
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor(phrase("platform.messages_write"))) << orvane.output();
    orvane.type(answer + "\r");
    // Bob's own line came back to him first.
    std::optional<nlohmann::json> told;
    while ((told = bob.next("told")) && told->value("from", "") != "Zoe") {
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(told->value("text", ""), answer);
    ASSERT_TRUE(readBack("Zoe: " + answer)) << orvane.output();
    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  }
  std::string const log = readFile(home / "data" / "orvane" / "debug.txt");
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
  EXPECT_EQ(log.find(answer), std::string::npos) << log;
  EXPECT_NE(log.find("[private, " + std::to_string(std::string("Bob, privately: " + secret).size()) + " bytes]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[private, " + std::to_string(std::string("Bob: " + secret).size()) + " bytes]"),
            std::string::npos)
      << log;
  // The log names the server really used, and no other.
  EXPECT_NE(log.find("online: connecting to " + server.url()), std::string::npos) << log;
  EXPECT_EQ(log.find("play.orvane.net"), std::string::npos) << log;
}

// A hostile server's text as the terminal prints it: a NUL no longer ends
// the line, no control, bidirectional override or separator reaches the
// terminal, and a chat line of a megabyte is cut so that the line after it
// is heard seconds later.
TEST(OrvaneOnline, HostileTextIsPrintedAsOneHarmlessBoundedLine) {
  using namespace std::string_literals;
  TempDir home;
  GameServer server;
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  ASSERT_NO_FATAL_FAILURE(registeredInCasino(orvane, "Zoe"));

  std::string const name = "Eve\0\x1b]0;HACKED\x07 \u202Eexe.txt\u2066\u200F\u2028\u2029"s;
  server.send({{"t", "said"}, {"from", name}, {"text", "casino chat"}});
  std::string const printed = "Eve  ]0;HACKED   exe.txt    : casino chat";
  ASSERT_TRUE(orvane.waitFor(printed)) << orvane.output();
  for (std::string const& raw : {"\x1b]0"s, "\u202E"s, "\u2066"s, "\u200F"s, "\u2028"s, "\u2029"s, "\0"s})
    EXPECT_EQ(orvane.output().find(raw), std::string::npos) << orvane.output();

  server.send({{"t", "said"}, {"from", "Eve"}, {"text", std::string(1 << 20, 'W')}});
  server.send({{"t", "said"}, {"from", "Bob"}, {"text", "short"}});
  std::string cut = phrase("platform.text_cut");
  cut.replace(cut.find("{text}"), 6, std::string(300, 'W'));
  ASSERT_TRUE(orvane.waitFor("Eve: " + cut)) << orvane.output().substr(0, 2000);
  // The cut line takes about 17 seconds by the speech estimate.
  ASSERT_TRUE(orvane.waitFor("Bob: short", 60s)) << orvane.output().substr(0, 2000);
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
  EXPECT_LT(orvane.output().size(), 100'000u) << "the long line was printed whole";
}

// A key file of that name is there already: the new key is saved under the
// next free name, and the notice that holds the key names that file, in the
// same line (the one the saved history keeps).
TEST(OrvaneOnline, TheKeyNoticeNamesTheFileReallyWritten) {
  TempDir home;
  GameServer server;
  std::filesystem::path const folder = home / "data" / "orvane";
  std::filesystem::create_directories(folder);
  writeFile(folder / named("platform.recovery_file", "Zoe"), "an older key");
  Orvane orvane(home.path(), {"--no-speech-dispatcher", "--server", server.url()});
  toOnline(orvane);
  registerAs(orvane, "Zoe");
  std::string const second = "Orvane recovery key Zoe (2).txt";
  std::string savedIn = phrase("platform.recovery_saved");
  savedIn.replace(savedIn.find("{file}"), 6, second);
  std::string const& out = orvane.output();  // up to the menu's first line, which follows the notice
  auto const notice = out.find(before("platform.account_created"));
  ASSERT_NE(notice, std::string::npos) << out;
  ASSERT_NE(out.find(savedIn), std::string::npos) << out;
  EXPECT_EQ(out.find('\n', notice), out.find('\n', out.find(savedIn))) << "one line: " << out;
  std::string oldName = phrase("platform.recovery_saved");
  oldName.replace(oldName.find("{file}"), 6, named("platform.recovery_file", "Zoe"));
  EXPECT_EQ(out.find(oldName), std::string::npos) << out;
  EXPECT_EQ(readFile(folder / named("platform.recovery_file", "Zoe")), "an older key");
  EXPECT_TRUE(std::filesystem::exists(folder / second));
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
}

}  // namespace
}  // namespace orv::test
