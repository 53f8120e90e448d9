/*
 * Plays casino events through online::sayEvent and checks the sound mixed, the lines spoken, the
 * history and the debug log. The fixture's constructor plays three known events and keeps their
 * peak loudness; later sound() names what an event played by the nearest of those peaks, and tells
 * a raised pitch by how early the sound ends. The large test walks a table of event kinds through
 * one shared context, so mixing and heard() also clear the way for the next case. Two smaller
 * tests send over-long chat through the client and search the log after a private message.
 */
#include "lobby/say_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "lobby/heard_text.h"
#include "lobby_fixture.h"
#include "net/records.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// The sound an event played: which of the three, and whether raised.
struct Heard {
  std::string name;
  bool raised = false;
  // Lets EXPECT_EQ compare optional<Heard> values, so that an unexpected silence, a wrong sound
  // and a wrong pitch fail the same check.
  bool operator==(Heard const&) const = default;
};

// GoogleTest prints a failed comparison through this operator, found because it stands in the
// namespace of Heard.
std::ostream& operator<<(std::ostream& out, Heard const& h) { return out << h.name << (h.raised ? " raised" : ""); }

class SayEventTest : public LobbyTest {
 protected:
  SayEventTest() {
    // Three loudnesses tell the sounds apart; a raised pitch plays the same
    // 50 ms faster.
    loud("Casino/join", 0.1f);
    loud("Casino/leave", 0.3f);
    loud("Casino/message", 0.7f);
    // The peaks are stored in this order, 0 join, 1 leave, 2 message, and the names in sound()
    // repeat it; the two must change together.
    for (char const* name : {"Casino/join", "Casino/leave", "Casino/message"}) {
      // Kinds 23, 8 and 2 serve here because they play the three sounds unraised for Bob, as their
      // rows in the case table expect.
      online::sayEvent(ctx, event(name == std::string("Casino/join") ? 23 : name == std::string("Casino/leave") ? 8 : 2));
      // The peak is measured from the mix, not taken from 0.1, 0.3 and 0.7, so any gain on the way
      // to the output is on both sides of the later comparison.
      peaks.push_back(measure().first);
    }
    // Drops the sentences these three events spoke, so that a test starts with nothing heard.
    heard();
  }

  static net::CasinoEvent event(std::uint32_t kind) {
    net::CasinoEvent e;
    e.kind = kind;
    e.who = "Bob";
    return e;
  }

  // The loudest sample and the last frame that sounded, over 100 ms.
  std::pair<float, std::size_t> measure() {
    // 4800 frames in 100 ms are 48 to the millisecond, twice the length of a 50 ms sound: one call
    // plays it out, and the next event is measured from silence.
    auto const samples = mix(4800);
    float top = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      float const v = std::fabs(samples[i]);
      top = std::max(top, v);
      // The samples alternate between two channels, so sample i belongs to frame i / 2: sample
      // 4797 is in frame 2398. If nothing passes the threshold, last stays 0.
      if (v > 0.001f) last = i / 2;
    }
    return {top, last};
  }

  std::optional<Heard> sound() {
    auto const [top, last] = measure();
    // This has to come before the search below, which finds a name for any peak and would take
    // silence for the quietest sound.
    if (top < 0.001f) return std::nullopt;
    static char const* const names[] = {"Casino/join", "Casino/leave", "Casino/message"};
    // With peaks of 0.1, 0.3 and 0.7, a top of 0.68 is 0.58, 0.38 and 0.02 away, so index 2 wins;
    // on a tie the earlier index stays.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < 3; ++i)
      if (std::fabs(peaks[i] - top) < std::fabs(peaks[nearest] - top)) nearest = i;
    // At its own pitch a 50 ms sound runs for 2400 frames and ends past the limit of 2200; a
    // raised one is over before it.
    return Heard{names[nearest], last < 2200};
  }

  std::vector<float> peaks;
};

