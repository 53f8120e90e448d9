#pragma once
// The one routine that replaces a JSON file: the text goes to a fresh
// temporary beside it ("<name>.<six letters>.tmp", made by this call alone)
// first, is forced to disk, and only then renamed over the target, whose
// folder is then forced to disk too, so a failed or interrupted write, or a
// power loss, never leaves the target empty or truncated.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

// Two-space indentation, UTF-8 as it stands, no line feed at the end. Text
// that is not valid UTF-8 is written with U+FFFD in its place (logged once
// per file) rather than blocking the save. True when the target was replaced;
// on false the target is untouched. The data folder's files (settings with
// per-person volumes, statistics) are the player's own: readable by the
// owner only, unless `ownerOnly` is false (a file exported for sharing).
bool writeJson(std::filesystem::path const& path, nlohmann::json const& value, bool ownerOnly = true);

// The errno of a write refused because the target (or what a link leads to)
// is there but is not a regular file: a folder, a named pipe, a device or a
// socket. Nothing is written beside it and nothing replaces it.
inline constexpr int kNotRegularFile = 0x4e52;

// A failed write's reason in words: the system's, or for kNotRegularFile
// that the target is not a regular file.
std::string writeFailureReason(int error);

// The same routine for any text. The target, or the end of a chain of links
// it starts, is replaced only when it is a regular file or missing; a file
// reached through a link is written where the link leads, which stays. The temporary has the target's mode from
// the moment it exists: with `ownerOnly` 0600 whatever the umask, otherwise
// the usual 0644 less the umask. No file the call did not make is ever
// removed. A failure is logged with the file's name and its reason, and
// leaves that reason in errno.
bool writeFileDurably(std::filesystem::path const& path, std::string const& text, bool ownerOnly);

}  // namespace orv
