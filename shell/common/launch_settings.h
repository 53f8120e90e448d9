#pragma once
// Where a host finds the core's folders and language, from the program's
// own place and the environment. The terminal and the desktop share them.

#include <filesystem>
#include <string>
#include <vector>

namespace orv::shell {

// Where the resource folder was looked for, in order: "resources" beside
// the program, the build tree's <build>/resources when the program is
// <build>/shell/orvane, and ../share/orvane when installed under a prefix
// (any prefix: nothing absolute is compiled in).
struct ResourceSearch {
  std::filesystem::path folder;  // the first that exists, else the first place
  std::vector<std::filesystem::path> looked;
  bool found = false;
};
ResourceSearch findResources(std::filesystem::path const& programFolder);
std::filesystem::path resourceFolder(std::filesystem::path const& programFolder);

// The one line a host says when no resource folder was found, naming the
// places it looked in.
std::string notFoundLine(ResourceSearch const& search);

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
