#pragma once
// Where the system keeps the keyboard's auto-repeat settings, in the order
// asked: the Linux console the program runs on, the X server of the display
// it names, and the desktop's own settings (GNOME, MATE) where that desktop
// runs. Each asks
// through a small function so that tests give the answers; X and GLib are
// loaded only when asked, so the program needs neither.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "repeat_settings.h"

namespace orv::shell {

// The console's KDKBDREP: the first delay and period in milliseconds. It
// answers only on a virtual terminal, and only where the kernel lets this
// user ask.
class ConsoleRepeat : public RepeatSource {
 public:
  using Ask = std::function<bool(int& delayMs, int& periodMs)>;
  explicit ConsoleRepeat(Ask ask) : ask_(std::move(ask)) {}
  // Asks the terminal open on `fd`.
  static Ask onTerminal(int fd);
  std::optional<RepeatSettings> read() override;

 private:
  Ask ask_;
};

// XKB's auto-repeat rate and whether auto-repeat is on, from the display
// named (the DISPLAY variable); no display named, no answer.
class XRepeat : public RepeatSource {
 public:
  struct Answer {
    unsigned delayMs = 0;
    unsigned intervalMs = 0;
    bool on = true;
  };
  using Ask = std::function<std::optional<Answer>(std::string const& display)>;
  XRepeat(std::string display, Ask ask) : display_(std::move(display)), ask_(std::move(ask)) {}
  // Asks through libX11, loaded at the first call, in a child process:
  // nothing the libraries print reaches the screen, and a server that does
  // not answer is given up after a few seconds.
  static Ask throughXlib();
  std::optional<RepeatSettings> read() override;

 private:
  std::string display_;
  Ask ask_;
};

// The desktop's keyboard settings through GSettings, for the desktop named
// by XDG_CURRENT_DESKTOP: GNOME keeps `delay`, `repeat-interval` (ms) and
// `repeat` in org.gnome.desktop.peripherals.keyboard, MATE `delay` (ms),
// `rate` (repeats a second) and `repeat` in org.mate.peripherals-keyboard.
// Another desktop (or none, as over ssh) has no answer here: the schema's
// defaults would be a guess about a keyboard this desktop does not drive.
class DesktopRepeat : public RepeatSource {
 public:
  // A key's value (a boolean as 0 or 1); nullopt where the schema or the
  // key is missing or no settings are kept.
  using Ask = std::function<std::optional<long>(char const* schema, char const* key)>;
  DesktopRepeat(std::string desktop, Ask ask) : desktop_(std::move(desktop)), ask_(std::move(ask)) {}
  // Asks through GIO, loaded at the first call.
  static Ask throughGio();
  std::optional<RepeatSettings> read() override;

 private:
  std::string desktop_;
  Ask ask_;
};

// The display whose keyboard is the player's, of the one named: over ssh
// (`overSsh`) only a display ssh forwards from the player's machine (one
// with a host part, "localhost:10"); "" where none is.
std::string keyboardsDisplay(std::string const& display, bool overSsh);

// All of them, for the terminal on `fd` and this process's environment,
// asked on a thread of their own (AskedAside): read() answers at once.
std::unique_ptr<RepeatSource> systemRepeat(int fd);

}  // namespace orv::shell
