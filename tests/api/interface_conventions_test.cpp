// The contract every function of the host interface keeps: valid from C,
// NULL handles and bad indices answered with the "none" value, returned
// strings never NULL.

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/orv.h"
#include "base/utf8.h"
#include "header_from_c.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

// Compares what the orv_c_ functions report with sizeof and offsetof as seen from C++. The host
// table is a bare run of pointers, so each offset is an index times the pointer size, and a
// callback inserted anywhere but at the end makes one of these lines fail.
TEST(Header, CompilesAsCWithTheSameLayout) {
  EXPECT_EQ(orv_c_host_size(), sizeof(orv_host));
  // The last slot checked below has index 26, so 27 pointers fill the table with no padding.
  // Appending a callback raises this count by one and leaves the offsets below as they are.
  EXPECT_EQ(sizeof(orv_host), 27 * sizeof(void*));
  EXPECT_EQ(orv_c_host_offset_of_speak(), offsetof(orv_host, speak));
  EXPECT_EQ(orv_c_host_offset_of_speak(), sizeof(void*));
  EXPECT_EQ(orv_c_host_offset_of_save_history(), 24 * sizeof(void*));
  EXPECT_EQ(orv_c_host_offset_of_stream_resume(), 25 * sizeof(void*)) << "added last, moving nothing";
  EXPECT_EQ(orv_c_host_offset_of_stream_start_public(), 26 * sizeof(void*)) << "added last, moving nothing";
  EXPECT_EQ(orv_c_target_size(), sizeof(orv_target));
  EXPECT_EQ(orv_c_target_offset_of_rings(), offsetof(orv_target, rings));
  EXPECT_EQ(orv_c_target_offset_of_total(), offsetof(orv_target, total));
  EXPECT_EQ(orv_c_signatures_match(), 1);
}

// What a call answered, as text: "" for a void function.
struct Case {
  char const* name;
  // Arguments other than the handle are fixed inside the lambda, so one loop can run functions of
  // very different signatures.
  std::function<std::string(orv_handle*)> call;
  // The text expected for a NULL handle. Numbers are compared as to_string writes them, so a
  // missing selection is "-1" and an empty count "0".
  std::string none;
};

// Building a std::string from NULL is undefined, so NULL becomes a visible marker. A function that
// wrongly returns NULL then fails its row instead of ending the test run.
std::string text(char const* s) { return s ? s : "<NULL>"; }

