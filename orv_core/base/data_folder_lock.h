#pragma once
// One program per data folder: the file "orvane.lock" in it is locked
// (flock) by the program that uses the folder, for as long as it runs. The
// system lets go of the lock however the process ends, so none is ever left
// stale. Another program that finds it taken leaves the folder alone, and so
// does a program that cannot take it at all: without the lock nobody could
// tell whether a second program is there. Main thread only.

#include <filesystem>
#include <string>

namespace orv {

enum class FolderHold {
  Held,        // this process has the folder (now or from an earlier call)
  Busy,        // another program has it
  Unlockable,  // no lock can be taken there (the reason says why)
};

// Takes the folder's lock for the rest of the process, making the folder
// (0700) and the lock file when missing. A lock file that is not a regular
// file of this user's (a link, another user's file, a pipe) is never opened
// through: it is replaced by a fresh one. A folder that cannot be written
// but already holds a lock file of ours is still locked (a lock needs no
// writing). Several calls for one folder in one process all answer Held.
// On Unlockable, `reason` (when given) receives the system's words for why.
FolderHold holdDataFolder(std::filesystem::path const& folder, std::string* reason = nullptr);

// True when an earlier holdDataFolder of this process took the folder.
bool holdsDataFolder(std::filesystem::path const& folder);

}  // namespace orv
