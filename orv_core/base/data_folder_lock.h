#pragma once
// One program per data folder: the file "orvane.lock" in it is locked
// (flock) by the program that uses the folder, for as long as it runs. The
// system lets go of the lock however the process ends, so none is ever left
// stale. Another program that finds it taken leaves the folder alone. Main
// thread only.

#include <filesystem>

namespace orv {

enum class FolderHold {
  Held,        // this process has the folder (now or from an earlier call)
  Busy,        // another program has it
  Unlockable,  // no lock can be made there (a folder that cannot be written)
};

// Takes the folder's lock for the rest of the process, making the folder
// (0700) and the lock file when missing. Several calls for one folder in
// one process all answer Held.
FolderHold holdDataFolder(std::filesystem::path const& folder);

// True when an earlier holdDataFolder of this process took the folder.
bool holdsDataFolder(std::filesystem::path const& folder);

}  // namespace orv
