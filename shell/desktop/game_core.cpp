#include "game_core.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

#include "window_callbacks.h"

namespace orv::desktop {

namespace {

constexpr int kTitleEvery = 10;  // ticks: the window title is refreshed ten times a second
// Ticks the title stays as it was when the window takes the focus back, for
// the reader to read it then (it reads it some moments after the event).
constexpr int kTitleHold = 150;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
  bool const connectionEnded = connectionEnded_->exchange(false);
  if (connectionEnded && form_) dropForms();
  if (sheetOpen() && !connectionEnded) {
    // The core waits for the sheet; the time it stays open is dropped. Its
    // speech goes on: what the sheet does (an import) is said at once.
    {
      InCore in(depth_);
      orv_update_speech(handle_, now - lastTick_);
    }
    lastTick_ = now;
    return;
  }
  {
    // A sheet that does not hang on the server (the settings, the radio)
    // stays over a loss, but the core takes the loss in a frame of no time:
    // it says it at once, and the page under the sheet is the one the
    // player comes back to.
    double const elapsed = sheetOpen() ? 0.0 : now - lastTick_;
    InCore in(depth_);
    orv_update(handle_, elapsed);
  }
  lastTick_ = std::max(lastTick_, now);
  refreshPicture();
  if (titleHold_ > 0) --titleHold_;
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
  // A reader reads the window's title as the window takes the focus back
  // from a sheet or a dialog, naming the page it was over; the page that
  // comes meanwhile (the casino after signing in) is named by the program
  // alone. The title follows once the reader has read it.
  if (nativeMenus_ && (!mainWindowActive_ || titleHold_ > 0)) return;
  std::string title;
  {
    InCore in(depth_);
    if (view_ == PlatformView::Game) {
      // The page on top names the window, as its heading does: a menu
      // over a table (its options, a choice in them, the pause menu, the
      // list of keys) is a page of its own. A page without a heading takes
      // the title of the screen below it that has one.
      std::string top = picture_.title;
      if (top.empty()) top = orv_title(core);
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

void GameCore::setMainWindowActive(bool active) {
  if (active == mainWindowActive_) return;
  mainWindowActive_ = active;
  titleHold_ = active ? kTitleHold : 0;
}

void GameCore::leaveNameToReader(std::string const& name) {
  if (nativeMenus_) titleReadByWindow_ = name;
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

// ---- Window ---------------------------------------------------------------------------

void GameCore::setWindowActive(bool active) {
  if (deferIfBusy([this, active] { setWindowActive(active); })) return;
  {
    InCore in(depth_);
    orv_set_window_active(handle_, active ? 1 : 0);
  }
  // No key stays down in the core while another window has the keyboard.
  if (!active) releaseHeldKeys();
}

bool GameCore::wantsMaximized() {
  return readCore<bool>([&](orv_handle* core) { return orv_get_maximize(core) != 0; });
}

bool GameCore::wantsQuitConfirmed() {
  return readCore<bool>([&](orv_handle* core) { return orv_get_confirm_quit(core) != 0; });
}

std::string GameCore::phrase(char const* key) {
  return readCore<std::string>([&](orv_handle* core) { return orv_phrase(core, key); });
}

std::string GameCore::phraseN(char const* key, long long n, long long max) {
  return readCore<std::string>([&](orv_handle* core) { return orv_phrase_n(core, key, n, max); });
}

void GameCore::say(std::string const& text, int flags) {
  if (!handle_) return;
  if (deferIfBusy([this, text, flags] { say(text, flags); })) return;
  InCore in(depth_);
  if (flags == 0)
    orv_say(handle_, text.c_str());
  else
    orv_say_with(handle_, text.c_str(), flags);
}

void GameCore::storeAnswered(std::string const& name, bool kept, std::string const& value) {
  if (!handle_) return;
  if (deferIfBusy([this, name, kept, value] { storeAnswered(name, kept, value); })) return;
  InCore in(depth_);
  orv_store_answered(handle_, name.c_str(), kept ? 1 : 0, value.c_str());
}

void GameCore::log(std::string const& line) {
  if (!handle_) return;
  if (deferIfBusy([this, line] { log(line); })) return;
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

}  // namespace orv::desktop
