#include "base/voice_library.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/regular_file.h"

namespace orv::voices {
namespace {

// No recorded line has anywhere near this many takes; a larger count is a
// damaged catalogue and must not build millions of paths under the lock.
constexpr int kMaxTakes = 100;

Library::Takes const kNoTakes;
Library::Series const kNoSeries;

// The number after prefix when the rest of key is decimal digits only; false
// otherwise, and for numbers too large for an int.
bool seriesNumber(std::string const& key, std::string const& prefix, int& number) {
  if (key.size() <= prefix.size() || !key.starts_with(prefix)) return false;
  char const* first = key.data() + prefix.size();
  char const* last = key.data() + key.size();
  if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return false;
  auto const [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last;
}

// A line, language or format names a file or folder inside the voice's
// folder, never a way out of it.
bool plainName(std::string const& name) {
  constexpr std::string_view kSeparators("/\\\0", 3);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kSeparators) == std::string::npos;
}

}  // namespace

Library& Library::shared() {
  static Library library;
  return library;
}

Library::Voice& Library::load(std::string const& name) {
  // Kept by folder, not by name: a voice read from one resource folder is
  // never handed out once the sounds come from another.
  std::filesystem::path const folder = paths::soundsDir() / "Voices" / name;
  Voice& voice = voices_[folder.string()];
  if (voice.tried) return voice;
  voice.tried = true;

  std::optional<std::string> const text = readRegularFile(folder / "catalog.json", kMaxJsonFileBytes);
  if (!text) {
    log::write("voices: no catalog for " + name);
    return voice;
  }
  nlohmann::json const catalog = parseJson(*text);
  if (catalog.is_discarded()) {
    log::write("voices: catalog of " + name + " unreadable");
    return voice;
  }

  std::string format = jsonText(catalog, "format", "ogg");
  if (!plainName(format)) format = "ogg";
  std::string const extension = "." + format;
  auto const* lines = jsonMember(catalog, "lines");
  std::size_t count = 0;
  if (lines && lines->is_object()) {
    count = lines->size();
    for (auto const& [line, value] : lines->items()) {
      if (!plainName(line)) continue;
      auto const* takes = jsonMember(value, "takes");
      if (!takes || !takes->is_object()) continue;
      for (auto const& item : takes->items()) {
        std::string const& language = item.key();
        if (!plainName(language)) continue;
        int const total = jsonInteger<int>(*takes, language, 0, 0, kMaxTakes);
        if (total < 1) continue;
        Takes& files = voice.languages[language].lines[line];
        std::filesystem::path const dir = folder / language;
        for (int i = 1; i <= total; ++i) {
          std::string file = line;
          if (i > 1) file += "_v" + std::to_string(i);
          files.push_back(dir / (file + extension));
        }
      }
    }
  }
  log::write("voices: " + name + ", " + std::to_string(count) + " lines");
  return voice;
}

Library::Language* Library::entry(std::string const& voice, std::string const& language) {
  auto& languages = load(voice).languages;
  auto it = languages.find(language);
  if (it == languages.end()) it = languages.find("en");
  return it == languages.end() ? nullptr : &it->second;
}

Library::Takes const& Library::takes(std::string const& voice, std::string const& language,
                                     std::string const& line) {
  std::lock_guard lock(mutex_);
  Language const* lang = entry(voice, language);
  if (!lang) return kNoTakes;
  auto it = lang->lines.find(line);
  return it == lang->lines.end() ? kNoTakes : it->second;
}

Library::Series const& Library::numbered(std::string const& voice, std::string const& language,
                                         std::string const& prefix) {
  std::lock_guard lock(mutex_);
  Language* lang = entry(voice, language);
  if (!lang) return kNoSeries;
  if (auto it = lang->series.find(prefix); it != lang->series.end()) return it->second;

  Series series;
  for (auto const& [key, files] : lang->lines) {
    int number = 0;
    if (seriesNumber(key, prefix, number)) series.emplace_back(number, &files);
  }
  std::sort(series.begin(), series.end(),
            [](auto const& a, auto const& b) { return a.first < b.first; });
  return lang->series.emplace(prefix, std::move(series)).first->second;
}

}  // namespace orv::voices
