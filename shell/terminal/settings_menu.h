#pragma once
// The terminal's settings menu: the settings the desktop's sheet edits
// (language, sound output, the volumes, the sound at the ends of lists, 3-D
// sound, the question before quitting, and, signed in, the online privacy
// that the game server keeps), numbered, with restoring the defaults,
// export and import. The player types a line's number; each change is
// applied at once, as the sheet's OK applies it, and a new language reads
// the menu again in it. Enter alone or Escape closes the menu. The window's
// own preference (maximize) is left to the desktop.

#include <filesystem>
#include <string>

#include "api/orv.h"
#include "form_prompt.h"

namespace orv::shell {

// Runs the menu until the player closes it. `exportFolder` is where an
// export goes unless the player types another file; `systemLanguage` is
// the language the core follows when none is chosen ("fr").
void runSettingsMenu(orv_handle* core, FormIo io, std::filesystem::path const& exportFolder,
                     std::string const& systemLanguage);

}  // namespace orv::shell
