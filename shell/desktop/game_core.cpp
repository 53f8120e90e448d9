#include "game_core.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

#include "stream_play.h"
#include "window_callbacks.h"

namespace orv::desktop {

namespace {

constexpr int kTitleEvery = 10;  // ticks: the window title is refreshed ten times a second

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string textOf(char const* text) { return text ? text : ""; }

}  // namespace

GameCore::GameCore(Services services, Clock clock, QObject* parent)
    : QObject(parent), services_(std::move(services)), clock_(clock ? std::move(clock) : Clock(steadySeconds)) {
  lastTick_ = clock_();
}

GameCore::~GameCore() = default;

bool GameCore::start(StartOptions options) {
  if (handle_ || depth_ > 0) return false;
  orv_host table = options.table;
  addWindowCallbacks(table, *this);
  orv_handle* core = nullptr;
  {
    InCore in(depth_);
    core = orv_create(options.resources.c_str(), options.data.c_str(), options.language.c_str(), &table);
  }
  if (!core) return false;
  handle_ = core;
  nativeMenus_ = options.nativeMenus;
  {
    InCore in(depth_);
    orv_set_native_menus(core, nativeMenus_ ? 1 : 0);
    orv_set_key_releases(core, 1);  // a window hears every key let go
    orv_start(core);
  }
  systemLanguage_ = options.language;
  std::string const title = phrase("platform.settings");
  if (!title.empty()) settingsTitle_ = title;
  lastTick_ = clock_();
  return true;
}

void GameCore::whenFree(std::function<void()> work) {
  pending_.push_back(std::move(work));
  if (flushQueued_) return;
  flushQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    flushQueued_ = false;
    runPending();
  });
}

void GameCore::runPending() {
  // Still inside a call (a dialog's loop): the next tick runs them.
  while (depth_ == 0 && !pending_.empty()) {
    auto work = std::move(pending_.front());
    pending_.erase(pending_.begin());
    work();
  }
}

// ---- Tick and display ---------------------------------------------------------

void GameCore::tick() {
  if (!handle_) return;
  double const now = clock_();
  if (depth_ > 0) {
    // A dialog's loop inside a core call: the core is busy, and the time the
    // dialog stays open is not made up afterwards.
    lastTick_ = std::max(lastTick_, now);
    return;
  }
  runPending();
  if (sheetOpen()) {
    // The core waits for the sheet; the time it stays open is dropped.
    lastTick_ = now;
    return;
  }
  {
    InCore in(depth_);
    orv_update(handle_, now - lastTick_);
  }
  lastTick_ = std::max(lastTick_, now);
  refreshPicture();
  if (++titleTicks_ >= kTitleEvery) {
    titleTicks_ = 0;
    updateWindowTitle();
  }
  std::uint64_t revision = 0;
  {
    InCore in(depth_);
    revision = orv_messages_revision(handle_);
  }
  if (revision != messagesRevision_) {
    messagesRevision_ = revision;
    emit messagesRevisionChanged();
  }
  if (view_ == PlatformView::History) {
    std::uint64_t const count = historyCountNow();
    if (count != historyCount_) {
      historyCount_ = count;
      emit historyCountChanged();
    }
  }
}

void GameCore::refreshPicture() {
  orv_handle* core = free();
  if (!core) return;
  Picture next;
  {
    InCore in(depth_);
    std::uint64_t const revision = orv_display_revision(core);
    if (revision == pictureRevision_) return;
    pictureRevision_ = revision;
    next = readPicture(core);
  }
  if (next == picture_) return;
  picture_ = std::move(next);
  emit pictureChanged();
}

void GameCore::updateWindowTitle() {
  orv_handle* core = free();
  if (!core) return;
  std::string title;
  {
    InCore in(depth_);
    if (view_ == PlatformView::Game) {
      // Menus (the casino's, a table's) have no screen title: their
      // heading names them.
      std::string top = orv_title(core);
      if (top.empty()) top = picture_.title;
      title = top.empty() || top == "Orvane" ? "Orvane" : "Orvane - " + top;
    } else {
      // One title form: the side views are named like the game's screens.
      std::string const name = orv_view_name(core, coreViewIndex(view_));
      title = name.empty() ? "Orvane" : "Orvane - " + name;
    }
  }
  if (title == windowTitle_) return;
  windowTitle_ = std::move(title);
  emit windowTitleChanged();
}

