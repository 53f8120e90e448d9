// Any number a host can pass, to every function of the host interface that
// takes one: the edges of its type change nothing they should not and work
// out nothing a number cannot hold (the sanitized builds watch every
// operation). Phrase keys no table knows, in bytes that are no UTF-8, come
// back as UTF-8; and after goodbye no call starts anything.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "base/utf8.h"
#include "net/online_client.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

int const kOddInts[] = {INT_MIN, INT_MIN + 1, -2, -1, INT_MAX - 1, INT_MAX};
std::int64_t const kOddWide[] = {INT64_MIN, INT64_MIN + 1, -1, INT64_MAX - 1, INT64_MAX};

// A player at a table with one other, so that the voice panel has lines.
void seatWithAnn(TestHost& host) {
  net::OnlineClient& online = *host.handle()->online;
  online.status = net::Status::Connected;
  online.loggedIn = true;
  online.ownName = "Me";
  online.atTable = true;
  online.table.players = {"Me", "Ann"};
  host.tick();
}

// Every function that takes a number, called with `v` in each numeric
// argument in turn, the others ordinary; texts it returns go to `out`.
void callWith(orv_handle* h, int v, std::vector<std::string>& out) {
  auto keep = [&](char const* s) { out.emplace_back(s ? s : "<NULL>"); };
  char const bytes[16] = {};
  float const pcm[8] = {};
  // A length is the host's count of bytes it passes: never past them.
  int const length = v > 0 ? static_cast<int>(sizeof bytes) : v;
  orv_input(h, v, 1, 0);
  orv_input(h, v, 0, 0);
  orv_input(h, ORV_ACTION_KEY_L, v, v);
  orv_input(h, ORV_ACTION_KEY_L, 0, 0);
  orv_input_late(h, v, 1, 0, v);
  orv_input_late(h, v, 0, 0, -static_cast<double>(v));
  keep(orv_display_line(h, v));
  keep(orv_display_subtitle(h, v));
  orv_display_choose(h, v);
  orv_display_focus(h, v);
  orv_set_native_menus(h, v);
  orv_set_native_menus(h, 0);
  orv_set_terminal_keys(h, v);
  orv_set_terminal_keys(h, 0);
  orv_set_key_releases(h, v);
  orv_set_key_releases(h, 1);
  orv_set_window_active(h, v);
  orv_set_window_active(h, 1);
  orv_say_with(h, "odd", v);
  keep(orv_phrase_n(h, "platform.voice_percent", v, v));
  char const* texts[] = {"x", "y", "z", "w"};
  int const numbers[] = {v, v, v, v};
  orv_form_done(h, reinterpret_cast<void*>(static_cast<std::intptr_t>(v)), v, texts, numbers);
  orv_file_saved(h, v, "odd.txt");
  (void)orv_view_number(v);
  keep(orv_view_name(h, v));
  keep(orv_view_refusal(h, v));
  orv_view_entered(h, v);
  keep(orv_voice_line(h, v));
  orv_voice_param(h, 1, v);
  orv_voice_param(h, v, 1);
  orv_voice_step(h, 1, v);
  orv_voice_step(h, v, 1);
  orv_voice_enter(h, v);
  keep(orv_leaderboard_game_id(v));
  keep(orv_leaderboard_game_name(h, v));
  keep(orv_leaderboard_line(h, v));
  keep(orv_contact_name(h, v));
  keep(orv_contact_label(h, v));
  (void)orv_message_level(h, v);
  keep(orv_message_text(h, v));
  keep(orv_friends_section_name(h, v));
  (void)orv_friends_line_count(h, v);
  keep(orv_friends_line(h, v));
  keep(orv_friends_line_name(h, v));
  (void)orv_friend_action_kind(h, v);
  keep(orv_friend_action_label(h, v));
  (void)orv_friend_act(h, "Ann", v);
  keep(orv_language_code(h, v));
  keep(orv_language_name(h, v));
  for (int id = 0; id <= 8; ++id) orv_set_volume(h, id, v);
  orv_set_volume(h, v, 50);
  (void)orv_get_volume(h, v);
  orv_set_border_sound(h, v);
  orv_set_vibration(h, v);
  orv_set_binaural(h, v);
  orv_set_confirm_quit(h, v);
  orv_set_maximize(h, v);
  keep(orv_output_name(h, v));
  (void)orv_get_privacy(h, v);
  orv_set_privacy(h, v, 1);
  for (int which = 0; which <= 4; ++which) orv_set_privacy(h, which, v);
  orv_net_opened(h, v);
  orv_net_received(h, v, "{}");
  orv_net_received_binary(h, v, bytes, length);
  orv_net_received_binary(h, 1, bytes, length);
  orv_net_closed(h, v, "odd");
  orv_stream_response(h, v, v, "audio/mpeg", "", v);
  (void)orv_stream_data(h, v, bytes, length);
  orv_stream_end(h, v);
  orv_stream_refused(h, v);
  (void)orv_public_address(bytes, v);
  orv_aac_output(h, v, pcm, v > 0 ? 1 : v, v, v > 0 ? 1 : v);
  keep(orv_stream_history_url(h, v));
  keep(orv_stream_history_name(h, v));
  orv_stream_history_remove(h, v);
  (void)orv_stream_play(h, "http://example.com/odd", v);
  orv_store_answered(h, "session", v, "");
}