// The table is kept by hand: a function is checked only if it has a row here. For void functions
// the answer is "" on both sides, so their rows show no more than that the call returns.
std::vector<Case> everyFunction() {
  using std::to_string;
  return {
      {"orv_start", [](orv_handle* h) { orv_start(h); return std::string(); }, ""},
      {"orv_input", [](orv_handle* h) { orv_input(h, ORV_ACTION_ACTIVATE, 1, 0); return std::string(); }, ""},
      {"orv_input_late", [](orv_handle* h) { orv_input_late(h, ORV_ACTION_ACTIVATE, 1, 0, 0.1); return std::string(); }, ""},
      {"orv_update", [](orv_handle* h) { orv_update(h, 0.01); return std::string(); }, ""},
      {"orv_update_speech", [](orv_handle* h) { orv_update_speech(h, 0.01); return std::string(); }, ""},
      {"orv_update_connection", [](orv_handle* h) { orv_update_connection(h, 0.01); return std::string(); }, ""},
      {"orv_display_revision", [](orv_handle* h) { return to_string(orv_display_revision(h)); }, "0"},
      {"orv_display_title", [](orv_handle* h) { return text(orv_display_title(h)); }, ""},
      {"orv_display_line_count", [](orv_handle* h) { return to_string(orv_display_line_count(h)); }, "0"},
      {"orv_display_line", [](orv_handle* h) { return text(orv_display_line(h, 0)); }, ""},
      {"orv_display_selected", [](orv_handle* h) { return to_string(orv_display_selected(h)); }, "-1"},
      {"orv_display_leaving", [](orv_handle* h) { return to_string(orv_display_leaving(h)); }, "0"},
      {"orv_display_status", [](orv_handle* h) { return text(orv_display_status(h)); }, ""},
      {"orv_display_subtitle_count", [](orv_handle* h) { return to_string(orv_display_subtitle_count(h)); }, "0"},
      {"orv_display_subtitle", [](orv_handle* h) { return text(orv_display_subtitle(h, 0)); }, ""},
      {"orv_display_choose", [](orv_handle* h) { orv_display_choose(h, 0); return std::string(); }, ""},
      {"orv_display_focus", [](orv_handle* h) { orv_display_focus(h, 0); return std::string(); }, ""},
      {"orv_set_native_menus", [](orv_handle* h) { orv_set_native_menus(h, 1); return std::string(); }, ""},
      {"orv_set_terminal_keys", [](orv_handle* h) { orv_set_terminal_keys(h, 1); return std::string(); }, ""},
      {"orv_set_key_releases", [](orv_handle* h) { orv_set_key_releases(h, 0); return std::string(); }, ""},
      {"orv_speech_done", [](orv_handle* h) { orv_speech_done(h, nullptr); return std::string(); }, ""},
      {"orv_phrase", [](orv_handle* h) { return text(orv_phrase(h, "platform.quit")); }, ""},
      {"orv_phrase_n", [](orv_handle* h) { return text(orv_phrase_n(h, "platform.quit", 1, 2)); }, ""},
      {"orv_say", [](orv_handle* h) { orv_say(h, "hello"); return std::string(); }, ""},
      {"orv_goodbye", [](orv_handle* h) { orv_goodbye(h); return std::string(); }, ""},
      {"orv_store_answered", [](orv_handle* h) { orv_store_answered(h, "session", 1, "x"); return std::string(); }, ""},
      {"orv_say_with", [](orv_handle* h) { orv_say_with(h, "hello", ORV_SAY_QUEUED | ORV_SAY_PRIVATE); return std::string(); }, ""},
      {"orv_log", [](orv_handle* h) { orv_log(h, "hello"); return std::string(); }, ""},
      {"orv_edge_sound", [](orv_handle* h) { orv_edge_sound(h); return std::string(); }, ""},
      {"orv_title", [](orv_handle* h) { return text(orv_title(h)); }, ""},
      {"orv_refresh", [](orv_handle* h) { orv_refresh(h); return std::string(); }, ""},
      {"orv_form_done",
       [](orv_handle* h) {
         char const* texts[] = {"x"};
         int numbers[] = {1};
         orv_form_done(h, nullptr, 1, texts, numbers);
         return std::string();
       },
       ""},
      {"orv_file_saved", [](orv_handle* h) { orv_file_saved(h, 1, "key.txt"); return std::string(); }, ""},
      {"orv_view_name", [](orv_handle* h) { return text(orv_view_name(h, 0)); }, ""},
      {"orv_view_refusal", [](orv_handle* h) { return text(orv_view_refusal(h, 1)); }, ""},
      {"orv_settings_import_refusal", [](orv_handle* h) { return text(orv_settings_import_refusal(h)); }, ""},
      {"orv_settings_export_refusal", [](orv_handle* h) { return text(orv_settings_export_refusal(h)); }, ""},
      {"orv_view_entered", [](orv_handle* h) { orv_view_entered(h, 1); return std::string(); }, ""},
      {"orv_host_prompt_opened", [](orv_handle* h) { orv_host_prompt_opened(h); return std::string(); }, ""},
      {"orv_host_prompt_closed", [](orv_handle* h) { orv_host_prompt_closed(h); return std::string(); }, ""},
      {"orv_voice_line_count", [](orv_handle* h) { return to_string(orv_voice_line_count(h)); }, "0"},
      {"orv_voice_line", [](orv_handle* h) { return text(orv_voice_line(h, 0)); }, ""},
      {"orv_voice_param", [](orv_handle* h) { orv_voice_param(h, 0, 1); return std::string(); }, ""},
      {"orv_voice_step", [](orv_handle* h) { orv_voice_step(h, 0, 1); return std::string(); }, ""},
      {"orv_voice_mute", [](orv_handle* h) { orv_voice_mute(h, 0); return std::string(); }, ""},
      {"orv_voice_unmute_all", [](orv_handle* h) { orv_voice_unmute_all(h); return std::string(); }, ""},
      {"orv_voice_enter", [](orv_handle* h) { orv_voice_enter(h, 0); return std::string(); }, ""},
      {"orv_voice_toggle_mic", [](orv_handle* h) { orv_voice_toggle_mic(h); return std::string(); }, ""},
      {"orv_history_html", [](orv_handle* h) { return text(orv_history_html(h)); }, ""},
      {"orv_history_count", [](orv_handle* h) { return to_string(orv_history_count(h)); }, "0"},
  };
}

TEST(Conventions, EveryFunctionAnswersANullHandleWithItsNoneValue) {
  for (Case const& c : everyFunction()) EXPECT_EQ(c.call(nullptr), c.none) << c.name;
  orv_target t;
  // Filled with ones first, so that the zeros found afterwards can only come from the call. A
  // function that returned early without touching the struct would fail the comparison.
  std::memset(&t, 0xff, sizeof t);
  orv_display_get_target(nullptr, &t);
  orv_target zero;
  std::memset(&zero, 0, sizeof zero);
  // memcmp looks at padding bytes too, so the whole struct has to be cleared, not just its fields.
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);
  // No result to compare: with both pointers NULL, coming back from the call is the check.
  orv_display_get_target(nullptr, nullptr);
}