void GameCore::setNativeMenus(bool on) {
  if (on == nativeMenus_) return;
  nativeMenus_ = on;
  whenFree([this] {
    if (!handle_) return;
    InCore in(depth_);
    orv_set_native_menus(handle_, nativeMenus_ ? 1 : 0);
    orv_refresh(handle_);
  });
  emit nativeMenusChanged();
}

// ---- Actions ------------------------------------------------------------------

void GameCore::sendAction(int action, bool down, bool repeat) {
  orv_handle* core = free();
  if (!core) return;
  if (down)
    held_.insert(action);
  else
    held_.erase(action);
  InCore in(depth_);
  orv_input(core, action, down ? 1 : 0, repeat ? 1 : 0);
}

void GameCore::pressAction(int action) {
  if (!free()) return;
  if (view_ != PlatformView::Game) selectView(PlatformView::Game);
  sendAction(action, true, false);
  sendAction(action, false, false);
}

void GameCore::silenceSpeech() {
  sendAction(ORV_ACTION_SILENCE, true, false);
  sendAction(ORV_ACTION_SILENCE, false, false);
}

void GameCore::releaseHeldKeys() {
  orv_handle* core = free();
  if (!core) return;
  std::set<int> const released = std::exchange(held_, {});
  InCore in(depth_);
  for (int action : released) orv_input(core, action, 0, 0);
}

// ---- Views ----------------------------------------------------------------------

std::optional<std::string> GameCore::viewName(PlatformView view) {
  orv_handle* core = free();
  if (!core) return std::nullopt;
  int const count = orv_view_count();
  for (int i = 0; i < count; ++i) {
    if (orv_view_number(i) != viewNumber(view)) continue;
    InCore in(depth_);
    return std::string(orv_view_name(core, i));
  }
  return std::nullopt;
}

void GameCore::selectView(PlatformView view) {
  orv_handle* core = free();
  if (!core || form_ || settings_) return;
  if (view != PlatformView::Game && view == view_) {
    ++focusRequest_;
    emit focusRequested();
    return;
  }
  int const count = orv_view_count();
  for (int i = 0; i < count; ++i) {
    if (orv_view_number(i) != viewNumber(view)) continue;
    std::string refusal;
    {
      InCore in(depth_);
      refusal = orv_view_refusal(core, i);
    }
    if (!refusal.empty()) {
      say(refusal);
      return;
    }
    break;
  }
  releaseHeldKeys();
  activeList_.reset();
  if (view != view_) {
    view_ = view;
    emit viewChanged();
  }
  {
    InCore in(depth_);
    orv_view_entered(core, viewNumber(view));
  }
  updateWindowTitle();
}

// ---- Lists --------------------------------------------------------------------

bool GameCore::moveInList(bool backward, bool toEdge, bool stepping, ListEdge const* given) {
  ListEdge const* list = given ? given : (activeList_ ? &*activeList_ : nullptr);
  orv_handle* core = free();
  if (!list || !core || list->labels.empty()) return false;
  int const last = static_cast<int>(list->labels.size()) - 1;
  int const end = backward ? 0 : last;
  int next = 0;
  if (list->index) {
    int const index = std::clamp(*list->index, 0, last);
    if (index == end) {
      // At the end already: the edge sound and the end named with its line.
      std::string const text =
          phrase(backward ? "platform.first" : "platform.last") + ", " + list->labels[static_cast<std::size_t>(index)];
      {
        InCore in(depth_);
        orv_edge_sound(core);
      }
      say(text);
      return true;
    }
    if (toEdge) {
      next = end;
    } else {
      if (!stepping) return false;
      next = std::clamp(index + (backward ? -1 : 1), 0, last);
    }
  } else {
    if (toEdge)
      next = end;
    else if (stepping)
      next = 0;
    else
      return false;
  }
  // The list may be replaced while it selects: keep what is said.
  std::string const label = list->labels[static_cast<std::size_t>(next)];
  if (list->select) list->select(next);
  say(label);
  return true;
}

