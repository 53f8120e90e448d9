#pragma once
// Sheets: the window's own sheets over the game, each opened, answered and
// closed here: the settings (over a draft read from the core), the radio
// stations, and the manual page the system could not open. A form the core
// asks for is FormQueue's; at most one sheet is open at a time.

#include <QObject>

#include <functional>
#include <optional>
#include <string>

#include "core_calls.h"
#include "host_prompt.h"
#include "settings_draft.h"
#include "stream_draft.h"
#include "window_services.h"

namespace orv::desktop {

using host::SettingsDraft;

class Sheets : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // No key stays down in the core under a sheet.
    std::function<void()> releaseHeldKeys;
    // The game's speech stops as the settings open.
    std::function<void()> silenceSpeech;
    // True while a form is on screen (no sheet over it).
    std::function<bool()> formOpen;
  };

  Sheets(CoreCalls& calls, WindowServices const& services, Hooks hooks, QObject* parent = nullptr);

  // The system's language, which the settings' choice of language offers;
  // reads the title of the settings in the core's language.
  void started(std::string const& systemLanguage);

  // ---- Settings ----------------------------------------------------------------
  // The draft the settings sheet edits, while it is open.
  SettingsDraft* settings() { return settings_ ? &*settings_ : nullptr; }
  // Opens the sheet over a draft read from the core (not over a form or
  // itself).
  void openSettings();
  // Closes it, writing the draft into the core when applying; the screen on
  // top enters again either way.
  void closeSettings(bool apply);
  // Exports the core's settings through a save dialog, or imports a file
  // into the core at once (the draft follows); each outcome is said.
  void transferSettings(bool importing);
  void importSettings(std::string const& path);
  // The phrase "platform.settings" in the language now: the history page's
  // sign that the language changed.
  std::string const& settingsTitle() const { return settingsTitle_; }

  // ---- Radio stations ------------------------------------------------------------
  StreamDraft* streamWindow() { return streamWindow_ ? &*streamWindow_ : nullptr; }
  // Opens the sheet (not over another sheet).
  void openStreamWindow();
  // Closes it, and when playing plays the chosen address; a refused address
  // is said and keeps the sheet open, with the reason in the draft.
  void closeStreamWindow(bool play);
  // Forgets a remembered station; the selection stays on the same place,
  // or the last one.
  void removeRememberedStream(int index);

  // ---- Manual page ----------------------------------------------------------------
  // The manual page the system could not open, shown for the player to copy
  // until closed; the game goes on meanwhile.
  std::optional<std::string> const& manualPath() const { return manualPath_; }
  // Shows it (inside the core's call: told once the call is over). The path
  // is said by one voice: the program's, or, with a screen reader, the
  // reader's as it reads the sheet's field.
  void showManualPath(std::string const& path, bool readerReadsIt);
  void closeManualPath();

  // True while one of these sheets is open.
  bool open() const { return settings_ || streamWindow_; }

 signals:
  void settingsChanged();
  void streamWindowChanged();
  // The address was refused (its reason said): the sheet stays.
  void streamRefused();
  void settingsTitleChanged();
  void manualPathChanged();

 private:
  CoreCalls& calls_;
  WindowServices const& services_;
  Hooks hooks_;
  std::optional<SettingsDraft> settings_;
  std::optional<StreamDraft> streamWindow_;
  std::optional<host::HostPrompt> streamPrompt_;  // open with the stream sheet
  std::optional<std::string> manualPath_;
  std::string systemLanguage_ = "en";
  std::string settingsTitle_ = "Settings";
};

}  // namespace orv::desktop
