// GameCore's sheets: the forms the core asks for, the settings sheet and
// the radio stations' sheet, each opened, answered and closed here.

#include "game_core.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "stream_play.h"

namespace orv::desktop {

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
    // A form cancelled has the core say where the player is (in its next
    // frame): the page's name, which a reader reads with the window's
    // title as the window takes the focus back from the sheet.
    if (!ok && !form_) leaveNameToReader(picture_.title);
    submitForm(handle_, answer, ok);
  }
  emit formChanged();
}

void GameCore::dropForms() {
  if (!form_ && waitingForms_.empty()) return;
  {
    InCore in(depth_);
    if (form_) submitForm(handle_, *std::exchange(form_, std::nullopt), false);
    for (FormRequest const& f : std::exchange(waitingForms_, {})) submitForm(handle_, f, false);
  }
  emit formChanged();
}

// ---- Settings sheet ------------------------------------------------------------------

void GameCore::openSettings() {
  if (!handle_ || settings_ || form_) return;
  if (deferIfBusy([this] { openSettings(); })) return;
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
  if (deferIfBusy([this, apply] { closeSettings(apply); })) return;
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
    say(SettingsDraft::aboutFile(phrase("platform.settings_exported"), outcome.savedName));
  else if (outcome.failurePhrase)
    say(phrase(outcome.failurePhrase));
}

void GameCore::importSettings(std::string const& path) {
  if (path.empty()) return;
  // The file dialog's own event loop may have handed the keyboard back
  // while a call into the core was still in progress.
  if (deferIfBusy([this, path] { importSettings(path); })) return;
  bool imported = false;
  std::string refusal;
  {
    InCore in(depth_);
    imported = orv_settings_import(handle_, path.c_str()) != 0;
    if (imported && settings_) settings_->reload(handle_);
    // Why it failed: not a settings file, no file at all, too large.
    if (!imported) refusal = orv_settings_import_refusal(handle_);
  }
  if (imported) emit settingsChanged();
  say(imported ? SettingsDraft::aboutFile(phrase("platform.settings_imported"),
                                                std::filesystem::path(path).filename().string())
               : refusal);
}

// ---- Stream sheet ----------------------------------------------------------------------

void GameCore::openStreamWindow() {
  if (!handle_ || sheetOpen()) return;
  if (deferIfBusy([this] { openStreamWindow(); })) return;
  releaseHeldKeys();
  {
    InCore in(depth_);
    streamWindow_ = StreamDraft::read(handle_);
    // A game beneath keeps its lines until the sheet is gone.
    streamPrompt_.emplace(handle_);
  }
  emit streamWindowChanged();
}

void GameCore::closeStreamWindow(bool play) {
  if (!handle_ || !streamWindow_) return;
  if (deferIfBusy([this, play] { closeStreamWindow(play); })) return;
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
  {
    InCore in(depth_);
    streamPrompt_.reset();
  }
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

}  // namespace orv::desktop
