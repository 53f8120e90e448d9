#pragma once
// What the terminal answers when the core asks the platform for something:
// speech, captions (printed), quitting, forms, the settings menu, files, the
// clipboard, the bell, and internet radio (downloads, AAC decoding and the window to choose
// a station). Sockets and the secure store stay NULL until those parts of the
// core exist.

#include <atomic>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "api/orv.h"
#include "form_prompt.h"

namespace orv::host {
class NetHost;
}

namespace orv::shell {

class SpeechOut;

// Something to say after the core's current call has returned (the core
// must not be called from inside its own callbacks).
struct Note {
  std::string text;
  bool phraseKey = false;  // `text` is a phrase key to look up
  std::string path;        // put in the place of the phrase's "{path}" or "{file}"
};

// The words of a note, given the phrase its key names.
std::string noteText(Note const& note, std::string const& phrase);

struct HostState {
  std::atomic<orv_handle*> handle{nullptr};
  SpeechOut* speech = nullptr;  // null: printing only
  std::atomic<host::NetHost*> net{nullptr};  // the game-server connection (any thread)
  std::filesystem::path dataDir;
  bool quitRequested = false;
  std::vector<Note> notes;
  std::deque<FormRequest> forms;  // asked for and not yet shown
  bool streamWindow = false;      // the radio window was asked for
  bool settingsMenu = false;      // the settings menu was asked for
  std::string systemLanguage = "en";  // the language the core follows when none is chosen
  std::vector<int> children;      // programs started to open files, to be reaped
};

orv_host hostTable(HostState& state);

// A name for a file in the data folder: no folder separators, no "..", no
// control characters; "file" when nothing is left.
std::string safeFileName(std::string_view suggested);

// Collects the programs started to open files once they have ended.
void reapChildren(HostState& state);

}  // namespace orv::shell
