/*
 * Answers the C interface of orv.h out of one plain struct, so that the desktop code runs on
 * values a test has set. A test fills the fields, the desktop code calls the orv_ functions, and
 * these read the fields, in many cases note the call as text, and run the test's hook where there
 * is one. Calls the other way go through the host table copied by orv_create. Some returned texts
 * point into the fake's fields, while single texts share one buffer. Messages and friends are
 * asked for by count first, since the count takes the copy that the line functions read.
 */
#include "fake_core.h"

#include <memory>

namespace orv::test {

namespace {

std::unique_ptr<FakeCore> instance = std::make_unique<FakeCore>();
// Only its address matters: it gives a handle that is not null and that no function here reads
// through.
int handleByte = 0;

}  // namespace

std::string singleText;  // the core's one buffer for single texts

FakeCore& fakeCore() { return *instance; }
// Puts a new fake in place instead of clearing the old one, so a reference kept from fakeCore()
// dangles afterwards. The single text buffer and the shown lists further down are not part of the
// fake and keep their contents.
void resetFakeCore() { instance = std::make_unique<FakeCore>(); }
orv_handle* fakeHandle() { return reinterpret_cast<orv_handle*>(&handleByte); }

// A plain prefix match, in call order: "orv_say" also finds "orv_say_with hi 2", while "orv_say "
// with its space does not. An empty prefix gives the whole list.
std::vector<std::string> FakeCore::callsOf(std::string const& prefix) const {
  std::vector<std::string> out;
  for (std::string const& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

}  // namespace orv::test

namespace {

using orv::test::fakeCore;

// Records one call, and a re-entry when another is still in progress.
struct Call {
  explicit Call(std::string what) {
    auto& f = fakeCore();
    // Depth is tested before this call raises it. A hook run by orv_update finds it at 1, so an
    // orv_say "hi" made there lands in both reentries and calls as "orv_say hi". The text is
    // copied here because the next line moves it away.
    if (f.depth > 0) f.reentries.push_back(what);
    f.calls.push_back(std::move(what));
    ++f.depth;
  }
  // Runs when the orv_ function returns or throws, so the depth comes back down either way. The
  // guard must be a named local: an unnamed one would end at once and miss calls made by a hook.
  ~Call() { --fakeCore().depth; }
  Call(Call const&) = delete;
  Call& operator=(Call const&) = delete;
};

std::string n(long long v) { return std::to_string(v); }
// A std::string cannot be built from null, so null becomes empty text; a record therefore shows
// null and "" alike.
std::string s(char const* t) { return t ? t : ""; }

// The pointer holds until the next single text: a caller that needs two at once must copy the
// first. Taking the text by value means it is complete before the buffer is overwritten.
char const* single(std::string text) {
  orv::test::singleText = std::move(text);
  return orv::test::singleText.c_str();
}

std::string phraseOf(char const* key) {
  auto const found = fakeCore().phrases.find(s(key));
  return found == fakeCore().phrases.end() ? s(key) : found->second;
}

}  // namespace

extern "C" {

// The host table is copied, so the caller's own need not outlive the call. Of the three texts only
// the language is recorded. With giveNoHandle set, the host is still kept and created still
// becomes true; only the returned handle is null.
orv_handle* orv_create(char const*, char const*, char const* language, orv_host const* host) {
  Call c("orv_create " + s(language));
  if (host) fakeCore().host = *host;
  fakeCore().created = true;
  return fakeCore().giveNoHandle ? nullptr : orv::test::fakeHandle();
}
void orv_start(orv_handle*) { Call c("orv_start"); }
void orv_input(orv_handle*, int action, int down, int repeat) {
  Call c("orv_input " + n(action) + " " + n(down) + " " + n(repeat));
  if (fakeCore().duringInput) fakeCore().duringInput(action, down);
}
void orv_update(orv_handle*, double seconds) {
  Call c("orv_update");
  fakeCore().updates.push_back(seconds);
  if (fakeCore().duringUpdate) fakeCore().duringUpdate();
}
void orv_update_speech(orv_handle*, double seconds) {
  Call c("orv_update_speech");
  fakeCore().speechUpdates.push_back(seconds);
}
int orv_update_connection(orv_handle*, double seconds) {
  Call c("orv_update_connection");
  fakeCore().connectionUpdates.push_back(seconds);
  return fakeCore().connectionEnded ? 1 : 0;
}

uint64_t orv_display_revision(orv_handle*) {
  Call c("orv_display_revision");
  return fakeCore().revision;
}
// Points straight into the fake's title, so later single texts leave it alone; it holds until the
// test changes the title or resets the fake.
char const* orv_display_title(orv_handle*) {
  Call c("orv_display_title");
  return fakeCore().title.c_str();
}
int orv_display_line_count(orv_handle*) {
  Call c("orv_display_line_count");
  return static_cast<int>(fakeCore().lines.size());
}
// A bad index throws std::out_of_range instead of reading past the list. A negative one does too:
// -1 becomes the largest size_t. The other list getters that use at() behave the same way.
char const* orv_display_line(orv_handle*, int i) {
  Call c("orv_display_line");
  return fakeCore().lines.at(static_cast<std::size_t>(i)).c_str();
}
int orv_display_selected(orv_handle*) {
  Call c("orv_display_selected");
  return fakeCore().selected;
}
int orv_display_leaving(orv_handle*) {
  Call c("orv_display_leaving");
  return fakeCore().leaving ? 1 : 0;
}
char const* orv_display_status(orv_handle*) {
  Call c("orv_display_status");
  return fakeCore().status.c_str();
}
int orv_display_subtitle_count(orv_handle*) {
  Call c("orv_display_subtitle_count");
  return static_cast<int>(fakeCore().subtitles.size());
}
char const* orv_display_subtitle(orv_handle*, int i) {
  Call c("orv_display_subtitle");
  return fakeCore().subtitles.at(static_cast<std::size_t>(i)).c_str();
}
void orv_display_get_target(orv_handle*, orv_target* out) {
  Call c("orv_display_get_target");
  if (out) *out = fakeCore().target;
}
void orv_display_choose(orv_handle*, int i) {
  Call c("orv_display_choose " + n(i));
  if (fakeCore().duringChoose) fakeCore().duringChoose(i);
}
void orv_display_focus(orv_handle*, int i) { Call c("orv_display_focus " + n(i)); }
void orv_set_native_menus(orv_handle*, int on) { Call c("orv_set_native_menus " + n(on)); }

void orv_speech_done(orv_handle*, void*) { Call c("orv_speech_done"); }
char const* orv_phrase(orv_handle*, char const* key) {
  Call c("orv_phrase " + s(key));
  return single(phraseOf(key));
}
// The numbers are appended to the phrase rather than filled into it: an unknown key "turn" with 3
// and 10 gives "turn 3/10".
char const* orv_phrase_n(orv_handle*, char const* key, int64_t num, int64_t max) {
  Call c("orv_phrase_n " + s(key));
  return single(phraseOf(key) + " " + n(num) + "/" + n(max));
}
void orv_say(orv_handle*, char const* text) {
  Call c("orv_say " + s(text));
  fakeCore().said.push_back(s(text));
}
void orv_say_with(orv_handle*, char const* text, int flags) {
  Call c("orv_say_with " + s(text) + " " + n(flags));
  fakeCore().said.push_back(s(text));
}
void orv_goodbye(orv_handle*) { Call c("orv_goodbye"); }
void orv_file_saved(orv_handle*, int saved, char const* name) { Call c("orv_file_saved " + n(saved) + " " + s(name)); }
void orv_store_answered(orv_handle*, char const* name, int kept, char const* value) {
  Call c("orv_store_answered " + s(name) + " " + n(kept) + " " + s(value));
}
void orv_log(orv_handle*, char const* text) {
  Call c("orv_log");
  fakeCore().logged.push_back(s(text));
}
void orv_edge_sound(orv_handle*) { Call c("orv_edge_sound"); }
char const* orv_title(orv_handle*) {
  Call c("orv_title");
  return single(fakeCore().topTitle);
}
void orv_refresh(orv_handle*) { Call c("orv_refresh"); }

void orv_form_done(orv_handle*, void* token, int ok, char const* const* texts, int const* numbers) {
  Call c("orv_form_done " + n(ok));
  orv::test::FormAnswer a;
  a.token = token;
  a.ok = ok != 0;
  // An answer counts as having arrays only when both pointers are given; otherwise nothing is read
  // from either one.
  a.arrays = texts && numbers;
  // The call carries no length, so formFields is the only bound: a test sets it to the number of
  // fields its form has, and no higher. Left at 0, it yields an answer with empty lists even when
  // arrays came.
  for (int i = 0; a.arrays && i < fakeCore().formFields; ++i) {
    a.texts.push_back(s(texts[i]));
    a.numbers.push_back(numbers[i]);
  }
  fakeCore().answers.push_back(a);
  // Runs after the answer is stored, so the hook already finds it at the end of answers.
  if (fakeCore().duringFormDone) fakeCore().duringFormDone();
}

int orv_view_count(void) { return 6; }
// Index and number differ: index 0 is view 1 and index 5 is view 0. Outside 0 to 5 the answer is
// -1. orv_view_name and orv_view_refusal take the index, orv_view_entered the number.
int orv_view_number(int i) {
  static int const numbers[] = {1, 2, 3, 4, 5, 0};
  return i >= 0 && i < 6 ? numbers[i] : -1;
}
char const* orv_view_name(orv_handle*, int i) {
  Call c("orv_view_name " + n(i));
  return single("view " + n(orv_view_number(i)));
}
char const* orv_view_refusal(orv_handle*, int i) {
  Call c("orv_view_refusal " + n(i));
  // Looked up with find, so asking does not add an entry; an index without a refusal gives empty
  // text.
  auto const found = fakeCore().refusals.find(i);
  return single(found == fakeCore().refusals.end() ? std::string() : found->second);
}
void orv_view_entered(orv_handle*, int number) { Call c("orv_view_entered " + n(number)); }
void orv_host_prompt_opened(orv_handle*) { Call c("orv_host_prompt_opened"); }
void orv_host_prompt_closed(orv_handle*) { Call c("orv_host_prompt_closed"); }

char const* orv_history_html(orv_handle*) {
  Call c("orv_history_html");
  return fakeCore().historyPage.c_str();
}
int orv_history_count(orv_handle*) {
  Call c("orv_history_count");
  return fakeCore().historyCount;
}
// Stored as well as recorded, so orv_get_language gives back what was set last; null is stored as
// "".
void orv_set_language(orv_handle*, char const* code) {
  Call c("orv_set_language " + s(code));
  fakeCore().language = s(code);
}
char const* orv_get_language(orv_handle*) {
  Call c("orv_get_language");
  return single(fakeCore().language);
}
// Without a Call guard, a function neither shows up in calls nor counts as a re-entry, even when a
// hook calls it.
int orv_language_count(orv_handle*) { return static_cast<int>(fakeCore().languages.size()); }
char const* orv_language_code(orv_handle*, int i) {
  return fakeCore().languages.at(static_cast<std::size_t>(i)).first.c_str();
}
char const* orv_language_name(orv_handle*, int i) {
  return fakeCore().languages.at(static_cast<std::size_t>(i)).second.c_str();
}
void orv_set_window_active(orv_handle*, int active) { Call c("orv_set_window_active " + n(active)); }
void orv_set_key_releases(orv_handle*, int reported) { Call c("orv_set_key_releases " + n(reported)); }
void orv_set_volume(orv_handle*, int id, int percent) {
  Call c("orv_set_volume " + n(id) + " " + n(percent));
  fakeCore().volumes[id] = percent;
}
// An id with no volume yet reads 0, and the lookup adds it to the map with that value.
int orv_get_volume(orv_handle*, int id) { return fakeCore().volumes[id]; }
// Recorded only: borderSound stays as the test set it, so the getter does not follow the setter.
// The same goes for vibration, binaural, confirmQuit and maximize.
void orv_set_border_sound(orv_handle*, int on) { Call c("orv_set_border_sound " + n(on)); }
int orv_get_border_sound(orv_handle*) { return fakeCore().borderSound; }
void orv_set_vibration(orv_handle*, int on) { Call c("orv_set_vibration " + n(on)); }
int orv_get_vibration(orv_handle*) { return fakeCore().vibration; }
void orv_set_binaural(orv_handle*, int on) { Call c("orv_set_binaural " + n(on)); }
int orv_get_binaural(orv_handle*) { return fakeCore().binaural; }
void orv_set_confirm_quit(orv_handle*, int on) { Call c("orv_set_confirm_quit " + n(on)); }
int orv_get_confirm_quit(orv_handle*) {
  Call c("orv_get_confirm_quit");
  return fakeCore().confirmQuit;
}
void orv_set_maximize(orv_handle*, int on) { Call c("orv_set_maximize " + n(on)); }
int orv_get_maximize(orv_handle*) {
  Call c("orv_get_maximize");
  return fakeCore().maximize;
}
int orv_binaural_available(orv_handle*) { return fakeCore().binauralAvailable; }
int orv_output_count(orv_handle*) { return static_cast<int>(fakeCore().outputs.size()); }
char const* orv_output_name(orv_handle*, int i) { return fakeCore().outputs.at(static_cast<std::size_t>(i)).c_str(); }
void orv_set_output(orv_handle*, char const* name) { Call c("orv_set_output " + s(name)); }
char const* orv_get_output(orv_handle*) { return single(fakeCore().output); }
int orv_sound_unheard(orv_handle*) { return 0; }
void orv_restore_defaults(orv_handle*) { Call c("orv_restore_defaults"); }
int orv_settings_export(orv_handle*, char const* path) {
  Call c("orv_settings_export");
  // The path goes to the hook and not into the record. The result is read after the hook has run,
  // so a hook may still change it.
  if (fakeCore().duringExport) fakeCore().duringExport(s(path));
  return fakeCore().exportResult;
}
int orv_settings_import(orv_handle*, char const* path) {
  Call c("orv_settings_import " + s(path));
  if (fakeCore().duringImport) fakeCore().duringImport();
  return fakeCore().importResult;
}
char const* orv_settings_export_refusal(orv_handle*) { return ""; }
char const* orv_settings_import_refusal(orv_handle*) {
  // Follows importResult: any value but 0 gives empty text, and 0 gives the phrase, or its key
  // when the test set no such phrase.
  return fakeCore().importResult ? "" : single(phraseOf("platform.settings_import_failed"));
}
int orv_privacy_known(orv_handle*) { return fakeCore().privacyKnown; }
int orv_get_privacy(orv_handle*, int which) {
  // While privacy is unknown, each index reads -1, even one outside the list; once known, a bad
  // index throws.
  return fakeCore().privacyKnown ? fakeCore().privacy.at(static_cast<std::size_t>(which)) : -1;
}
void orv_set_privacy(orv_handle*, int which, int value) { Call c("orv_set_privacy " + n(which) + " " + n(value)); }

// The stream and network calls from here to orv_aac_output leave no trace in the fake, and those
// with a result give a fixed one.
void orv_net_opened(orv_handle*, int) {}
void orv_net_received(orv_handle*, int, char const*) {}
void orv_net_received_binary(orv_handle*, int, void const*, int) {}
void orv_net_closed(orv_handle*, int, char const*) {}
void orv_stream_response(orv_handle*, int, int, char const*, char const*, int) {}
int orv_stream_data(orv_handle*, int, void const*, int) { return 1; }
void orv_stream_end(orv_handle*, int) {}
void orv_stream_refused(orv_handle*, int) {}
int orv_public_address(void const*, int) { return 0; }
void orv_aac_output(orv_handle*, int, float const*, int, int, int) {}
int orv_stream_history_count(orv_handle*) {
  Call c("orv_stream_history_count");
  return static_cast<int>(fakeCore().stations.size());
}
char const* orv_stream_history_url(orv_handle*, int i) {
  return fakeCore().stations.at(static_cast<std::size_t>(i)).first.c_str();
}
char const* orv_stream_history_name(orv_handle*, int i) {
  return fakeCore().stations.at(static_cast<std::size_t>(i)).second.c_str();
}
void orv_stream_history_remove(orv_handle*, int i) {
  Call c("orv_stream_history_remove " + n(i));
  auto& list = fakeCore().stations;
  // The call is recorded even when the index is out of range, but then the list stays whole.
  // Removing index 0 of three moves the others down to 0 and 1.
  if (i >= 0 && i < static_cast<int>(list.size())) list.erase(list.begin() + i);
}
int orv_stream_can_share(orv_handle*) { return fakeCore().canShare; }
int orv_stream_play(orv_handle*, char const* url, int forTable) {
  Call c("orv_stream_play " + s(url) + " " + n(forTable));
  return fakeCore().playResult;
}

uint64_t orv_messages_revision(orv_handle*) { return fakeCore().messagesRevision; }
int orv_online(orv_handle*) { return fakeCore().online; }
int orv_contact_count(orv_handle*) {
  Call c("orv_contact_count");
  return static_cast<int>(fakeCore().contacts.size());
}
char const* orv_contact_name(orv_handle*, int i) { return fakeCore().contacts.at(static_cast<std::size_t>(i)).first.c_str(); }
char const* orv_contact_label(orv_handle*, int i) { return fakeCore().contacts.at(static_cast<std::size_t>(i)).second.c_str(); }
void orv_open_conversation(orv_handle*, char const* name) { Call c("orv_open_conversation " + s(name)); }
namespace {
std::vector<std::pair<int, std::string>> shownConversation;
}
int orv_message_count(orv_handle*, char const* name) {
  Call c("orv_message_count " + s(name));
  // Copies the conversation, so its levels and texts stay put while the test edits the original; a
  // change shows at the next count. An unknown name gets an empty conversation and the count 0.
  // Asking for another name replaces the copy.
  shownConversation = fakeCore().conversations[s(name)];
  return static_cast<int>(shownConversation.size());
}
int orv_message_level(orv_handle*, int i) { return shownConversation.at(static_cast<std::size_t>(i)).first; }
char const* orv_message_text(orv_handle*, int i) { return shownConversation.at(static_cast<std::size_t>(i)).second.c_str(); }
void orv_send_message(orv_handle*, char const* to, char const* text) {
  Call c("orv_send_message " + s(to) + ": " + s(text));
}

void orv_friends_open(orv_handle*) { Call c("orv_friends_open"); }
int orv_friends_section_count(void) { return static_cast<int>(fakeCore().sections.size()); }
char const* orv_friends_section_name(orv_handle*, int i) { return single(fakeCore().sections.at(static_cast<std::size_t>(i))); }
namespace {
std::vector<std::pair<std::string, std::string>> shownFriends;
std::vector<std::pair<int, std::string>> shownActions;
}
int orv_friends_line_count(orv_handle*, int section) {
  Call c("orv_friends_line_count " + n(section));
  // The section's lines are copied for orv_friends_line and orv_friends_line_name, which take no
  // section and so answer for the one counted last.
  shownFriends = fakeCore().friendLines[section];
  return static_cast<int>(shownFriends.size());
}
char const* orv_friends_line(orv_handle*, int i) { return shownFriends.at(static_cast<std::size_t>(i)).second.c_str(); }
char const* orv_friends_line_name(orv_handle*, int i) { return shownFriends.at(static_cast<std::size_t>(i)).first.c_str(); }
int orv_friend_action_count(orv_handle*, char const* name) {
  Call c("orv_friend_action_count " + s(name));
  // Actions work the same way: kinds and labels belong to the friend whose actions were counted
  // last.
  shownActions = fakeCore().friendActions[s(name)];
  return static_cast<int>(shownActions.size());
}
int orv_friend_action_kind(orv_handle*, int i) { return shownActions.at(static_cast<std::size_t>(i)).first; }
char const* orv_friend_action_label(orv_handle*, int i) { return shownActions.at(static_cast<std::size_t>(i)).second.c_str(); }
char const* orv_friend_remove_question(orv_handle*, char const* name) { return single("Remove " + s(name) + "?"); }
// Answers actResult whatever the friend or index, and changes neither the friend lines nor the
// actions.
int orv_friend_act(orv_handle*, char const* name, int i) {
  Call c("orv_friend_act " + s(name) + " " + n(i));
  return fakeCore().actResult;
}

int orv_leaderboard_game_count(void) { return static_cast<int>(fakeCore().games.size()); }
char const* orv_leaderboard_game_id(int i) { return fakeCore().games.at(static_cast<std::size_t>(i)).first.c_str(); }
// The name goes through the shared buffer, unlike the id above, which points into the games list
// and outlasts the next single text.
char const* orv_leaderboard_game_name(orv_handle*, int i) { return single(fakeCore().games.at(static_cast<std::size_t>(i)).second); }
char const* orv_leaderboard_period_name(orv_handle*, char const* period) { return single("period " + s(period)); }
char const* orv_leaderboard_mode_name(orv_handle*, char const* mode) { return single("mode " + s(mode)); }
void orv_leaderboard_request(orv_handle*, char const* game, char const* period) {
  Call c("orv_leaderboard_request " + s(game) + " " + s(period));
}
// Mode, game and period are only recorded: each board has the same boardLines, so a test tells the
// boards apart by the calls.
int orv_leaderboard_line_count(orv_handle*, char const* mode, char const* game, char const* period) {
  Call c("orv_leaderboard_line_count " + s(mode) + " " + s(game) + " " + s(period));
  return static_cast<int>(fakeCore().boardLines.size());
}
char const* orv_leaderboard_line(orv_handle*, int i) { return fakeCore().boardLines.at(static_cast<std::size_t>(i)).c_str(); }

int orv_voice_line_count(orv_handle*) { return static_cast<int>(fakeCore().voiceLines.size()); }
char const* orv_voice_line(orv_handle*, int i) { return fakeCore().voiceLines.at(static_cast<std::size_t>(i)).c_str(); }
// The voice commands here are recorded and nothing more: muting or stepping a line leaves
// voiceLines as the test wrote them.
void orv_voice_param(orv_handle*, int line, int direction) { Call c("orv_voice_param " + n(line) + " " + n(direction)); }
void orv_voice_step(orv_handle*, int line, int delta) { Call c("orv_voice_step " + n(line) + " " + n(delta)); }
void orv_voice_mute(orv_handle*, int line) { Call c("orv_voice_mute " + n(line)); }
void orv_voice_unmute_all(orv_handle*) { Call c("orv_voice_unmute_all"); }
void orv_voice_enter(orv_handle*, int line) { Call c("orv_voice_enter " + n(line)); }
void orv_voice_toggle_mic(orv_handle*) { Call c("orv_voice_toggle_mic"); }

}  // extern "C"
