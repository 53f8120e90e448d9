/*
 * Copies the core's settings into plain fields, lets an editor change them, and writes them back
 * on request. The constructor fills the language and device lists, then readValues turns the
 * core's texts into positions in those lists, and the opening values are kept beside the editable
 * ones. apply compares the two, so that an untouched language, privacy value or device is not
 * turned into a new choice. restoreDefaults changes only the draft and sets a flag that makes
 * apply reset the core first.
 */
#include "settings_draft.h"

#include <algorithm>
#include <cmath>

namespace orv::host {

namespace {

// Turns null into an empty text and makes the copy that must exist before the core's buffer is
// used again.
std::string textOf(char const* text) { return text ? text : ""; }

// Exact match on the code; the first one wins, and -1 means none.
int indexOfCode(std::vector<SettingsDraft::Language> const& languages, std::string const& code) {
  for (std::size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string SettingsDraft::aboutFile(std::string phrase, std::string const& file) {
  // Replaces the first "{file}" only, 6 being its length: "Saved {file}." with "a.ini" gives
  // "Saved a.ini." A phrase without it comes back unchanged.
  if (std::size_t const at = phrase.find("{file}"); at != std::string::npos) phrase.replace(at, 6, file);
  return phrase;
}

// The ids do not follow the enum's order: Dealer stands third but has id 8. readValues and apply
// both go through here, so a volume is written back under the id it was read from.
int SettingsDraft::volumeId(Volume volume) {
  switch (volume) {
    case Volume::Effects: return 1;
    case Volume::Ambience: return 2;
    case Volume::Dealer: return 8;
    case Volume::Notifications: return 4;
    case Volume::Music: return 3;
    case Volume::Stream: return 7;
    case Volume::VoiceChat: return 5;
    case Volume::Microphone: return 6;
  }
  // Reached only by a value outside the enum.
  return 0;
}

int SettingsDraft::volumeMaximum(Volume volume) {
  return volume == Volume::Dealer || volume == Volume::VoiceChat || volume == Volume::Microphone ? 200 : 100;
}

char const* SettingsDraft::volumeLabel(Volume volume) {
  switch (volume) {
    case Volume::Effects: return "platform.effects_volume";
    case Volume::Ambience: return "platform.ambience_volume";
    case Volume::Dealer: return "platform.dealer_volume";
    case Volume::Notifications: return "platform.notifications_volume";
    case Volume::Music: return "platform.music_volume";
    case Volume::Stream: return "platform.stream_volume";
    case Volume::VoiceChat: return "platform.voice_chat_volume";
    case Volume::Microphone: return "platform.mic_volume";
  }
  return "";
}

SettingsDraft::SettingsDraft(orv_handle* core, std::string const& systemCode) {
  for (int i = 0, n = orv_language_count(core); i < n; ++i) {
    std::string code = textOf(orv_language_code(core, i));
    languages.push_back({std::move(code), textOf(orv_language_name(core, i))});
  }
  for (int i = 0, n = orv_output_count(core); i < n; ++i) outputs.push_back(textOf(orv_output_name(core, i)));
  // Needs both lists filled, since it looks up positions in them.
  readValues(core);
  // The raw code is kept beside the index, because an empty code (following the system) cannot be
  // told from the index alone.
  initialLanguageCode = textOf(orv_get_language(core));
  initialLanguage = language;
  initialOutput = textOf(orv_get_output(core));
  initialPrivacy = privacy;
  binauralAvailable = orv_binaural_available(core) != 0;

  // "de_DE" is looked up as "de". An empty or unlisted code falls back to "en", and without that
  // to the first entry.
  std::string const two = systemCode.substr(0, 2);
  int found = indexOfCode(languages, two.empty() ? "en" : two);
  if (found < 0) found = indexOfCode(languages, "en");
  systemLanguage = found < 0 ? 0 : found;
}

void SettingsDraft::readValues(orv_handle* core) {
  // Single texts share the core's one buffer: each is copied at once.
  std::string const code = textOf(orv_get_language(core));
  int found = -1;
  if (!code.empty()) {
    found = indexOfCode(languages, code);
  } else {
    // Following the system: the language the core has loaded.
    std::string const loaded = textOf(orv_phrase(core, "language.name"));
    for (std::size_t i = 0; i < languages.size() && found < 0; ++i)
      if (languages[i].name == loaded) found = static_cast<int>(i);
  }
  // An unknown language shows as the first entry; with an empty list 0 is no valid index, which
  // apply checks.
  language = found < 0 ? 0 : found;

  std::string const device = textOf(orv_get_output(core));
  output = 0;
  for (std::size_t i = 0; i < outputs.size() && !device.empty(); ++i)
    if (outputs[i] == device) {
      // Shifted by one because 0 means the default device: a match at outputs[2] gives 3.
      output = static_cast<int>(i) + 1;
      break;
    }

  for (int v = 0; v < kVolumes; ++v)
    volumes[static_cast<std::size_t>(v)] = orv_get_volume(core, volumeId(static_cast<Volume>(v)));

  privacy.reset();
  if (orv_privacy_known(core) != 0) {
    Privacy values{};
    // A negative answer is stored as 0.
    for (int i = 0; i < 5; ++i) values[static_cast<std::size_t>(i)] = std::max(0, orv_get_privacy(core, i));
    privacy = values;
  }

  borderSound = orv_get_border_sound(core) != 0;
  vibration = orv_get_vibration(core) != 0;
  binaural = orv_get_binaural(core) != 0;
  confirmQuit = orv_get_confirm_quit(core) != 0;
  maximize = orv_get_maximize(core) != 0;
}

void SettingsDraft::restoreDefaults() {
  language = systemLanguage;
  output = 0;
  volume(Volume::Effects) = 100;
  volume(Volume::Ambience) = 80;
  volume(Volume::Dealer) = 60;
  volume(Volume::Notifications) = 100;
  volume(Volume::Music) = 35;
  volume(Volume::Stream) = 70;
  volume(Volume::VoiceChat) = 100;
  volume(Volume::Microphone) = 100;
  // Left empty when the core did not know the privacy, so that no made-up values appear.
  if (privacy) privacy = Privacy{1, 1, 1, 2, 2};
  borderSound = vibration = binaural = confirmQuit = maximize = true;
  restored = true;
}

void SettingsDraft::reload(orv_handle* core) {
  // Saved first, because readValues clears the field before asking the core.
  std::optional<Privacy> const kept = privacy;
  readValues(core);
  // A core that no longer knows the privacy leaves the draft's own.
  if (!privacy) privacy = kept;
}

void SettingsDraft::apply(orv_handle* core) const {
  // Has to come first: a reset after the writes below would undo them.
  if (restored) orv_restore_defaults(core);

  bool const valid = language >= 0 && language < static_cast<int>(languages.size());
  // An empty code keeps the core following the system. If it opened that way with German loaded
  // and the choice is untouched, the empty code goes back rather than "de", which would fix the
  // language. An index outside the list writes nothing.
  if (restored && language == systemLanguage)
    orv_set_language(core, "");
  else if (!restored && language == initialLanguage)
    orv_set_language(core, initialLanguageCode.c_str());
  else if (valid)
    orv_set_language(core, languages[static_cast<std::size_t>(language)].code.c_str());

  for (int v = 0; v < kVolumes; ++v) {
    // Halves away from zero.
    int const percent = static_cast<int>(std::lround(volumes[static_cast<std::size_t>(v)]));
    orv_set_volume(core, volumeId(static_cast<Volume>(v)), percent);
  }

  // Sends only the values that differ from the opening, and only when the privacy was known then,
  // is in the draft and is known now.
  if (privacy && initialPrivacy && orv_privacy_known(core) != 0)
    for (std::size_t i = 0; i < 5; ++i)
      if ((*privacy)[i] != (*initialPrivacy)[i]) orv_set_privacy(core, static_cast<int>(i), (*privacy)[i]);

  orv_set_border_sound(core, borderSound ? 1 : 0);
  orv_set_vibration(core, vibration ? 1 : 0);
  orv_set_binaural(core, binaural ? 1 : 0);
  orv_set_confirm_quit(core, confirmQuit ? 1 : 0);
  orv_set_maximize(core, maximize ? 1 : 0);

  std::string const name =
      output >= 1 && output <= static_cast<int>(outputs.size()) ? outputs[static_cast<std::size_t>(output) - 1] : "";
  // After a reset the device is written even if its name is unchanged, since initialOutput was
  // read before the reset.
  if (name != initialOutput || restored) orv_set_output(core, name.c_str());
}

}  // namespace orv::host
