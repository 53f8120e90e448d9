// orv_claim_data_folder: one program per data folder, and what a second one,
// or one that cannot lock the folder, tells the player.

#include <string>

#include "api/orv.h"
#include "base/data_folder_lock.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/language_code.h"
#include "base/paths.h"

namespace {

// The language the player chose in the folder's settings, read without
// writing anything; else the one the host gave.
std::string playerLanguage(std::filesystem::path const& data, char const* language) {
  nlohmann::json const settings = orv::parseJsonFile(data / "settings.json");
  if (auto const* chosen = orv::jsonMember(settings, "language"); chosen && chosen->is_string()) {
    std::string const code = chosen->get<std::string>();
    if (orv::isValidLanguageCode(code)) return code;
  }
  return language && *language ? language : "en";
}

}  // namespace

char const* orv_claim_data_folder(char const* appDir, char const* dataDir, char const* language) {
  static std::string text;
  text.clear();
  std::filesystem::path const data = dataDir ? dataDir : "";
  std::string reason;
  orv::FolderHold const hold = data.empty() ? orv::FolderHold::Held : orv::holdDataFolder(data, &reason);
  if (hold == orv::FolderHold::Held) return "";
  bool const busy = hold == orv::FolderHold::Busy;
  try {
    // The phrases only: the data folder is another program's, or nobody's.
    orv::paths::configure(appDir ? appDir : "", "", "en");
    orv::Lang lang;
    lang.load(playerLanguage(data, language));
    text = busy ? lang.format("platform.already_running", {orv::Arg("folder", data.string())})
                : lang.format("platform.folder_unlockable", {orv::Arg("folder", data.string()), orv::Arg("reason", reason)});
  } catch (std::exception const&) {
    text = (busy ? "Orvane is already running on this data folder: " : "Orvane cannot lock its data folder: ") +
           data.string();
  }
  return text.c_str();
}
