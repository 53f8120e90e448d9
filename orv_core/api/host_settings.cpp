// The host's settings window: languages, volumes, flags, output devices,
// defaults, export and import of the settings, and privacy on the server.

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "base/language_code.h"
#include "base/log.h"
#include "base/own_files.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/write_json.h"
#include "frame/game_registry.h"
#include "net/online_client.h"

namespace {

using orv::api::guarded;
using orv::api::singleText;
using orv::api::textAt;
using Language = std::pair<std::string, std::string>;  // (code, display name)

// The setting behind each volume id.
struct VolumeId {
  int id;
  std::int32_t orv::Settings::*percent;
};

constexpr std::array<VolumeId, 8> kVolumes{{
    {1, &orv::Settings::effectsPercent},
    {2, &orv::Settings::ambiencePercent},
    {3, &orv::Settings::musicPercent},
    {4, &orv::Settings::notificationsPercent},
    {5, &orv::Settings::voiceChatPercent},
    {6, &orv::Settings::micPercent},
    {7, &orv::Settings::streamPercent},
    {8, &orv::Settings::dealerPercent},
}};

VolumeId const* volumeId(int id) {
  auto const it = std::find_if(kVolumes.begin(), kVolumes.end(), [id](VolumeId const& v) { return v.id == id; });
  return it == kVolumes.end() ? nullptr : &*it;
}

constexpr std::string_view kDevicePrefix = "name:";
// No sound card's name is longer: a longer one names none, and is kept
// only this far, as every setting is written again with each save.
constexpr std::size_t kMaxDeviceNameBytes = 512;
constexpr int kPrivacyItems = 5;

bool isKnownGame(std::string const& id) {
  auto const& list = orv::games();
  return std::any_of(list.begin(), list.end(), [&id](orv::GameInfo const& g) { return g.id == id; });
}

void setFlag(orv_handle* h, char const* function, bool orv::Settings::*flag, int on) {
  if (!h) return;
  guarded(function, [&] {
    h->settings.*flag = on != 0;
    h->settings.save();
  });
}

int getFlag(orv_handle* h, bool orv::Settings::*flag) { return h && h->settings.*flag ? 1 : 0; }

// The server's privacy values, which the online client keeps once it has
// signed in and received them, in the order of the items.
std::optional<std::array<int, kPrivacyItems>> privacyValues(ApiInstance const& h) {
  orv::net::OnlineClient const* client = h.online.get();
  if (!client || !client->loggedIn || !client->privacyLoaded) return std::nullopt;
  orv::net::Privacy const& p = client->privacy;
  return std::array<int, kPrivacyItems>{p.messages, p.invites, p.joins, p.presence, p.tables};
}

}  // namespace

// ---- Language ----------------------------------------------------------

void orv_set_language(orv_handle* h, char const* code) {
  if (!h) return;
  guarded("orv_set_language", [&] {
    std::string const wanted = code ? code : "";
    // The code names a file in the language folder.
    if (!wanted.empty() && !orv::isValidLanguageCode(wanted)) {
      orv::log::write("api: orv_set_language refused a language code that is not a plain code");
      return;
    }
    h->settings.language = wanted;
    h->settings.save();
    orv::api::applySettings(*h);
  });
}

char const* orv_get_language(orv_handle* h) {
  if (!h) return "";
  return guarded("orv_get_language", "", [&] { return singleText(*h, h->settings.language); });
}

int orv_language_count(orv_handle* h) {
  if (!h) return 0;
  h->languages.clear();
  return guarded("orv_language_count", 0, [&] {
    h->languages = orv::Lang::available();
    return static_cast<int>(h->languages.size());
  });
}

char const* orv_language_code(orv_handle* h, int i) { return h ? textAt(h->languages, i, &Language::first) : ""; }

char const* orv_language_name(orv_handle* h, int i) { return h ? textAt(h->languages, i, &Language::second) : ""; }

// ---- Window ------------------------------------------------------------

void orv_set_window_active(orv_handle* h, int active) {
  if (!h || !h->context) return;
  h->context->windowActive = active != 0;
}

void orv_set_key_releases(orv_handle* h, int reported) {
  if (!h || !h->context) return;
  h->context->keyReleases = reported != 0;
}

// ---- Volumes -----------------------------------------------------------

void orv_set_volume(orv_handle* h, int id, int percent) {
  if (!h) return;
  guarded("orv_set_volume", [&] {
    if (VolumeId const* v = volumeId(id)) h->settings.*v->percent = orv::keptVolume(v->percent, percent);
    h->settings.save();
    orv::api::applySettings(*h);
  });
}

int orv_get_volume(orv_handle* h, int id) {
  VolumeId const* v = volumeId(id);
  return h && v ? h->settings.*v->percent : 0;
}

// ---- Flags -------------------------------------------------------------

void orv_set_border_sound(orv_handle* h, int on) {
  setFlag(h, "orv_set_border_sound", &orv::Settings::borderSound, on);
}
int orv_get_border_sound(orv_handle* h) { return getFlag(h, &orv::Settings::borderSound); }

