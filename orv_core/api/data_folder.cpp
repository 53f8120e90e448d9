// orv_claim_data_folder: one program per data folder, and what a second one
// tells the player.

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
  if (data.empty() || orv::holdDataFolder(data) != orv::FolderHold::Busy) return "";
  try {
    // The phrases only: the data folder is another program's.
    orv::paths::configure(appDir ? appDir : "", "", "en");
    orv::Lang lang;
    lang.load(playerLanguage(data, language));
    text = lang.format("platform.already_running", {orv::Arg("folder", data.string())});
  } catch (std::exception const&) {
    text = "Orvane is already running on this data folder: " + data.string();
  }
  return text.c_str();
}
