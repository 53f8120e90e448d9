/*
 * Turns the settings record into JSON and back, for the data folder's file and for the export that
 * moves between computers. read() is the common way in: load() and importFrom() both pass through
 * it, so the same ranges and conversions of older members hold for either. write() is the common
 * way out, for save() and exportTo(). The export differs from the saved file by the local members
 * taken out and by "kind" and "games" added.
 */
#include "base/settings.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/data_file.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "base/language_code.h"
#include "base/paths.h"
#include "base/write_json.h"

namespace orv {
namespace {

// importFrom() compares this text exactly, so changing it would make it refuse every export
// written before.
constexpr char const* kExportKind = "Orvane settings";
// Members that belong to one computer and never travel in an export.
constexpr std::array<char const*, 5> kLocalMembers = {"outputs", "output", "micInput", "micChannel",
                                                      "firstRunDone"};

std::filesystem::path settingsFile() { return paths::dataDir() / "settings.json"; }

// A volume in percent; older files kept some in tenths under another name.
std::int32_t percent(nlohmann::json const& j, std::string_view key, std::string_view legacy,
                     std::int32_t Settings::*field, std::int32_t current) {
  if (auto v = jsonInt64(j, key)) return keptVolume(field, *v);
  if (legacy.empty()) return current;
  // Reached only when the newer name gives no number. A legacy 7 becomes 70; a 15 is first held to
  // 10 and becomes 100.
  if (auto v = jsonInt64(j, legacy)) return keptVolume(field, std::clamp<std::int64_t>(*v, 0, 10) * 10);
  return current;
}

// Applied on export and again on import, so that a file edited by hand cannot bring in another
// computer's devices either.
void eraseLocalMembers(nlohmann::json& j) {
  for (char const* key : kLocalMembers) j.erase(key);
}

}  // namespace

std::int32_t volumeMaximum(std::int32_t Settings::*percent) {
  bool const raised = percent == &Settings::voiceChatPercent || percent == &Settings::micPercent ||
                      percent == &Settings::dealerPercent;
  return raised ? 200 : 100;
}

std::int32_t keptVolume(std::int32_t Settings::*percent, std::int64_t value) {
  // Clamped while still 64 bits wide: narrowed first, 4294967296 would become 0 instead of the
  // maximum.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, volumeMaximum(percent)));
}

void Settings::load() {
  nlohmann::json j = loadDataFile(settingsFile());
  if (j.is_object()) read(j);
}

void Settings::read(nlohmann::json const& j) {
  if (auto const* v = jsonMember(j, "language"); v && v->is_string()) {
    auto const& code = v->get_ref<std::string const&>();
    // A text that is no valid code resets the language to the system's, while a missing member or
    // one that is no text keeps the current choice.
    language = isValidLanguageCode(code) ? code : std::string();
  }

  // Roles are matched by position: a shorter list, or an entry that is no text, leaves those roles
  // as they were, and extra entries are ignored. Only without a list does the older single
  // "output" count, and it then goes to all five roles.
  if (auto const* list = jsonMember(j, "outputs"); list && list->is_array()) {
    for (std::size_t i = 0; i < outputs.size() && i < list->size(); ++i) {
      if ((*list)[i].is_string()) outputs[i] = (*list)[i].get<std::string>();
    }
  } else if (auto device = jsonText(j, "output"); !device.empty()) {
    outputs.fill("name:" + device);
  }

  effectsPercent = percent(j, "effectsPercent", "effectsVolume", &Settings::effectsPercent, effectsPercent);
  if (auto v = jsonInt64(j, "ambiencePercent")) {
    ambiencePercent = keptVolume(&Settings::ambiencePercent, *v);
  } else {
    // Without a value of its own, ambience is derived from the effects volume, which must
    // therefore be read first: 100 gives 80, 50 gives 30, 10 is raised to 25 and gives 5, and 0
    // stays silent.
    ambiencePercent = effectsPercent == 0 ? 0 : std::max(effectsPercent, 25) - 20;
  }
  notificationsPercent = percent(j, "notificationsPercent", {}, &Settings::notificationsPercent, notificationsPercent);
  musicPercent = percent(j, "musicPercent", "musicVolume", &Settings::musicPercent, musicPercent);
  // Music once defaulted to 70 and the dealer to 100, 120 or 130; files
  // written since carry the markers, so a value chosen later is kept.
  if (!jsonFlag(j, "musicDefault35", false) && musicPercent == 70) musicPercent = 35;
  streamPercent = percent(j, "streamPercent", {}, &Settings::streamPercent, streamPercent);
  voiceChatPercent = percent(j, "voiceChatPercent", {}, &Settings::voiceChatPercent, voiceChatPercent);
  dealerPercent = percent(j, "dealerPercent", {}, &Settings::dealerPercent, dealerPercent);
  if (!jsonFlag(j, "dealerDefault60", false) &&
      (dealerPercent == 100 || dealerPercent == 120 || dealerPercent == 130)) {
    dealerPercent = 60;
  }
  micPercent = percent(j, "micPercent", {}, &Settings::micPercent, micPercent);

  micInput = jsonText(j, "micInput", micInput);
  micChannel = jsonNumber<std::int32_t>(j, "micChannel", micChannel, 0);
  borderSound = jsonFlag(j, "borderSound", borderSound);
  vibration = jsonFlag(j, "vibration", vibration);
  binaural = jsonFlag(j, "binaural", binaural);
  confirmQuit = jsonFlag(j, "confirmQuit", confirmQuit);
  latencyMs = jsonNumber<std::int32_t>(j, "latencyMs", latencyMs, 0, 500);
  maximize = jsonFlag(j, "maximize", maximize);
  firstRunDone = jsonFlag(j, "firstRunDone", firstRunDone);

  if (auto const* volumes = jsonMember(j, "voiceVolumes"); volumes && volumes->is_object()) {
    // A stored object replaces the whole map rather than adding to it; without one the present
    // entries stay.
    voiceVolumes.clear();
    for (auto const& [name, value] : volumes->items()) {
      if (auto v = jsonInt64(value)) voiceVolumes[name] = static_cast<int>(std::clamp<std::int64_t>(*v, 0, 200));
    }
  }
  if (auto const* muted = jsonMember(j, "voiceMuted"); muted && muted->is_array()) {
    voiceMuted.clear();
    for (auto const& name : *muted) {
      if (name.is_string()) voiceMuted.insert(name.get<std::string>());
    }
  }
}

nlohmann::json Settings::write() const {
  // The two markers at the end are always true: they tell read() that a music volume of 70 or a
  // dealer volume of 100 was chosen and must not be converted.
  return {
      {"language", language},
      {"outputs", outputs},
      {"effectsPercent", effectsPercent},
      {"ambiencePercent", ambiencePercent},
      {"notificationsPercent", notificationsPercent},
      {"musicPercent", musicPercent},
      {"streamPercent", streamPercent},
      {"voiceChatPercent", voiceChatPercent},
      {"dealerPercent", dealerPercent},
      {"micPercent", micPercent},
      {"micInput", micInput},
      {"micChannel", micChannel},
      {"borderSound", borderSound},
      {"binaural", binaural},
      {"confirmQuit", confirmQuit},
      {"vibration", vibration},
      {"latencyMs", latencyMs},
      {"maximize", maximize},
      {"firstRunDone", firstRunDone},
      {"voiceVolumes", voiceVolumes},
      {"voiceMuted", voiceMuted},
      {"musicDefault35", true},
      {"dealerDefault60", true},
  };
}

void Settings::save() const { saveDataFileLater(settingsFile(), write()); }

void Settings::flush() { flushDataFile(settingsFile()); }

void Settings::restoreDefaults() {
  Settings fresh;
  fresh.firstRunDone = firstRunDone;
  fresh.voiceVolumes = std::move(voiceVolumes);
  fresh.voiceMuted = std::move(voiceMuted);
  *this = std::move(fresh);
}

bool Settings::exportTo(std::filesystem::path const& path, std::map<std::string, nlohmann::json> const& games,
                        bool ownerOnly) const {
  nlohmann::json j = write();
  eraseLocalMembers(j);
  j["kind"] = kExportKind;
  j["games"] = nlohmann::json::object();
  for (auto const& [id, options] : games) j["games"][id] = options;
  return writeJson(path, j, ownerOnly);
}

bool Settings::importFrom(std::filesystem::path const& path, std::map<std::string, nlohmann::json>& games,
                          std::optional<FileRefusal>* refusal) {
  FileRefusal why;
  std::optional<std::string> const text = readRegularFile(path, kMaxSettingsExportBytes, &why);
  if (refusal) *refusal = text ? std::nullopt : std::optional<FileRefusal>(why);
  if (!text) return false;
  nlohmann::json j = parseJson(*text);
  if (!j.is_object()) return false;
  // A plain "settings.json" is refused here too, since write() gives it no "kind".
  if (auto const* kind = jsonMember(j, "kind"); !kind || *kind != kExportKind) return false;
  eraseLocalMembers(j);

  // The caller's map is emptied only after the last check that can refuse the file.
  games.clear();
  if (auto const* list = jsonMember(j, "games"); list && list->is_object()) {
    for (auto const& [id, options] : list->items()) {
      if (options.is_object()) games[id] = options;
    }
  }

  // Starts from the defaults, not from the present record, so a setting the export lacks returns
  // to its default. Only the devices and the first-start flag are carried over. The result stays
  // in memory until save() is called.
  Settings imported;
  imported.outputs = std::move(outputs);
  imported.micInput = std::move(micInput);
  imported.micChannel = micChannel;
  imported.firstRunDone = firstRunDone;
  imported.read(j);
  *this = std::move(imported);
  return true;
}

}  // namespace orv