void orv_set_vibration(orv_handle* h, int on) { setFlag(h, "orv_set_vibration", &orv::Settings::vibration, on); }
int orv_get_vibration(orv_handle* h) { return getFlag(h, &orv::Settings::vibration); }

void orv_set_binaural(orv_handle* h, int on) {
  setFlag(h, "orv_set_binaural", &orv::Settings::binaural, on);
  if (h) h->audio.binauralFlag().store(h->settings.binaural);
}
int orv_get_binaural(orv_handle* h) { return getFlag(h, &orv::Settings::binaural); }

void orv_set_confirm_quit(orv_handle* h, int on) {
  setFlag(h, "orv_set_confirm_quit", &orv::Settings::confirmQuit, on);
}
int orv_get_confirm_quit(orv_handle* h) { return getFlag(h, &orv::Settings::confirmQuit); }

void orv_set_maximize(orv_handle* h, int on) { setFlag(h, "orv_set_maximize", &orv::Settings::maximize, on); }
int orv_get_maximize(orv_handle* h) { return getFlag(h, &orv::Settings::maximize); }

int orv_binaural_available(orv_handle* h) { return h && h->audio.binauralAvailable() ? 1 : 0; }

// ---- Outputs -----------------------------------------------------------

int orv_output_count(orv_handle* h) {
  if (!h) return 0;
  h->outputNames.clear();
  return guarded("orv_output_count", 0, [&] {
    h->outputNames = h->audio.outputs();
    return static_cast<int>(h->outputNames.size());
  });
}

char const* orv_output_name(orv_handle* h, int i) { return h ? textAt(h->outputNames, i) : ""; }

void orv_set_output(orv_handle* h, char const* name) {
  if (!h) return;
  guarded("orv_set_output", [&] {
    std::string device = orv::api::textOf(name);
    if (device.size() > kMaxDeviceNameBytes) {
      std::size_t cut = kMaxDeviceNameBytes;
      while (cut > 0 && (static_cast<unsigned char>(device[cut]) & 0xC0) == 0x80) --cut;  // whole characters
      device.resize(cut);
    }
    std::string const value = device.empty() ? std::string() : std::string(kDevicePrefix) + device;
    h->settings.outputs.fill(value);
    h->settings.save();
    std::vector<std::pair<orv::Output, std::string>> outputs;
    for (unsigned role = 0; role < orv::kOutputCount; ++role)
      outputs.emplace_back(static_cast<orv::Output>(role), value);
    h->audio.setOutputs(outputs);
  });
}

char const* orv_get_output(orv_handle* h) {
  if (!h) return "";
  return guarded("orv_get_output", "", [&] {
    std::string const& main = h->settings.outputs[static_cast<std::size_t>(orv::Output::Main)];
    return singleText(*h, main.starts_with(kDevicePrefix) ? main.substr(kDevicePrefix.size()) : std::string());
  });
}

int orv_sound_unheard(orv_handle* h) {
  if (!h) return 0;
  return guarded("orv_sound_unheard", 0, [&] { return h->audio.unheard() ? 1 : 0; });
}

// ---- Defaults, export and import ---------------------------------------

namespace {

// An export is for sharing, readable as any document, except inside the
// data folder, whose files are the owner's only, and over a file its owner
// kept to themselves.
bool ownerOnly(std::filesystem::path const& file) {
  std::error_code error;
  if (std::filesystem::equivalent(file.parent_path().empty() ? "." : file.parent_path(), orv::paths::dataDir(), error))
    return true;
  auto const status = std::filesystem::status(file, error);
  using std::filesystem::perms;
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & (perms::group_all | perms::others_all)) == perms::none;
}

// Whether `file`, or what a link there leads to, is one of the files the
// program keeps in its data folder (games.json, settings.json, ...): an
// export over it would replace the player's data without a word.
bool isOwnDataFile(std::filesystem::path const& file) {
  std::error_code error;
  std::filesystem::path const data = std::filesystem::weakly_canonical(orv::paths::dataDir(), error);
  if (error) return false;
  orv::OwnFiles const own;
  for (std::filesystem::path const& at : {std::filesystem::absolute(file, error).lexically_normal(),
                                          std::filesystem::weakly_canonical(file, error)}) {
    if (error || at.empty()) continue;
    std::error_code folderError;
    std::filesystem::path const folder = std::filesystem::weakly_canonical(at.parent_path(), folderError);
    if (!folderError && folder == data && own.isOwnFile(at.filename().string())) return true;
  }
  return false;
}

// The sentence that tells the player why an import failed, and the same
// for the log.
std::pair<std::string, std::string> importRefusal(orv::Lang const& lang, std::optional<orv::FileRefusal> const& refusal) {
  using Kind = orv::FileRefusal::Kind;
  if (!refusal)
    return {lang.get("platform.settings_import_failed"), "not a settings export that can be read"};
  switch (refusal->kind) {
    case Kind::NotAFile:
      return {lang.get("platform.settings_import_not_file"), "not a regular file"};
    case Kind::TooLarge:
      return {lang.format("platform.settings_import_too_large",
                          {orv::Arg("megabytes", static_cast<long long>(orv::kMaxSettingsExportBytes >> 20))}),
              "larger than " + std::to_string(orv::kMaxSettingsExportBytes) + " bytes"};
    case Kind::Unreadable:
      break;
  }
  std::string const reason = std::strerror(refusal->error);
  return {lang.format("platform.settings_import_unreadable", {orv::Arg("reason", reason)}), reason};
}

}  // namespace