void GameCore::choose(int index) {
  orv_handle* core = free();
  if (!core || view_ != PlatformView::Game) return;
  InCore in(depth_);
  orv_display_choose(core, index);
}

void GameCore::focusLine(int index) {
  if (index < 0 || index == picture_.selected || view_ != PlatformView::Game) return;
  if (!free()) {
    // Asked from inside a call: the core hears of it once the call is over.
    whenFree([this, index] { focusLine(index); });
    return;
  }
  InCore in(depth_);
  orv_display_focus(handle_, index);
}

void GameCore::publishList(ListEdge list) { activeList_ = std::move(list); }

void GameCore::withdrawList(std::vector<std::string> const& labels) {
  if (activeList_ && activeList_->labels == labels) activeList_.reset();
}

// ---- Forms ------------------------------------------------------------------------

void GameCore::showNextForm() {
  if (form_ || waitingForms_.empty()) return;
  form_ = std::move(waitingForms_.front());
  waitingForms_.pop_front();
}

void GameCore::finishForm(bool ok, FormRequest const& answered) {
  if (!handle_ || !form_ || form_->token != answered.token) return;
  if (depth_ > 0) {
    whenFree([this, ok, answered] { finishForm(ok, answered); });
    return;
  }
  FormRequest const done = std::move(*form_);
  form_.reset();
  // The next form is on screen before the answer goes in, so that one the
  // answer brings waits behind those already asked for.
  showNextForm();
  {
    InCore in(depth_);
    FormRequest answer = answered;
    answer.token = done.token;
    submitForm(handle_, answer, ok);
  }
  emit formChanged();
}

// ---- Settings sheet ------------------------------------------------------------------

void GameCore::openSettings() {
  if (!handle_ || settings_ || form_) return;
  if (!free()) {
    whenFree([this] { openSettings(); });
    return;
  }
  releaseHeldKeys();
  silenceSpeech();
  {
    InCore in(depth_);
    settings_.emplace(handle_, systemLanguage_);
  }
  emit settingsChanged();
}

void GameCore::closeSettings(bool apply) {
  if (!handle_ || !settings_) return;
  if (!free()) {
    whenFree([this, apply] { closeSettings(apply); });
    return;
  }
  SettingsDraft const draft = std::move(*settings_);
  settings_.reset();
  if (apply) {
    {
      InCore in(depth_);
      draft.apply(handle_);
    }
    // The language may have changed.
    std::string const title = phrase("platform.settings");
    if (!title.empty() && title != settingsTitle_) {
      settingsTitle_ = title;
      emit settingsTitleChanged();
    }
  }
  {
    InCore in(depth_);
    orv_refresh(handle_);
  }
  emit settingsChanged();
}

void GameCore::transferSettings(bool importing) {
  if (!settings_ || !free()) return;
  if (importing) {
    std::string const path = services_.chooseSettingsFile ? services_.chooseSettingsFile() : std::string();
    if (!path.empty()) importSettings(path);
    return;
  }
  // The core writes the file privately; the player then chooses where it goes.
  std::string const path = services_.preparedPath ? services_.preparedPath(phrase("platform.settings_file")) : "";
  bool written = false;
  if (!path.empty()) {
    InCore in(depth_);
    written = orv_settings_export(handle_, path.c_str()) != 0;
  }
  if (!written || !services_.exportFile) {
    say(phrase("platform.settings_export_failed"));
    return;
  }
  SaveOutcome const outcome = services_.exportFile(path, "platform.settings_export_failed");
  if (outcome.saved)
    say(phrase("platform.settings_exported"));
  else if (outcome.failurePhrase)
    say(phrase(outcome.failurePhrase));
}

