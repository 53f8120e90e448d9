// The voice panel through the host interface: its lines, the parameter
// cursor, steps and their limits, mutes, the microphone key, and the voice
// room kept in step with the table after every tick. The table is set on
// the online client directly; the end-to-end test puts a real server under
// it.

#include <gmock/gmock.h>

#include "api/api_instance.h"
#include "net/online_client.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Short phrases of the tests' own, so that a spoken or shown line can be compared as a whole. A
// line is joined from a name phrase, the parameter and its value: "Me (me, mic off), mic volume,
// 100%".
constexpr char const* kLang =
    "[platform]\n"
    "voice_not_connected = Not connected\n"
    "voice_no_table = No table\n"
    "voice_no_mic = No mic\n"
    "voice_me = {name} (me, mic {mic})\n"
    "voice_mic_open = on\n"
    "voice_mic_closed = off\n"
    "voice_muted = {name} (muted)\n"
    "voice_param_volume = volume\n"
    "voice_param_mic_volume = mic volume\n"
    "voice_param_monitor = monitor\n"
    "voice_percent = {n}%\n"
    "voice_yes = yes\n"
    "voice_no = no\n"
    "voice_maximum = Max\n"
    "voice_minimum = Min\n"
    "voice_mic_opened = Mic opened\n"
    "voice_mic_closed_said = Mic closed\n"
    "voice_mute_on = {name} muted\n"
    "voice_mute_off = {name} back\n"
    "voice_all_back = All back\n";

TestHostOptions options() { return {.resourceFiles = {{"Lang/en.txt", kLang}}, .projectLanguages = false}; }

class VoicePanel : public ::testing::Test {
 protected:
  // The options are a parameter so that a derived fixture can change the host's table before the
  // core is made. The tick gets the first, empty room out of the way; clearCalls() drops the
  // calls, but the log keeps its line about that room.
  explicit VoicePanel(TestHostOptions o = options()) : host(std::move(o)) {
    host.tick();
    host.clearCalls();
  }

  ApiInstance& h() { return *host.handle(); }
  net::OnlineClient& online() { return *h().online; }
  VoiceChat& voice() { return *h().voice; }

  // Sets the client's fields directly, without any message from a server.
  void signIn() {
    online().status = net::Status::Connected;
    online().loggedIn = true;
    online().ownName = "Me";
  }
  // The tick at the end matters: it is what brings the voice room in step with the new table.
  void seat(std::vector<std::string> players, std::vector<std::string> spectators = {}) {
    signIn();
    online().atTable = true;
    online().table.players = std::move(players);
    online().table.spectators = std::move(spectators);
    host.tick();
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0, n = orv_voice_line_count(host.handle()); i < n; ++i) out.emplace_back(orv_voice_line(host.handle(), i));
    return out;
  }
  // What the last call said (spoken at the next tick).
  std::string said() {
    // Clearing comes before the tick, so older speech is not counted. The result is the last text
    // spoken, or "" when the command said nothing.
    host.clearCalls();
    host.tick();
    auto const spoken = host.textsOf("speak");
    return spoken.empty() ? "" : spoken.back();
  }
  std::vector<std::string> voiceLog() {
    std::vector<std::string> out;
    std::istringstream in(host.log());
    for (std::string line; std::getline(in, line);) {
      auto const at = line.find("] voice: ");
      // Skips the "] " that ends the log's prefix, so each entry starts with "voice: ".
      if (at != std::string::npos) out.push_back(line.substr(at + 2));
    }
    return out;
  }

  TestHost host;
};

TEST_F(VoicePanel, WithoutAConnectionEveryCommandSaysSo) {
  orv_handle* hh = host.handle();
  EXPECT_THAT(lines(), ElementsAre("Not connected"));
  std::vector<std::function<void()>> const commands = {
      [&] { orv_voice_param(hh, 0, 1); },  [&] { orv_voice_step(hh, 0, 5); }, [&] { orv_voice_mute(hh, 0); },
      [&] { orv_voice_enter(hh, 0); },     [&] { orv_voice_toggle_mic(hh); },
  };
  for (auto const& command : commands) {
    command();
    EXPECT_EQ(said(), "Not connected");
  }
  // Taking back the mutes is the one command here that needs no connection.
  orv_voice_unmute_all(hh);
  EXPECT_EQ(said(), "All back");
  // Signed in but not seated, the notice changes from the connection to the table.
  signIn();
  EXPECT_THAT(lines(), ElementsAre("No table"));
  orv_voice_toggle_mic(hh);
  EXPECT_EQ(said(), "No table");
}