TEST(OddNumbers, EveryNumericArgumentTakesTheEdgesOfItsType) {
  TestHost host;
  orv_handle* h = host.handle();
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // the welcome cut short
  seatWithAnn(host);
  ASSERT_GE(orv_voice_line_count(h), 2) << "the player and Ann";

  // "All the way up" and "all the way down", as a host may ask for them.
  orv_voice_step(h, 1, INT_MAX);
  EXPECT_FLOAT_EQ(h->voice->volume("Ann"), 2.0f);
  orv_voice_step(h, 1, INT_MIN);
  EXPECT_FLOAT_EQ(h->voice->volume("Ann"), 0.0f);

  std::vector<std::string> texts;
  for (int v : kOddInts) {
    SCOPED_TRACE(v);
    callWith(h, v, texts);
    host.tick(0.05, 2);
  }
  for (std::int64_t n : kOddWide) {
    for (std::int64_t max : kOddWide) texts.emplace_back(orv_phrase_n(h, "platform.voice_percent", n, max));
  }
  for (std::string const& text : texts) EXPECT_TRUE(utf8::valid(text)) << text;
  EXPECT_EQ(host.log().find(" failed"), std::string::npos) << host.log();
}

TEST(OddNumbers, PhraseKeysNoTableKnowsComeBackAsUtf8) {
  TestHost host;
  orv_handle* h = host.handle();
  struct {
    char const* key;
    char const* back;
  } const cases[] = {
      {"no.such.key", "no.such.key"},
      {"", ""},
      {"\xff", "\uFFFD"},
      {"caf\xc3", "caf\uFFFD"},
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"a\xc0\xaf" "b", "a\uFFFD\uFFFDb"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.key);
    std::string const expected = utf8::repaired(c.key);
    EXPECT_EQ(expected, c.back) << "the one repair";
    EXPECT_EQ(std::string(orv_phrase(h, c.key)), expected);
    EXPECT_EQ(std::string(orv_phrase_n(h, c.key, INT64_MIN, INT64_MAX)), expected);
  }
}

TEST(OddNumbers, AfterGoodbyeNoCallStartsAnything) {
  TestHost host;
  orv_handle* h = host.handle();
  host.start();
  host.press(ORV_ACTION_ACTIVATE);
  seatWithAnn(host);
  ASSERT_NE(h->streams, nullptr) << "the host plays stations";
  host.goodbye();

  EXPECT_EQ(orv_stream_play(h, "http://example.com/live", 0), 0) << "no station's thread";
  EXPECT_EQ(orv_stream_history_count(h), 0);
  orv_voice_toggle_mic(h);
  orv_voice_mute(h, 0);
  EXPECT_FALSE(h->voice->micOpen.load());
  EXPECT_FALSE(h->voice->monitorOn.load());
  std::vector<std::string> texts;
  for (int v : kOddInts) callWith(h, v, texts);
  host.tick(0.05, 4);
  EXPECT_TRUE(host.lateCalls().empty()) << ::testing::PrintToString(host.lateCalls());
}

}  // namespace
}  // namespace orv::test
