#pragma once
// What a host's settings editor edits (the desktop's sheet, the terminal's
// settings menu): a copy of every setting it shows, read from the core when
// it opens. Nothing reaches the core until apply() writes the draft back
// (the sheet's OK; the terminal after each change); the sheet's cancel
// drops it. Restoring the defaults only fills the draft and marks it: the
// core is reset when the draft is applied. Plain logic, no widgets; main
// thread only, and the core is not updated while a draft exists.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::host {

class SettingsDraft {
 public:
  struct Language {
    std::string code;  // "en"
    std::string name;  // the language's own name
    bool operator==(Language const&) const = default;
  };
  // Messages, invites, joins, presence, tables; each 0 nobody, 1 everyone,
  // 2 friends, 3 friends of friends.
  using Privacy = std::array<int, 5>;

  // A phrase about the settings file (exported, imported, replace it?)
  // with the file's name in place of "{file}".
  static std::string aboutFile(std::string phrase, std::string const& file);

  // The volumes, in the order the sheet shows them, with the core's ids.
  enum class Volume { Effects, Ambience, Dealer, Notifications, Music, Stream, VoiceChat, Microphone };
  static constexpr int kVolumes = 8;
  static int volumeId(Volume volume);
  // 100 for effects, ambience, notifications, music and stream; 200 for the
  // dealer, voice chat and the microphone.
  static int volumeMaximum(Volume volume);
  // The phrase key of its label ("platform.effects_volume").
  static char const* volumeLabel(Volume volume);

  // Reads everything from the core (a handle, never null). `systemLanguage`
  // is the system's preferred language ("en" when it names none); its first
  // two letters are kept.
  SettingsDraft(orv_handle* core, std::string const& systemLanguage);

  // The defaults, in the draft only; `restored` is set.
  void restoreDefaults();
  // The editable values again from the core (after an import); the lists
  // and the values as first read stay, so that apply still compares
  // against the opening.
  void reload(orv_handle* core);
  // Writes the draft into the core.
  void apply(orv_handle* core) const;

  // ---- Lists, as the core gave them --------------------------------------
  std::vector<Language> languages;
  std::vector<std::string> outputs;
  bool binauralAvailable = false;

  // ---- Editable ----------------------------------------------------------
  int language = 0;  // index into languages
  int output = 0;    // 0 the system's default device, i + 1 outputs[i]
  std::array<double, kVolumes> volumes{};  // percent, by Volume
  std::optional<Privacy> privacy;         // none while the core does not know it
  bool borderSound = false;
  bool vibration = false;  // kept and written, never shown
  bool binaural = false;
  bool confirmQuit = false;
  bool maximize = false;
  bool restored = false;

  double& volume(Volume v) { return volumes[static_cast<std::size_t>(v)]; }
  double volume(Volume v) const { return volumes[static_cast<std::size_t>(v)]; }

  // ---- As first read -----------------------------------------------------
  std::string initialOutput;        // empty for the default device
  std::optional<Privacy> initialPrivacy;
  std::string initialLanguageCode;  // empty: the core follows the system
  int initialLanguage = 0;
  int systemLanguage = 0;           // index of the system's language

 private:
  void readValues(orv_handle* core);
};

}  // namespace orv::host
