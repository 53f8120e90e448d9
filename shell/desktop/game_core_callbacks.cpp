// GameCore's callbacks: what the core's orv_host slots (window_callbacks)
// ask of the window, handed to the services or kept for the views.

#include "game_core.h"

#include <QString>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace orv::desktop {

namespace {

std::string textOf(char const* text) { return text ? text : ""; }

}  // namespace

// ---- Callbacks ----------------------------------------------------------------------

int GameCore::hostSpeak(char const* text, void* token) { return speakLine(textOf(text), token); }

int GameCore::speakLine(std::string const& line, void* token) {
  noteSaid(line);
  // The page's name the reader reads: the program leaves it out.
  if (title_.leftToReader(line)) return 0;
  return services_.speak && services_.speak(line, token) ? 1 : 0;
}

void GameCore::noteSaid(std::string const& line) {
  if (saidThisFrame_.size() < kSaidKept) saidThisFrame_.push_back(line);
  if (line == picture_.title)
    nameNoLongerAwaited();
  else if (nameAwaited_ == NameAwaited::WordsMayCome)
    nameAwaited_ = NameAwaited::AfterWords;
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
  forms_.ask(std::move(form));
  whenFree([this] {
    releaseHeldKeys();
    emit forms_.changed();
  });
}

void GameCore::hostOpenSettings() {
  // Opened once the core's call is over, before its next frame.
  whenFree([this] { sheets_.openSettings(); });
}

void GameCore::hostOpenStreamWindow() {
  whenFree([this] { sheets_.openStreamWindow(); });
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

int GameCore::hostSaveTextFile(char const* name, char const* text, char* savedName, int capacity) {
  if (!services_.saveTextFile) return 0;
  SaveOutcome const outcome = services_.saveTextFile(textOf(name), textOf(text));
  afterSave(outcome);
  if (!outcome.saved) return 0;
  // A name without room is left out, never cut: the core then names its own.
  std::string const& chosen = outcome.savedName;
  if (savedName && capacity > 0 && chosen.size() < static_cast<std::size_t>(capacity))
    std::memcpy(savedName, chosen.c_str(), chosen.size() + 1);
  return 1;
}

int GameCore::hostSaveHistory(char const* name, char const* html) {
  if (!services_.saveHistory) return 0;
  SaveOutcome const outcome = services_.saveHistory(textOf(name), textOf(html));
  afterSave(outcome);
  if (outcome.saved && !outcome.savedPath.empty()) {
    // After the core's "History saved.": where it went, the player having
    // perhaps chosen another folder than the one offered.
    std::string const path = outcome.savedPath;
    whenFree([this, path] {
      QString said = QString::fromStdString(phrase("platform.history_saved_in"));
      said.replace(QStringLiteral("{file}"), QString::fromStdString(path));
      say(said.toStdString(), ORV_SAY_QUEUED);
    });
  }
  return outcome.saved ? 1 : 0;
}

void GameCore::hostShowLine(char const* text) {
  std::string line = textOf(text);
  if (line == currentLine_) return;
  currentLine_ = std::move(line);
  emit currentLineChanged();
}

int GameCore::hostOpenFile(char const* path) {
  if (!path || !*path) return 0;
  if (services_.openFile && services_.openFile(path)) return 1;
  // Nothing on this system opens it (xdg-open is only recommended): the
  // path is shown to be copied, and said after what the core is saying.
  std::error_code error;
  std::string shown = std::filesystem::absolute(path, error).string();
  if (error) shown = path;
  sheets_.showManualPath(shown, nativeMenus_);
  return 1;
}

}  // namespace orv::desktop