TEST_F(SayEventTest, EveryKindItsSoundAndSentence) {
  // Makes Pal a friend who is in the casino. The rows for "pal" and "Pal" then expect the friend's
  // sentence and the raised sound, so the name must match whatever its case.
  receive({{"t", "friends"}, {"items", {{{"name", "Pal"}, {"where", "casino"}}}}});
  struct Case {
    std::uint32_t kind;
    char const* who;
    std::string other;
    std::string text;
    std::int64_t number;
    bool flag;
    bool mine;
    std::optional<Heard> sound;
    std::string said;  // "" for silence
    bool now;          // spoken at once, not recorded
  };
  Heard const join{"Casino/join", false}, leave{"Casino/leave", false}, message{"Casino/message", false};
  Heard const joinHigh{"Casino/join", true}, leaveHigh{"Casino/leave", true}, messageHigh{"Casino/message", true};
  Arg const bob("name", "Bob");
  // The columns follow the fields of Case. Several kinds have more than one row because another
  // field picks the sentence: for kind 5 a number of 0 or -4 unmutes and 1 mutes, for kind 6 an
  // empty text becomes the "no reason" phrase, and for kind 26 number 1 is a spectator now, the
  // flag alone one in the next game, and neither a player. Kinds 31 and 1000 must pass without
  // sound or speech.
  std::vector<Case> const cases{
      {0, "Bob", "", "", 0, false, false, join, phrase("platform.casino_joined", {bob}), false},
      {0, "pal", "", "", 0, false, false, joinHigh, phrase("platform.friend_joined", {Arg("name", "pal")}), false},
      {1, "Bob", "", "", 0, false, false, leave, phrase("platform.casino_left", {bob}), false},
      {1, "Pal", "", "", 0, false, false, leaveHigh, phrase("platform.friend_left", {Arg("name", "Pal")}), false},
      {2, "Bob", "", "hi", 0, false, false, message, phrase("platform.chat_line", {bob, Arg("text", "hi")}), false},
      {2, "Ann", "", "hi", 0, false, true, message, "", false},
      {3, "Bob", "", "psst", 0, false, false, message, phrase("platform.chat_private", {bob, Arg("text", "psst")}), false},
      {3, "Ann", "Bob", "psst", 0, false, true, message, phrase("platform.private_sent", {bob}), false},
      {4, "Bob", "", "calm", 0, false, false, std::nullopt, phrase("platform.casino_warned", {bob, Arg("text", "calm")}), true},
      {5, "", "", "", 0, false, false, std::nullopt, phrase("platform.casino_unmuted"), true},
      {5, "", "", "", -4, false, false, std::nullopt, phrase("platform.casino_unmuted"), true},
      {5, "", "", "", 1, false, false, std::nullopt, phrase("platform.casino_muted", {Arg("n", 1)}), true},
      {6, "Bob", "Cy", "", 0, false, false, std::nullopt,
       phrase("platform.casino_report_received", {Arg("from", "Bob"), Arg("name", "Cy"), Arg("text", phrase("platform.no_reason"))}), false},
      {6, "Bob", "Cy", "rude", 0, false, false, std::nullopt,
       phrase("platform.casino_report_received", {Arg("from", "Bob"), Arg("name", "Cy"), Arg("text", "rude")}), false},
      {7, "Bob", "", "", 0, false, false, join, phrase("platform.table_joined", {bob}), false},
      {7, "Bob", "", "", 1, true, false, join,
       phrase("platform.table_joined_spectator", {Arg("name", phrase("platform.player_admin", {bob}))}), false},
      {8, "Bob", "", "", 0, false, false, leave, phrase("platform.table_parted", {bob}), false},
      {9, "Bob", "", "gg", 0, false, false, message, phrase("platform.chat_table", {bob, Arg("text", "gg")}), false},
      {9, "Ann", "", "gg", 0, false, true, message, "", false},
      {10, "Bob", "", "poker", 0, false, false, message, phrase("platform.invited", {bob, Arg("game", phrase("poker.name"))}), false},
      {11, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.invite_sent", {bob}), false},
      {12, "Bob", "", "", 0, false, false, messageHigh, phrase("platform.friend_requested", {bob}), false},
      {13, "Bob", "", "", 0, false, false, joinHigh, phrase("platform.friend_accepted", {bob}), false},
      {14, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.friend_request_sent", {bob}), false},
      {15, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.friend_added", {bob}), false},
      {16, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.friend_refused", {bob}), false},
      {17, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.friend_cancelled", {bob}), false},
      {18, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.friend_removed", {bob}), false},
      {19, "", "", "", 3, false, false, messageHigh, phrase("platform.friend_requests_waiting", {Arg("n", 3)}), false},
      {20, "Bob", "Robert", "", 0, false, false, std::nullopt, phrase("platform.renamed", {Arg("old", "Robert"), bob}), false},
      {21, "Ann", "", "", 0, false, true, std::nullopt, phrase("platform.renamed_self", {Arg("name", "Ann")}), false},
      {22, "Bob", "", "", 30, false, false, leave, phrase("platform.table_away", {bob, Arg("n", 30)}), false},
      {23, "Bob", "", "", 0, false, false, join, phrase("platform.table_back", {bob}), false},
      {24, "Bob", "", "hangman", 0, false, false, join, phrase("platform.table_created", {bob, Arg("game", phrase("hangman.name"))}), false},
      {25, "", "", "", 1, false, false, std::nullopt, phrase("platform.table_now_private"), false},
      {25, "", "", "", 0, false, false, std::nullopt, phrase("platform.table_now_public"), false},
      {26, "Bob", "", "", 1, false, false, std::nullopt, phrase("platform.spectator_other", {bob}), false},
      {26, "Ann", "", "", 1, false, true, std::nullopt, phrase("platform.spectator_me", {Arg("name", "Ann")}), false},
      {26, "Ann", "", "", 0, true, true, std::nullopt, phrase("platform.spectator_next_me", {Arg("name", "Ann")}), false},
      {26, "Bob", "", "", 0, true, false, std::nullopt, phrase("platform.spectator_next_other", {bob}), false},
      {26, "Ann", "", "", 0, false, true, std::nullopt, phrase("platform.player_me", {Arg("name", "Ann")}), false},
      {26, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.player_other", {bob}), false},
      {27, "Bob", "", "", 0, false, false, leave, phrase("platform.table_banned_me", {bob}), false},
      {28, "Ann", "", "", 0, false, true, std::nullopt, phrase("platform.host_now_me"), false},
      {28, "Bob", "", "", 0, false, false, std::nullopt, phrase("platform.host_now", {bob}), false},
      {29, "Bob", "", "http://radio.example.com/", 0, false, false, std::nullopt, "", false},  // no radio player here
      {30, "", "", "poker", 0, false, false, std::nullopt, phrase("platform.table_closed_away"), false},
      {31, "Bob", "", "", 0, false, false, std::nullopt, "", false},
      {1000, "Bob", "", "", 0, false, false, std::nullopt, "", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.who + " " + std::to_string(c.number));
    net::CasinoEvent e;
    e.kind = c.kind;
    e.who = c.who;
    e.other = c.other;
    e.text = c.text;
    e.number = c.number;
    e.flag = c.flag;
    e.mine = c.mine;
    // Taken ahead of the "before" line, which adds an entry of its own.
    std::size_t const recorded = speech.history.entries.size();
    // A line already waiting shows how the event speaks: a sentence said at once throws it out, an
    // ordinary one queues behind it, and a silent event leaves it alone.
    ctx.topVoice().say("before");
    online::sayEvent(ctx, e);
    EXPECT_EQ(sound(), c.sound);
    Strings const said = heard();
    if (c.said.empty()) {
      EXPECT_EQ(said, Strings{"before"});
    } else if (c.now) {
      EXPECT_EQ(said, Strings{c.said});  // "before" was cut off before it began
    } else {
      EXPECT_EQ(said, (Strings{"before", c.said}));
    }
    // The one extra entry is "before". From 10 entries it makes 11, and only a recorded sentence
    // brings 12, which passes the test 12 > 11.
    bool const inHistory = speech.history.entries.size() > recorded + 1;
    EXPECT_EQ(inHistory, !c.said.empty() && !c.now);
  }
}

// One line of a megabyte would hold the voice for hours: what is said of
// it is cut, and the next line follows within seconds; the table's chat
// keeps the whole line.
TEST_F(SayEventTest, ALongLineOrNameIsCutAndTheNextLineFollows) {
  signIn("Ann");
  receive({{"t", "table"}, {"id", 1}, {"game", "poker"}, {"host", "Bob"}, {"players", {"Ann", "Bob"}}});
  std::string const megabyte(1 << 20, 'W');
  std::string const longName(5000, 'E');
  // Both lines come in as server messages, so the test covers what the client keeps as well as
  // what sayEvent says.
  receive({{"t", "table_said"}, {"from", "Bob"}, {"text", megabyte}});
  receive({{"t", "table_said"}, {"from", longName}, {"text", "short"}});
  net::CasinoEvent e;
  while (client.nextEvent(e)) online::sayEvent(ctx, e);
  // The cut is told by a phrase wrapped around the kept text, and that result then fills the place
  // of the name or the text in the chat line.
  auto const cut = [&](std::string const& kept) { return phrase("platform.text_cut", {Arg("text", kept)}); };
  std::string const first =
      phrase("platform.chat_table", {Arg("name", "Bob"), Arg("text", cut(std::string(online::kHeardLineLength, 'W')))});
  std::string const second = phrase(
      "platform.chat_table", {Arg("name", cut(std::string(online::kHeardNameLength, 'E'))), Arg("text", "short")});
  EXPECT_EQ(heard(), (Strings{first, second}));
  // Kept one character past what is said, so that the cut is told again.
  ASSERT_EQ(client.tableChat.size(), 2u);
  // One character over the limit is enough to tell a line that was cut from one that just fits.
  // The stored chat therefore holds kHeardLineLength + 1 characters of the megabyte.
  EXPECT_EQ(client.tableChat[0].text, megabyte.substr(0, online::kHeardLineLength + 1));
  EXPECT_EQ(client.tableChat[1].from, longName.substr(0, online::kHeardNameLength + 1));
}

// A private message is like a recovery key: the player hears it and the
// history keeps it, but the debug log says only that one was spoken.
TEST_F(SayEventTest, APrivateMessageNeverReachesTheLog) {
  net::CasinoEvent e;
  e.kind = 3;
  e.who = "Bob";
  e.text = "my secret plan";
  online::sayEvent(ctx, e);
  std::string const line = phrase("platform.chat_private", {Arg("name", "Bob"), Arg("text", "my secret plan")});
  EXPECT_EQ(heard(), Strings{line});
  ASSERT_FALSE(speech.history.entries.empty());
  // Searches for a piece of the message, not the whole sentence, so that a log line quoting only
  // part of it or wording it differently is caught too.
  for (std::string const& logged : logLines("")) EXPECT_EQ(logged.find("secret plan"), std::string::npos) << logged;
  // The size logged is that of the whole spoken sentence, with the name and the phrase around it,
  // not just the 14 bytes of the message.
  EXPECT_THAT(logLines("speech: say "),
              ::testing::Contains(::testing::HasSubstr("[private, " + std::to_string(line.size()) + " bytes]")));
}

}  // namespace
}  // namespace orv::test