void GameCore::importSettings(std::string const& path) {
  if (path.empty() || !free()) return;
  bool imported = false;
  {
    InCore in(depth_);
    imported = orv_settings_import(handle_, path.c_str()) != 0;
    if (imported && settings_) settings_->reload(handle_);
  }
  if (imported) emit settingsChanged();
  say(phrase(imported ? "platform.settings_imported" : "platform.settings_import_failed"));
}

// ---- Stream sheet ----------------------------------------------------------------------

void GameCore::openStreamWindow() {
  if (!handle_ || sheetOpen()) return;
  if (!free()) {
    whenFree([this] { openStreamWindow(); });
    return;
  }
  releaseHeldKeys();
  {
    InCore in(depth_);
    streamWindow_ = StreamDraft::read(handle_);
  }
  emit streamWindowChanged();
}

void GameCore::closeStreamWindow(bool play) {
  if (!handle_ || !streamWindow_) return;
  if (!free()) {
    whenFree([this, play] { closeStreamWindow(play); });
    return;
  }
  std::string const url = streamWindow_->chosenUrl();
  if (play && !url.empty()) {
    bool played = false;
    {
      InCore in(depth_);
      played = host::playStream(handle_, url, streamWindow_->forWhom);
    }
    if (!played) {
      // Said by now; the sheet stays with what was typed, and the reason.
      streamWindow_->refusal = phrase(host::streamRefusalKey(url));
      emit streamWindowChanged();
      return;
    }
  }
  streamWindow_.reset();
  emit streamWindowChanged();
}

void GameCore::removeRememberedStream(int index) {
  if (!streamWindow_ || !free()) return;
  {
    InCore in(depth_);
    orv_stream_history_remove(handle_, index);
    streamWindow_->load(handle_);
  }
  int const count = static_cast<int>(streamWindow_->remembered.size());
  streamWindow_->selection = count == 0 ? std::nullopt : std::optional<int>(std::min(index, count - 1));
  emit streamWindowChanged();
}

// ---- Side views --------------------------------------------------------------------------

void GameCore::raiseFriendsEnter() {
  ++friendsEnterRequest_;
  emit friendsEnterRequested();
}

std::vector<std::string> GameCore::friendSections() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::friendSections(core);
}

std::vector<host::FriendLine> GameCore::friendLines(int section) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::friendLines(core, section);
}

std::vector<host::FriendAction> GameCore::friendActions(std::string const& name) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::friendActions(core, name);
}

std::vector<host::MessageContact> GameCore::contacts() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::contacts(core);
}

std::vector<host::MessageLine> GameCore::messages(std::string const& name) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::messages(core, name);
}

std::vector<host::LeaderboardGame> GameCore::leaderboardGames() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::leaderboardGames(core);
}

std::vector<std::string> GameCore::leaderboardLines() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::leaderboardLines(core, leaderboardMode_, leaderboardGame_, leaderboardPeriod_);
}

std::vector<std::string> GameCore::voiceLines() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return host::voiceLines(core);
}

std::string GameCore::historyHtml() {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return orv_history_html(core);
}

std::uint64_t GameCore::historyCountNow() {
  orv_handle* core = free();
  if (!core) return 0;
  InCore in(depth_);
  return static_cast<std::uint64_t>(std::max(0, orv_history_count(core)));
}

void GameCore::friendsOpen() {
  orv_handle* core = free();
  if (!core) return;
  InCore in(depth_);
  orv_friends_open(core);
}

std::string GameCore::friendRemoveQuestion(std::string const& name) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return orv_friend_remove_question(core, name.c_str());
}

void GameCore::friendAct(int index, std::string const& name) {
  orv_handle* core = free();
  if (!core) return;
  int joined = 0;
  {
    InCore in(depth_);
    // The core acts on its list for that player as it is now.
    orv_friend_action_count(core, name.c_str());
    joined = orv_friend_act(core, name.c_str(), index);
  }
  if (joined == 0) return;
  // At a table now: the game view, without telling the core of it.
  activeList_.reset();
  if (view_ != PlatformView::Game) {
    view_ = PlatformView::Game;
    emit viewChanged();
  }
  updateWindowTitle();
}

