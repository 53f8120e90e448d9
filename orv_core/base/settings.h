#pragma once
// The player's configuration as one plain record, kept in "settings.json" in
// the data folder, and the export file that carries it, with each game's
// options, to another computer. Main thread only; the file itself is
// written on a thread of its own.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/regular_file.h"

namespace orv {

struct Settings {
  std::string language;  // empty: follow the system language
  std::array<std::string, 5> outputs;  // device of each output role, indexed by orv::Output
  // The eight volumes, consecutive and in this order.
  std::int32_t effectsPercent = 100;
  std::int32_t ambiencePercent = 80;
  std::int32_t notificationsPercent = 100;
  std::int32_t musicPercent = 35;
  std::int32_t streamPercent = 70;
  std::int32_t voiceChatPercent = 100;
  std::int32_t dealerPercent = 60;
  std::int32_t micPercent = 100;
  std::string micInput;
  std::int32_t micChannel = 0;
  bool borderSound = true;
  bool binaural = true;
  bool confirmQuit = true;
  bool vibration = true;
  std::int32_t latencyMs = 0;
  std::map<std::string, int> voiceVolumes;  // a person at 100 percent has no entry
  std::set<std::string> voiceMuted;
  bool maximize = true;
  bool firstRunDone = false;

  // Reads the data folder's "settings.json"; a missing or unusable file
  // leaves the record unchanged.
  void load();
  // Applies the members of a JSON object; missing or ill-typed members leave
  // their fields unchanged, numbers are clamped to their ranges.
  void read(nlohmann::json const& j);
  nlohmann::json write() const;
  // Hands the record to the writer thread of "settings.json" and returns
  // without waiting on the disk; a failure is ignored (the next change
  // writes again).
  void save() const;
  // Waits until every save handed over so far is on disk (at exit this
  // happens by itself).
  static void flush();
  // Every field to its default except firstRunDone, voiceVolumes and voiceMuted.
  void restoreDefaults();
  // The export file: the settings without this computer's devices and
  // first-start flag, plus "kind" and each game's options. True when written
  // (readable by its owner only with `ownerOnly`).
  bool exportTo(std::filesystem::path const& path, std::map<std::string, nlohmann::json> const& games,
                bool ownerOnly = false) const;
  // Replaces everything but the devices and the first-start flag with the
  // export file's content and hands back its game options. False, with
  // nothing changed, when the file is not an export of this program; then
  // `refusal` (when given) holds why the file was not read, or nothing for
  // a file read that is no export. Only a regular file of at most
  // kMaxSettingsExportBytes is read.
  bool importFrom(std::filesystem::path const& path, std::map<std::string, nlohmann::json>& games,
                  std::optional<FileRefusal>* refusal = nullptr);
};

// The largest export file imported. An export holds the settings, a few
// options per game and one member per person whose voice volume was changed
// or who was muted, some 50 bytes each: a megabyte leaves room for twenty
// thousand of them, far more than anyone meets, and reads in milliseconds.
inline constexpr std::size_t kMaxSettingsExportBytes = std::size_t{1} << 20;

// The one range of each volume setting, kept wherever a value comes in (the
// file, the host, the mixer): 0 to 200 percent for voice chat, the
// microphone and the dealer, which may be raised above their source, 0 to
// 100 for the others.
std::int32_t volumeMaximum(std::int32_t Settings::*percent);
std::int32_t keptVolume(std::int32_t Settings::*percent, std::int64_t value);

}  // namespace orv
