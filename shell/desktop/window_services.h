#pragma once
// What the core's callbacks reach outside it, in the window: speech, the
// clipboard, files, quitting, the screen reader's answers to the keys. main() fills them with the real ones; the
// tests give their own. Any of them may be empty.

#include <cstdint>
#include <functional>
#include <string>

namespace orv::desktop {

// The end of saving a file the core handed over.
struct SaveOutcome {
  bool saved = false;
  char const* failurePhrase = nullptr;  // said after the core's call, when set
  std::string savedName;                // the name the file got (the player's choice)
  std::string savedPath;                // and where it is, its folder with it
};

struct WindowServices {
  // Speaks a text; true promises one orv_speech_done with the token.
  std::function<bool(std::string const& text, void* token)> speak;
  // Silences speech at once (the next text cuts in too).
  std::function<void()> stopSpeech;
  std::function<void(std::string const& text)> copyText;
  std::function<SaveOutcome(std::string const& name, std::string const& text)> saveTextFile;
  std::function<SaveOutcome(std::string const& name, std::string const& html)> saveHistory;
  std::function<bool(std::string const& path)> openFile;
  // Ends the application (the window closes without asking).
  std::function<void()> quit;
  // The path under which a file of this name is prepared before it is
  // offered (a private folder); empty when there is none.
  std::function<std::string(std::string const& name)> preparedPath;
  // Offers a prepared file in a save dialog.
  std::function<SaveOutcome(std::string const& prepared, char const* failurePhrase)> exportFile;
  // The settings file to import, chosen in an open dialog; empty for none.
  std::function<std::string()> chooseSettingsFile;
};

}  // namespace orv::desktop
