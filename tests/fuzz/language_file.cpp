// A language file of the "Lang" folder, loaded as the player's language
// over the real English one. Properties: the language is taken under its
// code and named by its own "language.name"; every phrase comes back as
// written (keys and texts trimmed, no line breaks); formatting without
// arguments changes nothing, and with any arguments never fails.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/lang.h"
#include "base/paths.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A resource folder of the target's own: the real English phrases and the
// input as French.
fs::path const& langDir() {
  static fs::path const dir = [] {
    fs::path const app = orv::fuzz::home() / "lang-app";
    fs::create_directories(app / "Lang");
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "resources" / "Lang" / "en.txt", app / "Lang" / "en.txt",
                  fs::copy_options::overwrite_existing);
    orv::paths::configure(app, orv::fuzz::home() / "data", "en");
    return app / "Lang";
  }();
  return dir;
}

bool trimmedText(std::string const& s) {
  if (s.find('\n') != std::string::npos) return false;
  return s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  orv::fuzz::writeFile(langDir() / "fr.txt", std::string_view(reinterpret_cast<char const*>(data), size));
  orv::Lang lang;
  ORV_FUZZ_CHECK(lang.load("fr"));
  ORV_FUZZ_CHECK(lang.code == "fr");
  auto const named = lang.phrases.find("language.name");
  ORV_FUZZ_CHECK(lang.info.second == (named == lang.phrases.end() ? std::string("fr") : named->second));

  for (auto const& [key, text] : lang.phrases) {
    ORV_FUZZ_CHECK(!key.empty() && trimmedText(key) && trimmedText(text));
    ORV_FUZZ_CHECK(lang.get(key) == text);
    ORV_FUZZ_CHECK(lang.format(key, {}) == text);
    (void)lang.format(key, {orv::Arg("n", 0), orv::Arg("name", std::string("Ann")), orv::Arg("count", 1LL)});
    (void)lang.format(key, {orv::Arg("n", 2), orv::Arg("n", -1)});
  }
  // An English phrase the file lacks still comes from English.
  if (!lang.phrases.contains("platform.quit_game")) ORV_FUZZ_CHECK(lang.get("platform.quit_game") == lang.english["platform.quit_game"]);

  bool listed = false;
  for (auto const& [code, name] : orv::Lang::available()) listed = listed || (code == "fr" && name == lang.info.second);
  ORV_FUZZ_CHECK(listed);
  return 0;
}