// Takes a picture of the display, makes calls with bad indices, ticks, and compares with a second
// picture. The calls that return nothing are judged only by that comparison and by the log.
TEST(Conventions, BadIndicesGiveTheNoneValueAndChangeNothing) {
  orv::test::TestHost host;
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // a key cuts the welcome short
  host.tick();
  auto const before = host.display();
  // With a single line, a bad index wrongly clamped to the last line would leave the selection at
  // 0 and go unnoticed.
  ASSERT_GT(before.lines.size(), 1u);
  int const count = static_cast<int>(before.lines.size());
  int const subtitles = static_cast<int>(before.subtitles.size());
  orv_handle* h = host.handle();

  // One below the range, the first past its end, and one far outside. With six lines the valid
  // indices are 0 to 5, so -1, 6 and 1000 are tried.
  for (int bad : {-1, count, 1000}) {
    EXPECT_STREQ(orv_display_line(h, bad), "") << bad;
    orv_display_choose(h, bad);
    orv_display_focus(h, bad);
  }
  for (int bad : {-1, subtitles}) EXPECT_STREQ(orv_display_subtitle(h, bad), "") << bad;
  int const voiceLines = orv_voice_line_count(h);
  // The count is read from the core, so the second index is the first invalid one even when there
  // are no voice lines and 0 itself is out of range.
  for (int bad : {-1, voiceLines}) EXPECT_STREQ(orv_voice_line(h, bad), "") << bad;
  for (int bad : {-1, orv_view_count()}) {
    EXPECT_STREQ(orv_view_name(h, bad), "") << bad;
    EXPECT_STREQ(orv_view_refusal(h, bad), "") << bad;
    EXPECT_EQ(orv_view_number(bad), -1) << bad;
  }
  // A choice or focus wrongly accepted may show only after an update, so the second picture is
  // taken after a tick.
  host.tick();
  auto const after = host.display();
  EXPECT_EQ(after.selected, before.selected);
  EXPECT_EQ(after.lines, before.lines);
  // An exception inside an interface call is caught and logged as "failed" rather than reaching
  // the caller, so the log is where it would show.
  EXPECT_EQ(host.log().find("failed"), std::string::npos);
}

// The host is never started, so no menu speaks and any call to speak would have to come from the
// NULL texts.
TEST(Conventions, NullTextsAreIgnored) {
  orv::test::TestHost host;
  orv_handle* h = host.handle();
  EXPECT_STREQ(orv_phrase(h, nullptr), "");
  EXPECT_STREQ(orv_phrase_n(h, nullptr, 1, 1), "");
  orv_say(h, nullptr);
  orv_say_with(h, nullptr, ORV_SAY_PRIVATE);
  orv_log(h, nullptr);
  // Gives anything queued the chance to come out; without it the empty list below would prove
  // little.
  host.tick();
  EXPECT_TRUE(host.callsOf("speak").empty());
}

TEST(Conventions, SingleTextsShareOneBuffer) {
  orv::test::TestHost host({.resourceFiles = {{"Lang/en.txt", "[t]\na = Alpha\nb = Beta\n"}},
                            .projectLanguages = false});
  char const* first = orv_phrase(host.handle(), "t.a");
  // Has to be checked before the second call, which overwrites the buffer: from then on first
  // reads "Beta" as well. A caller that needs two phrases at once must copy the first.
  EXPECT_STREQ(first, "Alpha");
  char const* second = orv_phrase(host.handle(), "t.b");
  // EXPECT_EQ on two char pointers compares addresses, while EXPECT_STREQ compares contents.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "Beta");
}

