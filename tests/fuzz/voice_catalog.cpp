// A recorded voice's "catalog.json" (the dealer's, for one), as the voice
// library reads it on the voice's first request. Every input is the
// catalogue of a voice of its own, since the library keeps a voice for the
// rest of the run.
// Properties: every take lies in a language folder of the voice's folder;
// a line has at most 100 takes, named "<line>", "<line>_v2", ...
// with the catalogue's format as extension, in the folder of the language
// that was asked for or else of English; a language the catalogue does not
// know gives English's takes; a numbered series is the lines named by the
// prefix and a number, ascending; asking again hands out the same takes.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/json.h"
#include "base/paths.h"
#include "base/voice_library.h"
#include "fuzz_support.h"

namespace {

using orv::voices::Library;

// A name the library takes as a file or folder name of its own.
bool plain(std::string const& name) {
  constexpr std::string_view kSeparators("/\\\0", 3);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kSeparators) == std::string::npos;
}

void checkTakes(Library::Takes const& takes, std::string const& line, std::string const& extension,
                std::filesystem::path const& folder) {
  ORV_FUZZ_CHECK(takes.size() <= 100);
  if (!takes.empty()) ORV_FUZZ_CHECK(takes[0].parent_path().parent_path() == folder);
  for (std::size_t i = 0; i < takes.size(); ++i) {
    std::string expected = line;
    if (i > 0) expected += "_v" + std::to_string(i + 1);
    expected += extension;
    ORV_FUZZ_CHECK(takes[i].filename().string() == expected);
    ORV_FUZZ_CHECK(takes[i].parent_path() == takes[0].parent_path());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  orv::fuzz::home();
  static std::uint64_t count = 0;
  std::string const voice = "fuzz" + std::to_string(++count);
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  auto const folder = orv::paths::soundsDir() / "Voices" / voice;
  orv::fuzz::writeFile(folder / "catalog.json", bytes);

  auto& library = Library::shared();
  nlohmann::json const catalog = orv::parseJson(bytes);
  std::string extension = ".ogg";
  auto const* format = orv::jsonMember(catalog, "format");
  if (format && format->is_string() && plain(format->get<std::string>()))
    extension = "." + format->get<std::string>();

  // A language the catalogue does not know, to see English stand in.
  std::set<std::string> languages;
  if (auto const* lines = orv::jsonMember(catalog, "lines"); lines && lines->is_object()) {
    for (auto const& [line, value] : lines->items()) {
      if (auto const* takes = orv::jsonMember(value, "takes"); takes && takes->is_object())
        for (auto const& item : takes->items()) languages.insert(item.key());
    }
  }
  std::string unknown = "zz";
  while (languages.contains(unknown)) unknown += "z";
  ORV_FUZZ_CHECK(library.takes(voice, unknown, "").size() <= 100);

  if (auto const* lines = orv::jsonMember(catalog, "lines"); lines && lines->is_object()) {
    std::size_t seen = 0;
    for (auto const& [line, value] : lines->items()) {
      if (++seen > 20) break;
      auto const& english = library.takes(voice, "en", line);
      if (!plain(line)) {
        ORV_FUZZ_CHECK(english.empty());
        continue;
      }
      checkTakes(english, line, extension, folder);
      if (!english.empty()) ORV_FUZZ_CHECK(english[0].parent_path() == folder / "en");
      ORV_FUZZ_CHECK(&library.takes(voice, unknown, line) == &english);
      ORV_FUZZ_CHECK(&library.takes(voice, "en", line) == &english);
      auto const* takes = orv::jsonMember(value, "takes");
      if (!takes || !takes->is_object()) continue;
      for (auto const& [language, number] : takes->items()) {
        if (!plain(language)) continue;
        auto const& own = library.takes(voice, language, line);
        checkTakes(own, line, extension, folder);
        auto const n = orv::jsonInt64(number);
        if (n && *n >= 1) {
          ORV_FUZZ_CHECK(own.size() == static_cast<std::size_t>(std::min<std::int64_t>(*n, 100)));
          ORV_FUZZ_CHECK(own[0].parent_path() == folder / language);
        }
      }
      // The series of this line's name without its last characters.
      std::string const prefix = line.substr(0, line.size() / 2);
      auto const& series = library.numbered(voice, "en", prefix);
      for (std::size_t i = 0; i < series.size(); ++i) {
        if (i > 0) ORV_FUZZ_CHECK(series[i - 1].first <= series[i].first);
        ORV_FUZZ_CHECK(series[i].second != nullptr && series[i].second->size() <= 100);
      }
      ORV_FUZZ_CHECK(&library.numbered(voice, "en", prefix) == &series);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
