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
// on false the target is untouched.
bool writeJson(std::filesystem::path const& path, nlohmann::json const& value);

// The same routine for any text. With `ownerOnly` the file is readable by
// its owner only from the moment it exists (a fresh temporary of mode 0600,
// whatever the umask); otherwise it gets the usual 0644 less the umask.
bool writeFileDurably(std::filesystem::path const& path, std::string const& text, bool ownerOnly);

}  // namespace orv
