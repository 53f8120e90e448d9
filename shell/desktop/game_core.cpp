#include "game_core.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "desktop_application.h"
#include "window_callbacks.h"

namespace orv::desktop {

namespace {

constexpr int kTitleEvery = 10;  // ticks: the window title is refreshed ten times a second

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

GameCore::GameCore(Services services, Clock clock, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)),
      sheets_(calls_, services_,
              {[this] { releaseHeldKeys(); }, [this] { silenceSpeech(); }, [this] { return forms_.open(); }}) {
  lastTick_ = clock_();
  // The window takes the keyboard back as its last sheet closes: named
  // for the page it closes onto, before the window system hands it back.
  auto const closed = [this] {
    if (sheetOpen() || sheets_.manualPath()) return;
    updateWindowTitle();
    title_.sheetClosed();
    followTitleNaming();
    if (onStop()) emit sheetClosedOntoPage();
  };
  connect(&forms_, &FormQueue::changed, this, closed);
  connect(&sheets_, &Sheets::settingsChanged, this, closed);
  connect(&sheets_, &Sheets::streamWindowChanged, this, closed);
  connect(&sheets_, &Sheets::manualPathChanged, this, closed);
  // What a key asked for once the core was free (a sheet opened from a
  // menu) is done before the next key, however close behind it came.
  DesktopApplication::beforeEachKey(this, [this] { calls_.runPending(); });
}

GameCore::~GameCore() = default;

bool GameCore::start(StartOptions options) {
  if (calls_.handle() || calls_.busy()) return false;
  orv_host table = options.table;
  addWindowCallbacks(table, *this);
  orv_handle* core = nullptr;
  {
    InCore in(calls_);
    core = orv_create(options.resources.c_str(), options.data.c_str(), options.language.c_str(), &table);
  }
  if (!core) return false;
  calls_.setHandle(core);
  nativeMenus_ = options.nativeMenus;
  title_.setReader(nativeMenus_);
  {
    InCore in(calls_);
    orv_set_native_menus(core, nativeMenus_ ? 1 : 0);
    orv_set_key_releases(core, 1);  // a window hears every key let go
    // Everything else tells itself by sound; this is said in words, before
    // the welcome, which it would cut if it came after.
    if (orv_sound_unheard(core)) orv_say(core, orv_phrase(core, "platform.no_sound"));
    orv_start(core);
  }
  sheets_.started(options.language);
  lastTick_ = clock_();
  return true;
}

// ---- Tick and display ---------------------------------------------------------

void GameCore::tick() {
  orv_handle* const core = calls_.handle();
  if (!core) return;
  double const now = clock_();
  if (calls_.busy()) {
    // A dialog's loop inside a core call: the core is busy, and the time the
    // dialog stays open is not made up afterwards.
    lastTick_ = std::max(lastTick_, now);
    return;
  }
  calls_.runPending();
  if (closeAt_ && now >= *closeAt_) {
    closeAt_ = std::numeric_limits<double>::infinity();  // once
    if (services_.quit) services_.quit();
    return;
  }
  bool const connectionEnded = connectionEnded_->exchange(false);
  if (connectionEnded) forms_.connectionEnded();
  if (sheetOpen() && !connectionEnded) {
    // The core waits for the sheet; the time it stays open is dropped. Its
    // speech goes on: what the sheet does (an import) is said at once. So
    // does its connection: a player filling in a form is no silent client
    // for the server to drop.
    {
      InCore in(calls_);
      orv_update_speech(core, now - lastTick_);
      // The end found meanwhile is told by the next tick, the form still open.
      if (orv_update_connection(core, now - lastTick_) != 0) connectionEnded_->store(true);
    }
    lastTick_ = now;
    saidThisFrame_.clear();
    spokenThisFrame_.clear();
    return;
  }
  {
    // A sheet that does not hang on the server (the settings, the radio)
    // stays over a loss, but the core takes the loss in a frame of no time:
    // it says it at once, and the page under the sheet is the one the
    // player comes back to.
    double const elapsed = sheetOpen() ? 0.0 : now - lastTick_;
    InCore in(calls_);
    orv_update(core, elapsed);
  }
  lastTick_ = std::max(lastTick_, now);
  refreshPicture();
  // The title names the page the player is on as soon as it is there: a
  // sheet closing onto it, or the reader reading it, finds it named.
  if (++titleTicks_ >= kTitleEvery || connectionEnded) {
    titleTicks_ = 0;
    updateWindowTitle();
  }
  saidThisFrame_.clear();
  spokenThisFrame_.clear();
  // The menu's name, said by the program, comes before its list takes the
  // focus (and the reader reads the row).
  if (backUnnamed_ > 0 && --backUnnamed_ == 0 && view_ == PlatformView::Game && !picture_.title.empty() &&
      nameAwaited_ != NameAwaited::AfterWords)
    say(picture_.title, ORV_SAY_QUEUED);
  if (nameAwaited_ == NameAwaited::WordsMayCome && --nameGrace_ <= 0) nameNoLongerAwaited();
  std::uint64_t revision = 0;
  {
    InCore in(calls_);
    revision = orv_messages_revision(core);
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
    InCore in(calls_);
    std::uint64_t const revision = orv_display_revision(core);
    if (revision == pictureRevision_) return;
    pictureRevision_ = revision;
    next = readPicture(core);
  }
  if (next == picture_) return;
  bool const titled = next.title != picture_.title;
  auto const row = [](Picture const& p) {
    return p.showsMenu() && p.selected >= 0 && p.selected < static_cast<int>(p.lines.size())
               ? p.lines[static_cast<std::size_t>(p.selected)]
               : std::string();
  };
  // A menu come in silence: one the core tells of (a sign-out, a session
  // ended) it names after its words. So is one gone back to from a page the
  // focus stopped at (an error page left with Escape): the core names no
  // menu gone back to, and the reader reads only its list.
  bool const fromStop = !picture_.showsMenu() && !picture_.title.empty() && !picture_.leaving;
  bool const backUp = titled && nativeMenus_ && (picture_.showsMenu() || fromStop) && next.showsMenu() &&
                      !next.title.empty() && row(picture_) != row(next) && !next.leaving && saidThisFrame_.empty();
  picture_ = std::move(next);
  if (titled) backUnnamed_ = backUp ? kNameGraceFrames : 0;
  if (titled) {
    // A page come with its name said is named; one come with other words
    // is named after them; one come in silence may say them in the next
    // frames.
    nameAwaited_ = NameAwaited::No;
    if (!picture_.title.empty() &&
        std::find(saidThisFrame_.begin(), saidThisFrame_.end(), picture_.title) == saidThisFrame_.end())
      nameAwaited_ = saidThisFrame_.empty() ? NameAwaited::WordsMayCome : NameAwaited::AfterWords;
    nameGrace_ = kNameGraceFrames;
  }
  emit pictureChanged();
  // Said by the program as it came, while another window has the keyboard:
  // the title is not to name it again when the window comes back.
  if (titled && std::find(spokenThisFrame_.begin(), spokenThisFrame_.end(), picture_.title) != spokenThisFrame_.end())
    title_.programNamed(picture_.title);
  // Another page: named by the title at once.
  if (titled) updateWindowTitle();
}

bool GameCore::onStop() const {
  return view_ == PlatformView::Game && !picture_.showsMenu() && !picture_.title.empty() && !picture_.leaving;
}

void GameCore::nameNoLongerAwaited() {
  if (std::exchange(nameAwaited_, NameAwaited::No) != NameAwaited::No) emit pageNamedLater();
}

void GameCore::updateWindowTitle() {
  orv_handle* core = free();
  if (!core) return;
  std::string page;
  bool leaving = false;
  {
    InCore in(calls_);
    if (view_ == PlatformView::Game) {
      // The page on top names the window, as its heading does: a menu
      // over a table (its options, a choice in them, the pause menu, the
      // list of keys) is a page of its own. A page without a heading takes
      // the title of the screen below it that has one.
      page = picture_.title;
      if (page.empty()) page = orv_title(core);
      leaving = picture_.leaving;
    } else {
      // One title form: the side views are named like the game's screens.
      page = orv_view_name(core, coreViewIndex(view_));
    }
  }
  if (title_.follow(page, leaving)) emit windowTitleChanged();
  followTitleNaming();
}

void GameCore::setMainWindowActive(bool active) {
  // Taking the keyboard back from a sheet, the window is read by its title:
  // named for the page the player is on now.
  if (active) updateWindowTitle();
  if (title_.setWindowActive(active)) emit windowTitleChanged();
  followTitleNaming();
}

void GameCore::followTitleNaming() {
  bool const names = title_.titleNamesPage();
  if (names == titleNamesPage_) return;
  titleNamesPage_ = names;
  emit titleNamesPageChanged();
}

void GameCore::setNativeMenus(bool on) {
  if (on == nativeMenus_) return;
  nativeMenus_ = on;
  title_.setReader(on);
  followTitleNaming();
  whenFree([this] {
    orv_handle* const core = calls_.handle();
    if (!core) return;
    InCore in(calls_);
    orv_set_native_menus(core, nativeMenus_ ? 1 : 0);
    orv_refresh(core);
  });
  emit nativeMenusChanged();
}

// ---- Window ---------------------------------------------------------------------------

void GameCore::setWindowActive(bool active) {
  if (deferIfBusy([this, active] { setWindowActive(active); })) return;
  {
    InCore in(calls_);
    orv_set_window_active(calls_.handle(), active ? 1 : 0);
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

void GameCore::storeAnswered(std::string const& name, bool kept, std::string const& value) {
  if (!calls_.handle()) return;
  if (deferIfBusy([this, name, kept, value] { storeAnswered(name, kept, value); })) return;
  InCore in(calls_);
  orv_store_answered(calls_.handle(), name.c_str(), kept ? 1 : 0, value.c_str());
}

void GameCore::log(std::string const& line) {
  if (!calls_.handle()) return;
  if (deferIfBusy([this, line] { log(line); })) return;
  InCore in(calls_);
  orv_log(calls_.handle(), line.c_str());
}

void GameCore::shutdown() {
  orv_handle* const core = calls_.handle();
  if (!core || calls_.busy()) return;
  ending_ = true;  // a save still to be asked is answered unsaved, with no dialog
  calls_.runPending();
  InCore in(calls_);
  forms_.cancelAll(core);
  // However the window ends, a connected core says goodbye to the server.
  orv_goodbye(core);
}

}  // namespace orv::desktop