void orv_restore_defaults(orv_handle* h) {
  if (!h) return;
  guarded("orv_restore_defaults", [&] {
    auto const before = h->settings.outputs;
    h->settings.restoreDefaults();
    h->settings.save();
    std::vector<std::pair<orv::Output, std::string>> changed;
    for (unsigned role = 0; role < orv::kOutputCount; ++role) {
      if (h->settings.outputs[role] != before[role])
        changed.emplace_back(static_cast<orv::Output>(role), h->settings.outputs[role]);
    }
    h->audio.setOutputs(changed);
    orv::api::applySettings(*h);
  });
}

int orv_settings_export(orv_handle* h, char const* path) {
  if (!h) return 0;
  h->exportRefusal.clear();
  if (!path) return 0;
  return guarded("orv_settings_export", 0, [&] {
    std::filesystem::path const file = path;
    std::string const name = file.filename().string();
    if (isOwnDataFile(file)) {
      h->exportRefusal = h->lang.format("platform.settings_export_own_file", {orv::Arg("file", name)});
      orv::log::write("api: settings not exported to " + name + ": one of the program's own files");
      return 0;
    }
    // The files in the data folder and the export agree once this returns.
    orv::flushDataFiles();
    std::map<std::string, nlohmann::json> options;
    for (orv::GameInfo const& game : orv::games()) {
      // Read without creating: an export leaves the game storage as it is.
      auto const* stored = orv::jsonMember(h->storage.games, game.id);
      auto const* own = stored ? orv::jsonMember(*stored, "options") : nullptr;
      if (own && own->is_object()) options[game.id] = *own;
    }
    errno = 0;
    bool const written = h->settings.exportTo(file, options, ownerOnly(file));
    if (!written) {
      int const error = errno ? errno : EIO;
      h->exportRefusal = error == orv::kNotRegularFile
                             ? h->lang.get("platform.settings_export_not_file")
                             : h->lang.format("platform.settings_export_unwritable",
                                              {orv::Arg("reason", orv::writeFailureReason(error))});
    }
    orv::log::write(written ? "api: settings exported to " + name : "api: settings not exported to " + name);
    return written ? 1 : 0;
  });
}

char const* orv_settings_export_refusal(orv_handle* h) { return h ? h->exportRefusal.c_str() : ""; }

int orv_settings_import(orv_handle* h, char const* path) {
  if (!h) return 0;
  h->importRefusal.clear();
  return guarded("orv_settings_import", 0, [&] {
    std::map<std::string, nlohmann::json> options;
    std::string const name = std::filesystem::path(path ? path : "").filename().string();
    std::optional<orv::FileRefusal> refusal;
    if (!path || !h->settings.importFrom(path, options, &refusal)) {
      auto [said, logged] = importRefusal(h->lang, refusal);
      h->importRefusal = std::move(said);
      orv::log::write("api: settings not imported from " + name + ": " + logged);
      return 0;
    }
    orv::log::write("api: settings imported from " + name);
    h->settings.save();
    // Options of a game this program does not know would only linger in
    // the storage.
    for (auto const& [id, gameOptions] : options) {
      if (isKnownGame(id)) h->storage.game(id)["options"] = gameOptions;
    }
    h->storage.save();
    orv::api::applySettings(*h);
    return 1;
  });
}

char const* orv_settings_import_refusal(orv_handle* h) { return h ? h->importRefusal.c_str() : ""; }

// ---- Privacy -----------------------------------------------------------

int orv_privacy_known(orv_handle* h) { return h && privacyValues(*h) ? 1 : 0; }

int orv_get_privacy(orv_handle* h, int which) {
  if (!h || which < 0 || which >= kPrivacyItems) return -1;
  auto const values = privacyValues(*h);
  return values ? (*values)[static_cast<std::size_t>(which)] : -1;
}

// Once the values are known, the whole record with item `which` changed (its
// level kept within 0..3) goes to the server through the online client, and
// the values read back change with the server's answer. A record sent and
// not yet answered is the one changed, so that every change of one OK (or
// of a settings menu the core is not updated under) takes effect.
void orv_set_privacy(orv_handle* h, int which, int value) {
  if (!h || which < 0 || which >= kPrivacyItems) return;
  guarded("orv_set_privacy", [&] {
    auto values = privacyValues(*h);
    if (!values) return;
    if (auto const& sent = h->online->privacySent)
      values = std::array<int, kPrivacyItems>{sent->messages, sent->invites, sent->joins, sent->presence, sent->tables};
    (*values)[static_cast<std::size_t>(which)] = std::clamp(value, 0, 3);
    auto const& v = *values;
    h->online->setPrivacy(orv::net::Privacy{v[0], v[1], v[2], v[3], v[4]});
  });
}
