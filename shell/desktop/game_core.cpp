#include "game_core.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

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
    orv_start(core);
  }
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
  if (form_) {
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
      std::string const top = orv_title(core);
      title = top.empty() ? "Orvane" : "Orvane - " + top;
    } else {
      title = orv_view_name(core, coreViewIndex(view_));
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
  sendAction(12, true, false);
  sendAction(12, false, false);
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
  if (!core || form_) return;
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

void GameCore::say(std::string const& text) {
  if (!handle_) return;
  if (!free()) {
    whenFree([this, text] { say(text); });
    return;
  }
  InCore in(depth_);
  orv_say(handle_, text.c_str());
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

void GameCore::hostCopyText(char const* text) {
  if (services_.copyText) services_.copyText(textOf(text));
}

void GameCore::afterSave(SaveOutcome const& outcome) {
  if (!outcome.saved && outcome.failurePhrase) {
    char const* key = outcome.failurePhrase;
    whenFree([this, key] { say(phrase(key)); });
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
