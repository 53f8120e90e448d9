#pragma once
// Where a host finds the core's folders and language, from the program's
// own place and the environment. The terminal and the desktop share them.

#include <filesystem>
#include <string>

namespace orv::shell {

// The resource folder: "resources" beside the program when installed, or
// the build tree's <build>/resources when the program is <build>/shell/orvane.
std::filesystem::path resourceFolder(std::filesystem::path const& programFolder);

// $XDG_DATA_HOME/orvane, or ~/.local/share/orvane when that is unset or not
// an absolute path.
std::filesystem::path dataFolder(char const* xdgDataHome, char const* home);

// The two-letter language of a locale name such as "de_DE.UTF-8"; "en" for
// none, "C" and "POSIX".
std::string languageOf(char const* locale);

// The locale that names the language of messages: the first of LC_ALL,
// LC_MESSAGES and LANG that is set.
char const* messagesLocale();

// The folder of the running program.
std::filesystem::path programFolder();

}  // namespace orv::shell
