#pragma once
// The one routine that replaces a JSON file: the text goes to "<name>.tmp"
// first, is forced to disk, and only then renamed over the target, whose
// folder is then forced to disk too, so a failed or interrupted write, or a
// power loss, never leaves the target empty or truncated.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace orv {

// Two-space indentation, UTF-8 as it stands, no line feed at the end. Text
// that is not valid UTF-8 is written with U+FFFD in its place (logged once
// per file) rather than blocking the save. True when the target was replaced;
// on false the target is untouched. The data folder's files (settings with
// per-person volumes, statistics) are the player's own: readable by the
// owner only, unless `ownerOnly` is false (a file exported for sharing).
bool writeJson(std::filesystem::path const& path, nlohmann::json const& value, bool ownerOnly = true);

// The same routine for any text. The temporary is always a fresh file that
// has the target's mode from the moment it exists: with `ownerOnly` 0600
// whatever the umask, otherwise the usual 0644 less the umask.
bool writeFileDurably(std::filesystem::path const& path, std::string const& text, bool ownerOnly);

// The name of the temporary that stands for `path` while it is written.
std::filesystem::path temporaryFor(std::filesystem::path const& path);

// Removes what an interrupted save left in the folder: the program's own
// temporaries ("<name>.tmp", regular files or links, never a folder), which
// nothing else would remove before that file is saved again. The number
// removed.
int removeStaleTemporaries(std::filesystem::path const& folder);

}  // namespace orv
