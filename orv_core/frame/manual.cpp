// The manual: HTML pages in the resource folder "Manual", one folder per
// language, opened by the host.

#include <filesystem>
#include <string>

#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "speech/speech.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr char const* kMainPage = "orvane";
constexpr char const* kChangesPage = "changes";

bool isPage(fs::path const& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

}  // namespace

void Context::openManual(bool changes) {
  // A side view is described on the main page, with the views.
  std::string page = changes ? kChangesPage : sideView ? kMainPage : "";
  for (auto it = screens.rbegin(); page.empty() && it != screens.rend(); ++it) {
    if (*it) page = (*it)->manualPage;
  }
  if (page.empty()) page = kMainPage;

  fs::path const manual = paths::appDir() / "Manual";
  fs::path file = manual / lang->code / (page + ".html");
  if (!isPage(file)) file = manual / "en" / (page + ".html");
  // A screen's page missing in both languages: the main page of the
  // player's language rather than nothing.
  if (!isPage(file) && !changes) file = manual / lang->code / (std::string(kMainPage) + ".html");

  if (isPage(file) && openFile && openFile(file)) return;
  topVoice().sayNow(lang->get("platform.manual_missing"));
}

}  // namespace orv