// What orv.h promises, at the edges a random caller found it broken: each
// row one promise, checked through the interface alone.
TEST(Conventions, ThePromisesOfTheHeaderHoldAtTheirEdges) {
  // The host's signals stay as they were: a host without handlers of its
  // own still ends on Ctrl+C and SIGTERM once the core (its sound) started.
  struct sigaction intBefore {}, termBefore {};
  ::sigaction(SIGINT, nullptr, &intBefore);
  ::sigaction(SIGTERM, nullptr, &termBefore);
  // Created only after the signal handlers were read above. The blocks below share this host and
  // run in order, each starting from the state the last one left.
  orv::test::TestHost host;
  orv_handle* h = host.handle();
  host.start();
  host.press(ORV_ACTION_ACTIVATE);
  host.tick();
  {
    SCOPED_TRACE("signals");
    struct sigaction intAfter {}, termAfter {};
    ::sigaction(SIGINT, nullptr, &intAfter);
    ::sigaction(SIGTERM, nullptr, &termAfter);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
    EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);
  }
  {
    SCOPED_TRACE("a section of friends that is none has no lines and changes nothing");
    ASSERT_GT(orv_friends_line_count(h, 0), 0) << "a notice: not connected";
    // Copied into a string, since the returned pointer may not keep its text through the calls
    // that follow.
    std::string const line = orv_friends_line(h, 0);
    for (int bad : {-1, orv_friends_section_count(), 1000}) {
      EXPECT_EQ(orv_friends_line_count(h, bad), 0) << bad;
      EXPECT_EQ(orv_friends_line(h, 0), line) << bad;
    }
  }
  {
    SCOPED_TRACE("an address without a host, with a space inside or a control character anywhere is refused");
    // The first four have nothing where the host belongs, even with a port or a user name present.
    // The others carry a space, line feed, carriage return or tab, one of them at the very end.
    for (char const* bad : {"http://", "http:///x", "https://:8000/", "http://user@/x", "http://exa mple.com/",
                            "http://example.com/a\nb", "http://example.com/\n", "http://example.com/a\rb",
                            "http://exa\tmple.com/"}) {
      EXPECT_EQ(orv_stream_play(h, bad, 0), 0) << bad;
      EXPECT_EQ(orv_stream_play(h, bad, 1), 0) << bad;
    }
    int const refused = orv_stream_history_count(h);
    EXPECT_EQ(refused, 0) << "nothing refused is remembered";
    EXPECT_NE(orv_stream_play(h, " http://example.com/live ", 0), 0) << "spaces around it are no part of it";
    EXPECT_EQ(orv_stream_history_count(h), refused) << "accepted, and remembered only once it plays";
  }
  {
    SCOPED_TRACE("what the host says reaches every callback as UTF-8");
    host.clearCalls();
    // Each bad byte becomes one U+FFFD: \xff gives one, \xc3 gives one because "(" cannot continue
    // it, and the cut-off \xe2\x82 gives two. The result is the string looked for among the spoken
    // texts below.
    orv_say(h, "a\xff\xc3(b\xe2\x82");
    // \xed\xa0\x80 encodes a surrogate, which UTF-8 forbids. The literal is split because "c" is a
    // hex digit and would otherwise be read as part of the escape.
    orv_say_with(h, "\xed\xa0\x80" "c", ORV_SAY_QUEUED);
    orv_send_message(h, "", "a\xff");
    orv_send_message(h, "B\xc3(", "b\xe2\x82");
    orv_open_conversation(h, "c\xff");
    orv_set_output(h, "d\xff");
    EXPECT_STREQ(orv_get_output(h), "d\uFFFD") << "the one repair";
    orv_set_output(h, "");
    host.tick(1.0, 10);
    EXPECT_EQ(host.log().find(" failed"), std::string::npos) << host.log();
    // Gathers the texts of the recorded callbacks, the subtitles and the history page, so one
    // validity check covers every way out used here.
    std::vector<std::string> seen;
    for (auto const& call : host.calls())
      for (std::string const& text : call.texts) seen.push_back(text);
    for (int i = 0; i < orv_display_subtitle_count(h); ++i) seen.push_back(orv_display_subtitle(h, i));
    seen.push_back(orv_history_html(h));
    for (std::string const& text : seen) EXPECT_TRUE(orv::utf8::valid(text)) << text;
    auto const spoken = host.textsOf("speak");
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), "a\uFFFD\uFFFD(b\uFFFD\uFFFD"), spoken.end())
        << ::testing::PrintToString(spoken);
  }
  {
    SCOPED_TRACE("the shortcuts key pressed again over its list stacks no copy");
    std::string const menu = host.display().title;
    for (int again = 0; again < 5; ++again) host.press(ORV_ACTION_SHORTCUTS);
    host.tick();
    EXPECT_EQ(host.display().title, orv_phrase(h, "platform.shortcuts"));
    // A single Back must reach the menu again; had the five presses stacked five lists, another
    // list would still be showing.
    host.press(ORV_ACTION_BACK);
    host.tick();
    EXPECT_EQ(host.display().title, menu);
  }
  {
    SCOPED_TRACE("an empty folder in the lock's place is replaced");
    orv::test::TempDir t;
    // Only an empty folder gives way. One with a file inside is kept, and the claim then answers
    // with the reason, as life_cycle_test.cpp checks.
    std::filesystem::create_directories(t / "data" / "orvane.lock");
    EXPECT_STREQ(orv_claim_data_folder(host.resourceDir().c_str(), (t / "data").c_str(), "en"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(t / "data" / "orvane.lock"));
  }
}

}  // namespace
