// GameCore's callbacks: what the core's orv_host slots (window_callbacks)
// ask of the window, handed to the services or kept for the views.

#include "game_core.h"

#include <QString>
#include <QTimer>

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
  if (spokenThisFrame_.size() < kSaidKept) spokenThisFrame_.push_back(line);
  return services_.speak && services_.speak(line, token) ? 1 : 0;
}

void GameCore::noteSaid(std::string const& line) {
  if (saidThisFrame_.size() < kSaidKept) saidThisFrame_.push_back(line);
  if (line == picture_.title) backUnnamed_ = 0;
  if (line == picture_.title)
    nameNoLongerAwaited();
  else if (nameAwaited_ == NameAwaited::WordsMayCome)
    nameAwaited_ = NameAwaited::AfterWords;
}

void GameCore::hostStopSpeech() {
  if (services_.stopSpeech) services_.stopSpeech();
}

void GameCore::hostQuit() {
  if (!calls_.handle()) return quitAtOnce();
  quitRequested_ = true;
  // The player's own choice: a last word, as the terminal prints, so that the
  // quit is heard to have been taken; the window waits a short while for it.
  whenFree([this] {
    if (closeAt_) return;
    say(phrase("platform.goodbye"));
    closeAt_ = clock_() + kGoodbyeHold;
  });
}

void GameCore::quitAtOnce() {
  quitRequested_ = true;
  // The window closes on the next turn, outside any core call.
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

int GameCore::hostSaveTextFile(char const* name, char const* text, char*, int) {
  // One save dialog at a time (the core asks for no more).
  if (!services_.saveTextFile || saveDialog_) return 0;
  askSave(false, textOf(name), textOf(text));
  return ORV_SAVE_PENDING;
}

int GameCore::hostSaveHistory(char const* name, char const* html) {
  if (!services_.saveHistory || saveDialog_) return 0;
  askSave(true, textOf(name), textOf(html));
  return ORV_SAVE_PENDING;
}

void GameCore::askSave(bool history, std::string name, std::string content) {
  // From now until the answer the frames are held: a dialog opened inside
  // the core's call would hold the connection too, and the server drops a
  // silent client.
  saveDialog_ = true;
  whenFree([this, history, name = std::move(name), content = std::move(content)] {
    SaveOutcome outcome;
    if (!ending_) outcome = history ? services_.saveHistory(name, content) : services_.saveTextFile(name, content);
    answerSave(outcome, history);
  });
}

void GameCore::answerSave(SaveOutcome const& outcome, bool history) {
  if (!calls_.handle()) return;
  if (deferIfBusy([this, outcome, history] { answerSave(outcome, history); })) return;
  saveDialog_ = false;
  {
    // The core says what it says of the file (the recovery key's notice,
    // "History saved.") first.
    InCore in(calls_);
    orv_file_saved(calls_.handle(), outcome.saved ? 1 : 0, outcome.savedName.c_str());
  }
  afterSave(outcome);
  if (history && outcome.saved && !outcome.savedPath.empty()) {
    // Then where it went, the player having perhaps chosen another folder
    // than the one offered.
    QString said = QString::fromStdString(phrase("platform.history_saved_in"));
    said.replace(QStringLiteral("{file}"), QString::fromStdString(outcome.savedPath));
    say(said.toStdString(), ORV_SAY_QUEUED);
  }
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
