/*
 * Works out the resource folder, data folder and message language from paths and the environment.
 * findResources probes the disk and records the places tried, which notFoundLine turns into a
 * sentence. The functions share no state; languageOf accepts the null messagesLocale gives when
 * nothing is set.
 */
#include "launch_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace orv::shell {

namespace fs = std::filesystem;

ResourceSearch findResources(fs::path const& programFolder) {
  ResourceSearch search;
  search.looked = {programFolder / "resources", programFolder.parent_path() / "resources",
                   programFolder.parent_path() / "share" / "orvane"};
  std::error_code error;
  for (fs::path const& place : search.looked) {
    if (fs::is_directory(place, error)) {
      search.folder = place;
      search.found = true;
      return search;
    }
  }
  // A failed search still names a folder, so only `found` tells that none exists.
  search.folder = search.looked.front();
  return search;
}

fs::path resourceFolder(fs::path const& programFolder) { return findResources(programFolder).folder; }

std::string notFoundLine(ResourceSearch const& search) {
  std::string line = "Orvane's resources were not found; looked in ";
  for (std::size_t i = 0; i < search.looked.size(); ++i) {
    // Three places read "a, b and c".
    if (i > 0) line += i + 1 == search.looked.size() ? " and " : ", ";
    line += search.looked[i].string();
  }
  return line + ".";
}

fs::path dataFolder(char const* xdgDataHome, char const* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "orvane";
  if (!home || !*home) {
    // An unset or empty home falls back to the user's password entry, then to the current folder.
    passwd const* user = ::getpwuid(::getuid());
    home = user && user->pw_dir ? user->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / "orvane";
}

std::string languageOf(char const* locale) {
  std::string code = locale ? locale : "";
  // "C.UTF-8" is cut to "C" here, so it too gives "en" below.
  code = code.substr(0, code.find_first_of("_.@"));
  if (code.empty() || code == "C" || code == "POSIX") return "en";
  code = code.substr(0, 2);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

char const* messagesLocale() {
  // An empty variable counts as unset, so the next one decides.
  for (char const* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (char const* value = std::getenv(name); value && *value) return value;
  return nullptr;
}

fs::path programFolder() {
  std::error_code error;
  fs::path const self = fs::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, the current folder stands in.
  return error ? fs::current_path(error) : self.parent_path();
}

}  // namespace orv::shell