TEST_F(VoicePanel, PeopleAreListedButBotsAreOnlyInTheRoom) {
  seat({"Me", "Ann", "Bot 3"}, {"Cy", "Bot 12b"});
  // "Bot 3" has no line but "Bot 12b" does: the letter after the number makes it a person's name.
  EXPECT_THAT(lines(), ElementsAre("Me (me, mic off), mic volume, 100%", "Ann, volume, 100%", "Cy, volume, 100%",
                                   "Bot 12b, volume, 100%"));
  // The room holds everyone but the player: Ann, Bot 3, Cy and Bot 12b. Names are found whatever
  // their case.
  EXPECT_EQ(voice().roomSize(), 4u);
  for (char const* name : {"Ann", "Bot 12b", "bot 3", "CY"}) EXPECT_TRUE(voice().inTheRoom(name)) << name;
}

TEST_F(VoicePanel, StepsStopAtTheirLimitsAndRoundHalvesAway) {
  seat({"Me", "Ann"});
  orv_handle* hh = host.handle();
  // "Max" or "Min" is said only when the value was already at the limit. 198% plus 5 is cut to
  // 200% and says just "200%", while 200% plus 5 says "Max, 200%". 12.5% plus 1 is 13.5%, which
  // becomes 14%. A step of 0 says nothing and changes nothing.
  struct {
    float from;
    int delta;
    char const* said;
    float to;
  } const cases[] = {
      {1.0f, 5, "105%", 1.05f},  {2.0f, 5, "Max, 200%", 2.0f}, {0.0f, -5, "Min, 0%", 0.0f},
      {1.98f, 5, "200%", 2.0f},  {0.125f, 1, "14%", 0.14f},    {0.5f, 0, "", 0.5f},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.said);
    voice().setVolume("Ann", c.from);
    orv_voice_step(hh, 1, c.delta);
    EXPECT_EQ(said(), c.said);
    EXPECT_FLOAT_EQ(voice().volume("Ann"), c.to);
  }
  voice().setVolume("Ann", 0.125f);
  EXPECT_EQ(lines().at(1), "Ann, volume, 13%");
  // Settings keep whole percents under the lower-case name, so 0.125 is stored as 13.
  EXPECT_EQ(h().settings.voiceVolumes.at("ann"), 13);
}

TEST_F(VoicePanel, TheOwnLineHasTheMicrophoneVolumeAndHearingOneself) {
  // Lines follow the order of the seats, so the own line is 1 here and not 0.
  seat({"Ann", "Me"});
  orv_handle* hh = host.handle();
  // The own line has two parameters, so a step back from the first one goes round to the last.
  orv_voice_param(hh, 1, -1);
  EXPECT_EQ(said(), "Me (me, mic off), monitor, no");
  EXPECT_EQ(lines().at(0), "Ann, volume, 100%");  // one parameter only
  orv_voice_step(hh, 1, 1);
  EXPECT_EQ(said(), "yes");
  EXPECT_TRUE(voice().monitorOn.load());
  // The monitor behaves like a volume with two values: stepping up from "yes" meets the limit.
  orv_voice_step(hh, 1, 1);
  EXPECT_EQ(said(), "Max, yes");
  // Enter switches the monitor over instead of stepping it, and says the whole line rather than
  // the value alone.
  orv_voice_enter(hh, 1);
  EXPECT_EQ(said(), "Me (me, mic off), monitor, no");
  EXPECT_FALSE(voice().monitorOn.load());

  orv_voice_param(hh, 1, -1);
  EXPECT_EQ(said(), "Me (me, mic off), mic volume, 100%");
  orv_voice_step(hh, 1, -5);
  EXPECT_EQ(said(), "95%");
  EXPECT_FLOAT_EQ(voice().micGain.load(), 0.95f);
  EXPECT_EQ(h().settings.micPercent, 100);  // the gain only: the setting comes back
  // Volume 6 is the microphone's. Setting it replaces the 95% stepped in the panel with 80%.
  orv_set_volume(hh, 6, 80);
  EXPECT_FLOAT_EQ(voice().micGain.load(), 0.8f);
}

