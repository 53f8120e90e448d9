#pragma once
// The desktop program's window over the real core, for end-to-end tests:
// a GameCore on a clock the test moves, the main window with its keyboard,
// the core's network and radio through the desktop's shared links, and keys
// sent to the window as the window system sends them.

#include <QEvent>
#include <QtCore/qnamespace.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "desktop_keyboard.h"
#include "game_core.h"
#include "main_window.h"
#include "support/temp_dir.h"

class QWidget;

namespace orv::host {
class NetHost;
}

namespace orv::test {

struct SessionOptions {
  bool nativeMenus = true;
  std::string server;  // a game server's address, for the online tests
  std::string caFile;
  // What the core's callbacks reach outside it (a save dialog's stand-in).
  desktop::GameCore::Services services;
};

class DesktopSession {
 public:
  explicit DesktopSession(SessionOptions options = {});
  ~DesktopSession();

  desktop::GameCore& core() { return *core_; }
  desktop::MainWindow& window() { return *window_; }
  std::filesystem::path const& dataDir() const { return data_.path(); }
  std::string phrase(char const* key) { return core_->phrase(key); }

  // One tick of the core (10 ms of its time, or `step` seconds) and the
  // window's events.
  void pump(int ticks = 1, double step = 0.01);
  // Pumps until `done` holds, at most `seconds` of core time.
  bool pumpUntil(std::function<bool()> const& done, double seconds = 10);
  // Pumps until `done` holds, the core's time following the clock: a
  // server's answer takes real time however fast the core's time runs
  // elsewhere here, and the core's own waits for it must not run out first.
  // `guard` only stops a hang.
  bool pumpUntilAnswered(std::function<bool()> const& done,
                         std::chrono::seconds guard = std::chrono::seconds(60));
  // A key press and release as the window system gives it: the Qt key, the
  // native key code, the modifiers.
  void press(int qtKey, int code, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void down(int qtKey, int code, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false);
  void up(int qtKey, int code, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // X's auto-repeat of a held key: a release and a press at the same time,
  // neither marked as a repeat.
  void repeatUnmarked(int qtKey, int code);
  // Chooses the menu line with this text, moving to it with Home and Down.
  bool choose(std::string const& text);
  // Saves a picture of the window (or of a sheet) in the build tree's
  // screenshots folder.
  std::string screenshot(std::string const& name, QWidget* of = nullptr);

 private:
  void send(QEvent::Type type, int qtKey, int code, Qt::KeyboardModifiers mods, bool repeat);
  // Holds the core's time while a server's answer to its ping is due.
  void awaitPong();

  TempDir data_;
  double now_ = 1000;
  double pongAwaitedAfter_ = -1;  // the last message time awaitPong waited after
  std::shared_ptr<host::NetHost> net_;
  std::unique_ptr<desktop::GameCore> core_;
  std::unique_ptr<desktop::MainWindow> window_;
  std::unique_ptr<desktop::DesktopKeyboard> keyboard_;
};

}  // namespace orv::test