void GameCore::openConversation(std::string const& name) {
  if (messagesContact_ == name) return;
  orv_handle* core = free();
  if (!core) return;
  messagesContact_ = name;
  {
    InCore in(depth_);
    orv_open_conversation(core, name.c_str());
  }
  emit messagesContactChanged();
}

void GameCore::sendMessage(std::string const& to, std::string const& text) {
  orv_handle* core = free();
  if (!core) return;
  InCore in(depth_);
  orv_send_message(core, to.c_str(), text.c_str());
}

bool GameCore::online() {
  orv_handle* core = free();
  if (!core) return false;
  InCore in(depth_);
  return orv_online(core) != 0;
}

void GameCore::setLeaderboardMode(std::string mode) {
  if (mode == leaderboardMode_) return;
  leaderboardMode_ = std::move(mode);
  emit leaderboardChoiceChanged();
}

void GameCore::setLeaderboardGame(std::string game) {
  if (game == leaderboardGame_) return;
  leaderboardGame_ = std::move(game);
  emit leaderboardChoiceChanged();
}

void GameCore::setLeaderboardPeriod(std::string period) {
  if (period == leaderboardPeriod_) return;
  leaderboardPeriod_ = std::move(period);
  emit leaderboardChoiceChanged();
}

void GameCore::requestLeaderboard() {
  orv_handle* core = free();
  if (!core) return;
  InCore in(depth_);
  host::requestLeaderboard(core, leaderboardMode_, leaderboardGame_, leaderboardPeriod_);
}

std::string GameCore::leaderboardModeName(std::string const& mode) {
  orv_handle* core = free();
  if (!core) return mode;
  InCore in(depth_);
  return orv_leaderboard_mode_name(core, mode.c_str());
}

std::string GameCore::leaderboardPeriodName(std::string const& period) {
  orv_handle* core = free();
  if (!core) return period;
  InCore in(depth_);
  return orv_leaderboard_period_name(core, period.c_str());
}

void GameCore::voiceAct(int value, int kind, int index) {
  orv_handle* core = free();
  if (!core) return;
  {
    InCore in(depth_);
    if (kind == 0)
      orv_voice_param(core, index, value);
    else if (kind == 1)
      orv_voice_step(core, index, value);
    else if (value == 0)
      orv_voice_mute(core, index);
    else if (value == 1)
      orv_voice_unmute_all(core);
    else
      orv_voice_enter(core, index);
  }
  ++voiceRevision_;
  emit voiceRevisionChanged();
}

void GameCore::toggleMicrophone() {
  orv_handle* core = free();
  if (!core) return;
  InCore in(depth_);
  orv_voice_toggle_mic(core);
}

void GameCore::setChoice(std::string const& label, ListEdge edge) { choices_[label] = std::move(edge); }

void GameCore::removeChoice(std::string const& label) {
  choices_.erase(label);
  if (focusedChoice_ == label) focusedChoice_.reset();
}

ListEdge const* GameCore::choice(std::string const& label) const {
  auto const found = choices_.find(label);
  return found == choices_.end() ? nullptr : &found->second;
}

void GameCore::choiceFocus(std::string const& label, bool focused) {
  if (focused)
    focusedChoice_ = label;
  else if (focusedChoice_ == label)
    focusedChoice_.reset();
}

// ---- Window ---------------------------------------------------------------------------

void GameCore::setWindowActive(bool active) {
  if (!free()) {
    whenFree([this, active] { setWindowActive(active); });
    return;
  }
  {
    InCore in(depth_);
    orv_set_window_active(handle_, active ? 1 : 0);
  }
  // No key stays down in the core while another window has the keyboard.
  if (!active) releaseHeldKeys();
}

bool GameCore::wantsMaximized() {
  orv_handle* core = free();
  if (!core) return false;
  InCore in(depth_);
  return orv_get_maximize(core) != 0;
}

bool GameCore::wantsQuitConfirmed() {
  orv_handle* core = free();
  if (!core) return false;
  InCore in(depth_);
  return orv_get_confirm_quit(core) != 0;
}

