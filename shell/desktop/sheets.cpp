#include "sheets.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "stream_play.h"

namespace orv::desktop {

Sheets::Sheets(CoreCalls& calls, WindowServices const& services, Hooks hooks, QObject* parent)
    : QObject(parent), calls_(calls), services_(services), hooks_(std::move(hooks)) {}

void Sheets::started(std::string const& systemLanguage) {
  systemLanguage_ = systemLanguage;
  std::string const title = calls_.phrase("platform.settings");
  if (!title.empty()) settingsTitle_ = title;
}

// ---- Settings ------------------------------------------------------------------------

void Sheets::openSettings() {
  if (!calls_.handle() || settings_ || (hooks_.formOpen && hooks_.formOpen())) return;
  if (calls_.deferIfBusy([this] { openSettings(); })) return;
  if (hooks_.releaseHeldKeys) hooks_.releaseHeldKeys();
  if (hooks_.silenceSpeech) hooks_.silenceSpeech();
  {
    CoreCalls::In in(calls_);
    settings_.emplace(calls_.handle(), systemLanguage_);
  }
  emit settingsChanged();
}

void Sheets::closeSettings(bool apply) {
  if (!calls_.handle() || !settings_) return;
  if (calls_.deferIfBusy([this, apply] { closeSettings(apply); })) return;
  SettingsDraft const draft = std::move(*settings_);
  settings_.reset();
  if (apply) {
    {
      CoreCalls::In in(calls_);
      draft.apply(calls_.handle());
    }
    // The language may have changed.
    std::string const title = calls_.phrase("platform.settings");
    if (!title.empty() && title != settingsTitle_) {
      settingsTitle_ = title;
      emit settingsTitleChanged();
    }
  }
  {
    CoreCalls::In in(calls_);
    orv_refresh(calls_.handle());
  }
  emit settingsChanged();
}

void Sheets::transferSettings(bool importing) {
  if (!settings_ || !calls_.free()) return;
  if (importing) {
    std::string const path = services_.chooseSettingsFile ? services_.chooseSettingsFile() : std::string();
    if (!path.empty()) importSettings(path);
    return;
  }
  // The core writes the file privately; the player then chooses where it goes.
  std::string const path =
      services_.preparedPath ? services_.preparedPath(calls_.phrase("platform.settings_file")) : "";
  bool written = false;
  if (!path.empty()) {
    CoreCalls::In in(calls_);
    written = orv_settings_export(calls_.handle(), path.c_str()) != 0;
  }
  if (!written || !services_.exportFile) {
    std::string const refusal = written ? std::string() : std::string(orv_settings_export_refusal(calls_.handle()));
    calls_.say(refusal.empty() ? calls_.phrase("platform.settings_export_failed") : refusal);
    return;
  }
  SaveOutcome const outcome = services_.exportFile(path, "platform.settings_export_failed");
  if (outcome.saved)
    calls_.say(SettingsDraft::aboutFile(calls_.phrase("platform.settings_exported"), outcome.savedName));
  else if (outcome.failurePhrase)
    calls_.say(calls_.phrase(outcome.failurePhrase));
}

void Sheets::importSettings(std::string const& path) {
  if (path.empty()) return;
  // The file dialog's own event loop may have handed the keyboard back
  // while a call into the core was still in progress.
  if (calls_.deferIfBusy([this, path] { importSettings(path); })) return;
  bool imported = false;
  std::string refusal;
  {
    CoreCalls::In in(calls_);
    imported = orv_settings_import(calls_.handle(), path.c_str()) != 0;
    if (imported && settings_) settings_->reload(calls_.handle());
    // Why it failed: not a settings file, no file at all, too large.
    if (!imported) refusal = orv_settings_import_refusal(calls_.handle());
  }
  if (imported) emit settingsChanged();
  calls_.say(imported ? SettingsDraft::aboutFile(calls_.phrase("platform.settings_imported"),
                                                 std::filesystem::path(path).filename().string())
                      : refusal);
}

// ---- Radio stations ---------------------------------------------------------------------

void Sheets::openStreamWindow() {
  if (!calls_.handle() || open() || (hooks_.formOpen && hooks_.formOpen())) return;
  if (calls_.deferIfBusy([this] { openStreamWindow(); })) return;
  if (hooks_.releaseHeldKeys) hooks_.releaseHeldKeys();
  {
    CoreCalls::In in(calls_);
    streamWindow_ = StreamDraft::read(calls_.handle());
    // A game beneath keeps its lines until the sheet is gone.
    streamPrompt_.emplace(calls_.handle());
  }
  emit streamWindowChanged();
}

void Sheets::closeStreamWindow(bool play) {
  if (!calls_.handle() || !streamWindow_) return;
  if (calls_.deferIfBusy([this, play] { closeStreamWindow(play); })) return;
  std::string const url = streamWindow_->chosenUrl();
  if (play && !url.empty()) {
    bool played = false;
    {
      CoreCalls::In in(calls_);
      played = host::playStream(calls_.handle(), url, streamWindow_->forWhom);
    }
    if (!played) {
      // Said by now; the sheet stays with what was typed, and the reason.
      streamWindow_->refusal = calls_.phrase(host::streamRefusalKey(url));
      emit streamWindowChanged();
      emit streamRefused();
      return;
    }
  }
  streamWindow_.reset();
  {
    CoreCalls::In in(calls_);
    streamPrompt_.reset();
    // Back on a page of lines (a menu), its line is said, as after the
    // settings: the keyboard is there again. A game beneath says what it
    // held instead.
    if (orv_display_line_count(calls_.handle()) > 0) orv_refresh(calls_.handle());
  }
  emit streamWindowChanged();
}

void Sheets::removeRememberedStream(int index) {
  if (!streamWindow_ || !calls_.free()) return;
  std::string name;
  for (StreamDraft::Remembered const& r : streamWindow_->remembered)
    if (r.id == index) name = r.label;
  {
    CoreCalls::In in(calls_);
    orv_stream_history_remove(calls_.handle(), index);
    streamWindow_->load(calls_.handle());
  }
  int const count = static_cast<int>(streamWindow_->remembered.size());
  streamWindow_->selection = count == 0 ? std::nullopt : std::optional<int>(std::min(index, count - 1));
  emit streamWindowChanged();
  // Said done, before the line the list comes to.
  std::string done = calls_.phrase("platform.stream_forgotten");
  if (auto const at = done.find("{name}"); at != std::string::npos) done.replace(at, 6, name);
  calls_.say(done);
}

// ---- Manual page --------------------------------------------------------------------------

void Sheets::showManualPath(std::string const& path, bool readerReadsIt) {
  manualPath_ = path;
  calls_.whenFree([this, path, readerReadsIt] {
    if (!readerReadsIt) {
      // After what the core is saying.
      QString said = QString::fromStdString(calls_.phrase("platform.manual_page"));
      said.replace(QStringLiteral("{path}"), QString::fromStdString(path));
      calls_.say(said.toStdString(), ORV_SAY_QUEUED);
    }
    emit manualPathChanged();
  });
}

void Sheets::closeManualPath() {
  if (!manualPath_) return;
  manualPath_.reset();
  emit manualPathChanged();
}

}  // namespace orv::desktop
