// "settings.json" as the program reads it at start, and the same bytes as a
// settings export handed to the import. Properties: a file that is not an
// object changes nothing; a file that is not JSON at all is kept aside as
// "settings.json.bad" by the first save; what was read survives save -> load unchanged;
// the numbers stay in their ranges; a refused import changes nothing; an
// accepted one keeps this computer's devices and survives export -> import.

#include <cstddef>
#include <cstdint>

#include "base/json.h"
#include "base/paths.h"
#include "base/settings.h"
#include "fuzz_support.h"

namespace {

using orv::Settings;
using orv::fuzz::home;

// The text of a record with invalid UTF-8 replaced, as the file gets it.
std::string text(Settings const& s) {
  return s.write().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool validText(Settings const& s) {
  try {
    (void)s.write().dump();
    return true;
  } catch (nlohmann::json::type_error const&) {
    return false;
  }
}

void checkRanges(Settings const& s) {
  for (std::int32_t p : {s.effectsPercent, s.ambiencePercent, s.notificationsPercent, s.musicPercent,
                         s.streamPercent})
    ORV_FUZZ_CHECK(p >= 0 && p <= 100);
  for (std::int32_t p : {s.voiceChatPercent, s.dealerPercent, s.micPercent}) ORV_FUZZ_CHECK(p >= 0 && p <= 200);
  ORV_FUZZ_CHECK(s.latencyMs >= 0 && s.latencyMs <= 500);
  ORV_FUZZ_CHECK(s.micChannel >= 0);
  for (auto const& [name, percent] : s.voiceVolumes) ORV_FUZZ_CHECK(percent >= 0 && percent <= 200);
}

void loadFile(std::string_view bytes) {
  orv::fuzz::clearData();
  orv::fuzz::writeFile(orv::paths::dataDir() / "settings.json", bytes);
  Settings loaded;
  loaded.load();
  checkRanges(loaded);
  if (!orv::parseJson(bytes).is_object()) ORV_FUZZ_CHECK(text(loaded) == text(Settings{}));

  // Save -> load keeps everything; text that is not UTF-8 is written
  // replaced (two names may then become one), so from then on.
  loaded.save();
  Settings::flush();
  bool const damaged = !bytes.empty() && orv::parseJson(bytes).is_discarded();
  auto const bad = orv::paths::dataDir() / "settings.json.bad";
  ORV_FUZZ_CHECK(std::filesystem::exists(bad) == damaged);
  if (damaged) ORV_FUZZ_CHECK(orv::fuzz::readFile(bad) == bytes);
  ORV_FUZZ_CHECK(orv::parseJsonFile(orv::paths::dataDir() / "settings.json").is_object());
  Settings again;
  again.load();
  checkRanges(again);
  if (validText(loaded)) {
    ORV_FUZZ_CHECK(text(again) == text(loaded));
  } else {
    again.save();
    Settings::flush();
    Settings third;
    third.load();
    ORV_FUZZ_CHECK(text(third) == text(again));
  }
}

void importFile(std::string_view bytes) {
  auto const file = home() / "import.json";
  orv::fuzz::writeFile(file, bytes);
  Settings mine;
  mine.outputs = {"name:Card", "", "name:Other", "", ""};
  mine.micInput = "name:Mic";
  mine.micChannel = 1;
  mine.firstRunDone = true;
  mine.voiceVolumes["ann"] = 50;
  std::string const before = text(mine);
  std::map<std::string, nlohmann::json> games{{"poker", {{"kept", true}}}};
  auto const gamesBefore = games;

  if (!mine.importFrom(file, games)) {
    ORV_FUZZ_CHECK(text(mine) == before);
    ORV_FUZZ_CHECK(games == gamesBefore);
    return;
  }
  checkRanges(mine);
  ORV_FUZZ_CHECK(mine.outputs[0] == "name:Card" && mine.outputs[2] == "name:Other");
  ORV_FUZZ_CHECK(mine.micInput == "name:Mic" && mine.micChannel == 1 && mine.firstRunDone);
  for (auto const& [id, options] : games) ORV_FUZZ_CHECK(options.is_object());

  // Export, import into a fresh record, export again: the two files agree.
  auto const out1 = home() / "export1.json";
  auto const out2 = home() / "export2.json";
  ORV_FUZZ_CHECK(mine.exportTo(out1, games));
  Settings other;
  std::map<std::string, nlohmann::json> otherGames;
  ORV_FUZZ_CHECK(other.importFrom(out1, otherGames));
  ORV_FUZZ_CHECK(other.exportTo(out2, otherGames));
  Settings third;
  std::map<std::string, nlohmann::json> thirdGames;
  ORV_FUZZ_CHECK(third.importFrom(out2, thirdGames));
  ORV_FUZZ_CHECK(text(third) == text(other));
  ORV_FUZZ_CHECK(thirdGames == otherGames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  home();
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  loadFile(bytes);
  importFile(bytes);
  return 0;
}