std::string GameCore::phrase(char const* key) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return orv_phrase(core, key);
}

std::string GameCore::phraseN(char const* key, long long n, long long max) {
  orv_handle* core = free();
  if (!core) return {};
  InCore in(depth_);
  return orv_phrase_n(core, key, n, max);
}

void GameCore::say(std::string const& text, int flags) {
  if (!handle_) return;
  if (!free()) {
    whenFree([this, text, flags] { say(text, flags); });
    return;
  }
  InCore in(depth_);
  if (flags == 0)
    orv_say(handle_, text.c_str());
  else
    orv_say_with(handle_, text.c_str(), flags);
}

void GameCore::storeAnswered(std::string const& name, bool kept, std::string const& value) {
  if (!handle_) return;
  if (!free()) {
    whenFree([this, name, kept, value] { storeAnswered(name, kept, value); });
    return;
  }
  InCore in(depth_);
  orv_store_answered(handle_, name.c_str(), kept ? 1 : 0, value.c_str());
}

void GameCore::log(std::string const& line) {
  if (!handle_) return;
  if (!free()) {
    whenFree([this, line] { log(line); });
    return;
  }
  InCore in(depth_);
  orv_log(handle_, line.c_str());
}

void GameCore::shutdown() {
  if (!handle_ || depth_ > 0) return;
  runPending();
  InCore in(depth_);
  if (form_) submitForm(handle_, *std::exchange(form_, std::nullopt), false);
  for (FormRequest const& f : std::exchange(waitingForms_, {})) submitForm(handle_, f, false);
  // However the window ends, a connected core says goodbye to the server.
  orv_goodbye(handle_);
}

// ---- Callbacks ----------------------------------------------------------------------

int GameCore::hostSpeak(char const* text, void* token) {
  return services_.speak && services_.speak(textOf(text), token) ? 1 : 0;
}

void GameCore::hostStopSpeech() {
  if (services_.stopSpeech) services_.stopSpeech();
}

void GameCore::hostQuit() {
  quitRequested_ = true;
  // The window closes on the next turn, outside the core's call.
  if (services_.quit) QTimer::singleShot(0, this, [this] { services_.quit(); });
}

void GameCore::hostShowForm(FormRequest form) {
  waitingForms_.push_back(std::move(form));
  // From here on the tick leaves the core alone until the form is answered.
  showNextForm();
  whenFree([this] {
    releaseHeldKeys();
    emit formChanged();
  });
}

void GameCore::hostOpenSettings() {
  // Opened once the core's call is over, before its next frame.
  whenFree([this] { openSettings(); });
}

void GameCore::hostOpenStreamWindow() {
  whenFree([this] { openStreamWindow(); });
}

void GameCore::hostCopyText(char const* text) {
  if (services_.copyText) services_.copyText(textOf(text));
}

void GameCore::afterSave(SaveOutcome const& outcome) {
  if (!outcome.saved && outcome.failurePhrase) {
    char const* key = outcome.failurePhrase;
    // After what the core says about the file (a recovery key), never over it.
    whenFree([this, key] { say(phrase(key), ORV_SAY_QUEUED); });
  }
}

int GameCore::hostSaveTextFile(char const* name, char const* text) {
  if (!services_.saveTextFile) return 0;
  SaveOutcome const outcome = services_.saveTextFile(textOf(name), textOf(text));
  afterSave(outcome);
  return outcome.saved ? 1 : 0;
}

int GameCore::hostSaveHistory(char const* name, char const* html) {
  if (!services_.saveHistory) return 0;
  SaveOutcome const outcome = services_.saveHistory(textOf(name), textOf(html));
  afterSave(outcome);
  return outcome.saved ? 1 : 0;
}

void GameCore::hostShowLine(char const* text) {
  std::string line = textOf(text);
  if (line == currentLine_) return;
  currentLine_ = std::move(line);
  emit currentLineChanged();
}

int GameCore::hostOpenFile(char const* path) {
  if (!services_.openFile || !path || !*path) return 0;
  return services_.openFile(path) ? 1 : 0;
}

}  // namespace orv::desktop