TEST_F(VoicePanel, MutesAreSpokenShownAndRemembered) {
  seat({"Me", "Ann", "Bob"});
  orv_handle* hh = host.handle();
  orv_voice_mute(hh, 1);
  EXPECT_EQ(said(), "Ann muted");
  // The mute is shown within the name, and the volume keeps its place and value.
  EXPECT_EQ(lines().at(1), "Ann (muted), volume, 100%");
  EXPECT_THAT(h().settings.voiceMuted, ElementsAre("ann"));
  // A second person is muted so that the next call has more than one mute to take back.
  orv_voice_mute(hh, 2);
  orv_voice_unmute_all(hh);
  EXPECT_EQ(said(), "All back");
  EXPECT_FALSE(voice().muted("Ann"));
  EXPECT_FALSE(voice().muted("Bob"));
  EXPECT_TRUE(h().settings.voiceMuted.empty());
  orv_voice_mute(hh, 7);  // nobody: the first line, then the microphone key
  EXPECT_EQ(said(), "Mic opened");
  orv_voice_mute(hh, 0);  // one's own line
  EXPECT_EQ(said(), "Mic closed");
}

TEST_F(VoicePanel, TheMicrophoneClosesWhenTheTableIsLeft) {
  seat({"Me", "Ann"});
  orv_handle* hh = host.handle();
  orv_voice_toggle_mic(hh);
  EXPECT_EQ(said(), "Mic opened");
  EXPECT_TRUE(voice().micOpen.load());
  // Only the field changes; the tick after it has to notice that the table is gone and close the
  // microphone.
  online().atTable = false;
  host.tick();
  EXPECT_FALSE(voice().micOpen.load());
  EXPECT_FALSE(voice().inRoom.load());
  orv_voice_toggle_mic(hh);
  EXPECT_EQ(said(), "No table");
  EXPECT_THAT(voiceLog(), Contains("voice: microphone closed"));
}

TEST_F(VoicePanel, TheRoomIsSentWhenThePeopleOrTheArcheryOrderChange) {
  auto const states = [&] {
    auto log = voiceLog();
    // The log also has other voice lines, such as "microphone closed" by itself; only those that
    // tell the room's state are counted.
    std::erase_if(log, [](std::string const& l) { return !l.starts_with("voice: ") || l.find(" in the room") == std::string::npos; });
    return log;
  };
  ASSERT_THAT(states(), ElementsAre("voice: 0 in the room, microphone closed"));  // the first tick's empty room
  seat({"Me", "Ann", "Bob"});
  // Five more ticks with the same people must add no line: the two are the empty room and this
  // one.
  host.tick(0.01, 5);
  EXPECT_EQ(states().size(), 2u);
  // Ann's voice arrives: her stream is made.
  host.handle()->transport->deliverBinary(std::string("\x01\x03" "Ann\x00\x00\xf8\xff\xfe", 10));
  host.tick();
  auto const ann = voice().streams().at("ann");
  // The same people in another order. This alone must send the room once more, which makes three
  // lines.
  online().archeryLine = {"Bob", "Me", "Ann"};
  host.tick();
  EXPECT_EQ(states().size(), 3u);
  EXPECT_EQ(voice().streams().at("ann"), ann);  // moved, not made again
  // rfind() with position 0 tests only the beginning, so what follows Ann's name is left open. The
  // two in the room are Ann and Bob; the player is not counted.
  EXPECT_EQ(states().back().rfind("voice: 2 in the room, microphone closed; Ann ", 0), 0u);
}

// The same panel on a host that has no net_send_binary. The entry is taken out in the options,
// before the core is made, because the base fixture builds the host in its constructor.
class VoicePanelWithoutBinary : public VoicePanel {
 protected:
  VoicePanelWithoutBinary()
      : VoicePanel([] {
          auto o = options();
          o.edit = [](orv_host& table) { table.net_send_binary = nullptr; };
          return o;
        }()) {}
};

TEST_F(VoicePanelWithoutBinary, TheMicrophoneNeverOpensWhenNothingCanBeSent) {
  seat({"Me", "Ann"});
  orv_voice_toggle_mic(host.handle());
  EXPECT_EQ(said(), "No mic");
  // The refusal must leave the microphone shut as well as say so.
  EXPECT_FALSE(voice().micOpen.load());
  orv_voice_step(host.handle(), 0, 0);
  // Moves the own line's cursor from the microphone volume to the monitor, so that the step after
  // it switches the monitor on. The step of 0 before it left the volume alone.
  orv_voice_param(host.handle(), 0, 1);
  orv_voice_step(host.handle(), 0, 1);  // hearing oneself needs no sending
  EXPECT_TRUE(voice().monitorOn.load());
}

}  // namespace
}  // namespace orv::test
