// The settings window's functions of the host interface: languages, volumes,
// flags, outputs, defaults, export and import, privacy.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <sys/sysmacros.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "base/settings.h"
#include "frame/game_registry.h"
#include "support/socket_in_the_way.h"
#include "support/temp_dir.h"
#include "base/utf8.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using orv::test::readFile;
using orv::test::writeFile;
namespace fs = std::filesystem;

// The flush comes before the read, so that a change still waiting to be written is in the file.
// Parsing runs with exceptions off: text that is not JSON gives a discarded value instead of a
// throw.
nlohmann::json savedSettings(TestHost const& host) {
  orv::Settings::flush();
  return nlohmann::json::parse(readFile(host.dataDir() / "settings.json"), nullptr, false);
}

// at() throws when the file has no outputs, so a missing list fails the test instead of passing
// for an empty one.
std::vector<std::string> savedOutputs(TestHost const& host) {
  return savedSettings(host).at("outputs").get<std::vector<std::string>>();
}

// The settings keep a list of five outputs, and the one device the host chooses is stored in each
// of them. An expected list is therefore the same string five times.
std::vector<std::string> fiveTimes(std::string const& value) { return std::vector<std::string>(5, value); }

// ---- Volumes --------------------------------------------------------------

TEST(HostSettings, VolumesAreKeptInTheirRangeNowAndAfterTheNextStart) {
  // Ties the number the host uses to the key in settings.json and to the member of Settings. The
  // pointer to member lets the loop read the same field from a second Settings object.
  struct Id {
    int id;
    char const* key;
    std::int32_t orv::Settings::*member;
    int maximum;
  };
  Id const ids[] = {
      {1, "effectsPercent", &orv::Settings::effectsPercent, 100},
      {2, "ambiencePercent", &orv::Settings::ambiencePercent, 100},
      {3, "musicPercent", &orv::Settings::musicPercent, 100},
      {4, "notificationsPercent", &orv::Settings::notificationsPercent, 100},
      {5, "voiceChatPercent", &orv::Settings::voiceChatPercent, 200},
      {6, "micPercent", &orv::Settings::micPercent, 200},
      {7, "streamPercent", &orv::Settings::streamPercent, 100},
      {8, "dealerPercent", &orv::Settings::dealerPercent, 200},
  };
  // 55 fits each range; 175 fits only those that end at 200, so id 1 keeps 100 and id 5 keeps 175;
  // 201 is one above the larger maximum. The negative values all become 0, and the two limits of
  // int show that clamping does not overflow.
  int const given[] = {55, 175, 201, -40, -2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  TestHost host;
  orv_handle* h = host.handle();
  for (Id const& v : ids) {
    for (int const percent : given) {
      SCOPED_TRACE(std::string(v.key) + " " + std::to_string(percent));
      int const kept = std::clamp(percent, 0, v.maximum);
      orv_set_volume(h, v.id, percent);
      EXPECT_EQ(orv_get_volume(h, v.id), kept);
      EXPECT_EQ(savedSettings(host)[v.key], kept) << "written at once";
      // What the host's window shows now is what the next start reads.
      orv::Settings next;
      next.load();
      EXPECT_EQ(next.*v.member, kept);
    }
  }
  // Each value lies outside its range, and the gain is the kept percentage divided by 100: 250 is
  // kept as 200 and gives 2.0, -3 as 0 gives 0.0, and 150 for the effects as 100 gives 1.0.
  orv_set_volume(h, 5, 250);
  orv_set_volume(h, 8, -3);
  orv_set_volume(h, 1, 150);
  EXPECT_FLOAT_EQ(h->audio.group(orv::Bus::VoiceChat)->gain(), 2.0f) << "applied at once";
  EXPECT_FLOAT_EQ(h->audio.group(orv::Bus::Dealer)->gain(), 0.0f);
  EXPECT_FLOAT_EQ(h->audio.group(orv::Bus::Effects)->gain(), 1.0f);
}

TEST(HostSettings, UnknownVolumeIdsStoreNothingButStillSave) {
  TestHost host;
  orv_handle* h = host.handle();
  orv::Settings const before = h->settings;
  // The known ids run from 1 to 8, so 9 and 0 are the nearest unknown ones on either side.
  orv_set_volume(h, 9, 50);
  orv_set_volume(h, 0, 50);
  orv::Settings::flush();
  EXPECT_TRUE(fs::exists(host.dataDir() / "settings.json"));
  // Comparing everything write() puts out, not one field, would show a value stored in the wrong
  // setting.
  EXPECT_EQ(h->settings.write(), before.write());
  EXPECT_EQ(orv_get_volume(h, 9), 0);
  EXPECT_EQ(orv_get_volume(h, -1), 0);
}

// ---- Flags ----------------------------------------------------------------

TEST(HostSettings, FlagsAreStoredAsZeroOrOne) {
  // Holding the setter and getter of each flag beside its key lets one loop check them all; a new
  // flag needs only a row here.
  struct Flag {
    char const* key;
    std::function<void(orv_handle*, int)> set;
    std::function<int(orv_handle*)> get;
  };
  std::vector<Flag> const flags{
      {"borderSound", orv_set_border_sound, orv_get_border_sound},
      {"vibration", orv_set_vibration, orv_get_vibration},
      {"binaural", orv_set_binaural, orv_get_binaural},
      {"confirmQuit", orv_set_confirm_quit, orv_get_confirm_quit},
      {"maximize", orv_set_maximize, orv_get_maximize},
  };
  TestHost host;
  orv_handle* h = host.handle();
  for (Flag const& f : flags) {
    SCOPED_TRACE(f.key);
    // Both values are set in turn, so a setter that does nothing cannot pass just because the
    // default happens to match one of them.
    f.set(h, 0);
    EXPECT_EQ(f.get(h), 0);
    EXPECT_EQ(savedSettings(host)[f.key], false);
    // Any number but 0 means on: 7 is answered as 1 and saved as true, not as 7.
    f.set(h, 7);
    EXPECT_EQ(f.get(h), 1);
    EXPECT_EQ(savedSettings(host)[f.key], true);
  }
}

TEST(HostSettings, BinauralSwitchesTheRendererAtOnce) {
  TestHost host;
  orv_handle* h = host.handle();
  orv_set_binaural(h, 0);
  // Reads the flag in the audio object itself, not the stored setting, to show that the change got
  // that far without a restart or a tick.
  EXPECT_FALSE(h->audio.binauralFlag().load());
  orv_set_binaural(h, 1);
  EXPECT_TRUE(h->audio.binauralFlag().load());
  // Whether the renderer is available may differ between machines, so the answer is compared with
  // what the audio object says and not with a fixed value.
  EXPECT_EQ(orv_binaural_available(h), h->audio.binauralAvailable() ? 1 : 0);
}

TEST(HostSettings, WindowActivity) {
  TestHost host;
  orv_handle* h = host.handle();
  EXPECT_TRUE(h->context->windowActive);
  orv_set_window_active(h, 0);
  EXPECT_FALSE(h->context->windowActive);
  // As with the flags, a number other than 0 or 1 counts as on.
  orv_set_window_active(h, 3);
  EXPECT_TRUE(h->context->windowActive);
}

// ---- Languages ----------------------------------------------------------------

TEST(HostSettings, LanguagesAreListedAndChosen) {
  // With the project's own languages left out, the folder holds just these two files, which is why
  // the count can be checked exactly. Both define the same phrase, so the text of "word" tells
  // which language is in use.
  TestHost host({.resourceFiles = {{"Lang/en.txt", "language.name = English\nword = one\n"},
                                   {"Lang/fr.txt", "language.name = Français\nword = un\n"}},
                 .projectLanguages = false});
  orv_handle* h = host.handle();
  ASSERT_EQ(orv_language_count(h), 2);
  EXPECT_STREQ(orv_language_code(h, 0), "en");
  EXPECT_STREQ(orv_language_name(h, 1), "Français");
  // An index outside the list, at either end, is answered with an empty string and not with NULL,
  // so the host can use the result without a check.
  EXPECT_STREQ(orv_language_code(h, 2), "") << "an index equal to the count";
  EXPECT_STREQ(orv_language_name(h, -1), "");

  orv_set_language(h, "fr");
  EXPECT_STREQ(orv_get_language(h), "fr");
  EXPECT_STREQ(orv_phrase(h, "word"), "un") << "the phrases follow at once";
  EXPECT_EQ(savedSettings(host)["language"], "fr");

  // Each of these must leave the choice at fr. They cover path characters, a space, a name of
  // seventeen letters, digits, region endings and CON; the saved file is read again after the loop
  // to show that none was written.
  for (char const* refused : {"../en", "fr/x", "a b", "abcdefghijklmnopq", "Monkey42", "0", "en-US", "fr_FR", "CON"}) {
    orv_set_language(h, refused);
    EXPECT_STREQ(orv_get_language(h), "fr") << refused;
  }
  EXPECT_EQ(savedSettings(host)["language"], "fr");

  // NULL takes the choice back: the stored code becomes empty, and the phrases come from the
  // language found for the system, here English.
  orv_set_language(h, nullptr);
  EXPECT_STREQ(orv_get_language(h), "") << "follows the system again";
  EXPECT_STREQ(orv_phrase(h, "word"), "one");

  // A new count rebuilds the list the getters read.
  writeFile(host.resourceDir() / "Lang" / "de.txt", "language.name = Deutsch\n");
  ASSERT_EQ(orv_language_count(h), 3);
  // The new language comes first, not last, so en and fr have each moved up by one. An index kept
  // from before a count may mean another language after it.
  EXPECT_STREQ(orv_language_code(h, 0), "de");
}

// ---- Outputs --------------------------------------------------------------

TEST(HostSettings, OneDeviceForEveryOutput) {
  TestHost host;
  orv_handle* h = host.handle();
  int const devices = orv_output_count(h);
  // The number of devices depends on the machine, so it is compared with the audio object's own
  // list.
  EXPECT_EQ(devices, static_cast<int>(h->audio.outputs().size()));
  EXPECT_STREQ(orv_output_name(h, devices), "");
  EXPECT_EQ(orv_sound_unheard(h), 0) << "the test's audio driver opens";

  orv_set_output(h, "Desk speakers");
  EXPECT_STREQ(orv_get_output(h), "Desk speakers");
  // A chosen device is saved with "name:" in front, while the getter answers the bare name. The
  // prefix keeps a device's name apart from words such as off.
  EXPECT_EQ(savedOutputs(host), fiveTimes("name:Desk speakers"));

  orv_set_output(h, nullptr);
  EXPECT_STREQ(orv_get_output(h), "");
  EXPECT_EQ(savedOutputs(host), fiveTimes(""));
  // A device is chosen first so that the empty string has something to clear; NULL and "" must
  // both end in five empty entries.
  orv_set_output(h, "X");
  orv_set_output(h, "");
  EXPECT_EQ(savedOutputs(host), fiveTimes(""));

  // Written straight into the settings, since orv_set_output would store the word as a device's
  // name. An entry without the prefix is no name, so the getter answers an empty string.
  h->settings.outputs[0] = "off";
  EXPECT_STREQ(orv_get_output(h), "") << "only a named device has a name";

  // A name longer than any card's is kept only so far, in whole characters.
  std::string huge = "Desk ";
  while (huge.size() < 115 * 1024) huge += "\xC3\xA9";
  // "Desk " takes 5 bytes and each following character 2, so whole characters end at odd sizes:
  // 511 is the largest that fits in 512, and a cut at exactly 512 would split a character and
  // leave invalid UTF-8.
  orv_set_output(h, huge.c_str());
  std::string const kept = orv_get_output(h);
  EXPECT_LE(kept.size(), 512u);
  EXPECT_GE(kept.size(), 500u);
  EXPECT_TRUE(orv::utf8::valid(kept));
  // The kept name must be the start of the given one, not merely something valid of the right
  // length.
  EXPECT_EQ(kept, huge.substr(0, kept.size()));
}

// ---- Defaults, export and import -------------------------------------------

TEST(HostSettings, RestoreDefaultsKeepsTheFirstStartAndTheVoices) {
  TestHost host;
  orv_handle* h = host.handle();
  // These two must survive the restore. The volume, the question before quitting and the output
  // set below are changed so that the restore has something to undo.
  h->settings.firstRunDone = true;
  h->settings.voiceVolumes["ann"] = 150;
  orv_set_volume(h, 3, 90);
  orv_set_confirm_quit(h, 0);
  orv_set_output(h, "Desk speakers");

  orv_restore_defaults(h);
  // A fresh object supplies the expected defaults, so this test need not change when the default
  // music volume does.
  orv::Settings const defaults;
  EXPECT_EQ(orv_get_volume(h, 3), defaults.musicPercent);
  EXPECT_EQ(orv_get_confirm_quit(h), 1);
  EXPECT_STREQ(orv_get_output(h), "");
  // The file is checked as well as the memory: what survives and what was reset must both be saved
  // by the restore itself.
  EXPECT_EQ(savedSettings(host)["firstRunDone"], true);
  EXPECT_EQ(savedSettings(host)["voiceVolumes"]["ann"], 150);
  EXPECT_EQ(savedSettings(host)["musicPercent"], defaults.musicPercent);
}

TEST(HostSettings, ExportThenImportGivesBackTheSettingsAndGameOptions) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  orv_set_volume(h, 8, 140);
  orv_set_border_sound(h, 0);
  orv_set_output(h, "Desk speakers");
  // Options for every game the program knows, and for one it does not.
  for (orv::GameInfo const& game : orv::games()) h->storage.game(game.id)["options"] = {{"rounds", 3}};
  // chess stands for a game the program does not know; the export must leave it out although the
  // storage holds it.
  h->storage.game("chess")["options"] = {{"clock", 5}};
  h->storage.game("chess")["high"] = 10;
  // A copy, because the storage is emptied before the import and the options are compared with
  // this afterwards.
  nlohmann::json const games = h->storage.games;

  fs::path const file = files / "mine.json";
  // A file of the player's that happens to bear the old temporary's name.
  writeFile(files / "mine.json.tmp", "the player's own");
  ASSERT_NE(orv_settings_export(h, file.c_str()), 0);
  EXPECT_EQ(readFile(files / "mine.json.tmp"), "the player's own");
  nlohmann::json const exported = nlohmann::json::parse(readFile(file), nullptr, false);
  // The output chosen above is in the settings, so its absence here shows that the export leaves
  // it out on purpose.
  EXPECT_FALSE(exported.contains("outputs")) << "devices belong to this computer";
  EXPECT_FALSE(exported["games"].contains("chess"));
  // With chess absent, a size equal to the number of known games means that none of those was
  // skipped.
  EXPECT_EQ(exported["games"].size(), orv::games().size());

  // Everything exported is undone first, so that the values found afterwards can only have come
  // from the file.
  orv_restore_defaults(h);
  h->storage.games = nlohmann::json::object();
  // A device other than the one in use at the export: if the import touched the outputs, this name
  // would be lost.
  orv_set_output(h, "Headset");

  ASSERT_NE(orv_settings_import(h, file.c_str()), 0);
  EXPECT_EQ(orv_get_volume(h, 8), 140);
  EXPECT_EQ(orv_get_border_sound(h), 0);
  EXPECT_FLOAT_EQ(h->audio.group(orv::Bus::Dealer)->gain(), 1.4f) << "applied";
  EXPECT_STREQ(orv_get_output(h), "Headset") << "an import switches no device";
  EXPECT_EQ(savedSettings(host)["dealerPercent"], 140);
  for (orv::GameInfo const& game : orv::games())
    EXPECT_EQ(h->storage.games[game.id]["options"], games[game.id]["options"]) << game.id;
  EXPECT_FALSE(h->storage.games.contains("chess"));
  // The import must write the game options to disk as well; the file has to equal the storage in
  // memory, not just contain the imported games.
  EXPECT_EQ(nlohmann::json::parse(readFile(host.dataDir() / "games.json"), nullptr, false),
            h->storage.games) << "the storage is saved";
}

// An export in the data folder is the owner's only, as every file there; one
// written over a file its owner kept private stays private; one elsewhere is
// for sharing. Each export and import is logged by the file's name.
TEST(HostSettings, ExportModesAndTheLogNameTheFile) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  // The file exists before the export and is given its mode by hand, so the test can tell whether
  // an export over it keeps that mode.
  writeFile(files / "private.json", "mine");
  ::chmod((files / "private.json").c_str(), 0600);
  writeFile(files / "shared.json", "mine");
  ::chmod((files / "shared.json").c_str(), 0644);
  // ownerOnly marks the files that must end with read and write for the owner and nothing else.
  // The other two differ in that shared.json exists beforehand and new.json does not.
  struct Case {
    fs::path file;
    bool ownerOnly;
  } const cases[] = {
      {host.dataDir() / "Orvane settings.json", true},
      {files / "private.json", true},
      {files / "shared.json", false},
      {files / "new.json", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file.string());
    ASSERT_NE(orv_settings_export(h, c.file.c_str()), 0);
    auto const mode = fs::status(c.file).permissions();
    // Only the private cases are compared exactly; the mode of a newly made file also depends on
    // the umask of the process.
    if (c.ownerOnly) {
      EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_NE(host.log().find("api: settings exported to " + c.file.filename().string()), std::string::npos);
  }
  EXPECT_NE(fs::status(files / "shared.json").permissions() & fs::perms::others_read, fs::perms::none)
      << "a shared file stays readable";
  // The loop has just exported to new.json, so this is a complete export and the import must
  // succeed.
  ASSERT_NE(orv_settings_import(h, (files / "new.json").c_str()), 0);
  EXPECT_NE(host.log().find("api: settings imported from new.json"), std::string::npos);
  writeFile(files / "notes.txt", "not settings");
  EXPECT_EQ(orv_settings_import(h, (files / "notes.txt").c_str()), 0);
  EXPECT_NE(host.log().find("api: settings not imported from notes.txt"), std::string::npos) << host.log();
}

TEST(HostSettings, ImportKeepsOnlyTheOptionsOfKnownGames) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  // In the file a game's options stand directly under its id, while the storage keeps them one
  // level lower, under "options". So games.chess.clock here would become
  // games["chess"]["options"]["clock"] if it were taken over.
  nlohmann::json file{{"kind", "Orvane settings"}, {"musicPercent", 20}, {"games", {{"chess", {{"clock", 5}}}}}};
  for (orv::GameInfo const& game : orv::games()) file["games"][game.id] = {{"level", 2}};
  writeFile(files / "in.json", file.dump());
  ASSERT_NE(orv_settings_import(h, (files / "in.json").c_str()), 0);
  EXPECT_EQ(orv_get_volume(h, 3), 20);
  EXPECT_FALSE(h->storage.games.contains("chess"));
  for (orv::GameInfo const& game : orv::games()) EXPECT_EQ(h->storage.games[game.id]["options"]["level"], 2);
}

TEST(HostSettings, AFailedImportChangesNothing) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  // 44 differs from the 5 in other.json, and poker's options differ from the empty ones there, so
  // even a partly applied import would show.
  orv_set_volume(h, 3, 44);
  h->storage.game("poker")["options"] = {{"blinds", 1}};
  orv::Settings::flush();
  std::string const settingsBefore = readFile(host.dataDir() / "settings.json");
  nlohmann::json const storageBefore = h->storage.games;

  // other.json is valid JSON of the wrong kind, while broken.json has the right kind but ends in
  // the middle of a value. Neither the kind alone nor the syntax alone is enough.
  writeFile(files / "other.json", R"({"kind": "something else", "musicPercent": 5, "games": {"poker": {}}})");
  writeFile(files / "broken.json", R"({"kind": "Orvane settings", "musicPercent": )");
  for (fs::path const& bad : {files / "missing.json", files / "other.json", files / "broken.json", files.path()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(orv_settings_import(h, bad.c_str()), 0);
  }
  EXPECT_EQ(orv_settings_import(h, nullptr), 0);
  EXPECT_EQ(orv_get_volume(h, 3), 44);
  orv::Settings::flush();
  EXPECT_EQ(readFile(host.dataDir() / "settings.json"), settingsBefore);
  EXPECT_EQ(h->storage.games, storageBefore);
  // The options above were only put in memory. A games.json would mean that the failed import had
  // saved the storage.
  EXPECT_FALSE(fs::exists(host.dataDir() / "games.json"));
}

// Only a regular file of at most a megabyte is read, opened without
// waiting: a named pipe with no writer, a device, a folder or a file of
// hundreds of megabytes is refused at once, and the player is told why.
TEST(HostSettings, ImportReadsOnlyAFileOfASettingsFilesSizeAndSaysWhyNot) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  // The files below that hold a volume say 20, so 44 at the end proves that none of them was
  // applied.
  orv_set_volume(h, 3, 44);
  std::string const export_ = nlohmann::json{{"kind", "Orvane settings"}, {"musicPercent", 20}}.dump();

  ASSERT_EQ(::mkfifo((files / "pipe.json").c_str(), 0600), 0);
  {
    // A sparse file: its size is seen, never read.
    writeFile(files / "huge.json", export_);
    // Growing the file leaves a hole after the valid text, so it reports 314572800 bytes without
    // taking that much room on the disk.
    fs::resize_file(files / "huge.json", std::uintmax_t{300} << 20);
  }
  // Spaces after the value keep the JSON valid, so the single byte over the limit is the only
  // ground for refusing this file.
  writeFile(files / "just over.json", export_ + std::string(orv::kMaxSettingsExportBytes + 1 - export_.size(), ' '));
  writeFile(files / "other.json", R"({"kind": "something else"})");
  std::string const tooLarge = orv_phrase(h, "platform.settings_import_too_large");
  // said is the sentence the host can show to the player, and logged is the reason in the log.
  // They are separate because the player's text follows the chosen language.
  struct Case {
    fs::path file;
    std::string said;
    std::string logged;
  } const cases[] = {
      {files / "pipe.json", orv_phrase(h, "platform.settings_import_not_file"), "not a regular file"},
      {"/dev/zero", orv_phrase(h, "platform.settings_import_not_file"), "not a regular file"},
      {files.path(), orv_phrase(h, "platform.settings_import_not_file"), "not a regular file"},
      {files / "huge.json",
       h->lang.format("platform.settings_import_too_large", {orv::Arg("megabytes", 1)}), "larger than 1048576 bytes"},
      {files / "just over.json",
       h->lang.format("platform.settings_import_too_large", {orv::Arg("megabytes", 1)}), "larger than 1048576 bytes"},
      {files / "missing.json",
       h->lang.format("platform.settings_import_unreadable", {orv::Arg("reason", std::strerror(ENOENT))}),
       std::strerror(ENOENT)},
      {files / "other.json", orv_phrase(h, "platform.settings_import_failed"), "not a settings export that can be read"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(orv_settings_import(h, c.file.c_str()), 0);
    EXPECT_EQ(orv_settings_import_refusal(h), c.said);
    EXPECT_NE(host.log().find("api: settings not imported from " + c.file.filename().string() + ": " + c.logged),
              std::string::npos)
        << host.log();
  }
  EXPECT_EQ(orv_get_volume(h, 3), 44) << "nothing imported";

  // A file of the largest size a settings file may have is imported, and
  // the last refusal is gone.
  writeFile(files / "full.json", export_ + std::string(orv::kMaxSettingsExportBytes - export_.size(), ' '));
  // One byte shorter than "just over.json" and so exactly at the limit: the largest size is itself
  // allowed.
  ASSERT_NE(orv_settings_import(h, (files / "full.json").c_str()), 0);
  // The loop ended with a refusal for other.json; the empty string shows that a success clears it.
  EXPECT_STREQ(orv_settings_import_refusal(h), "");
  EXPECT_EQ(orv_get_volume(h, 3), 20);
  EXPECT_STREQ(orv_settings_import_refusal(nullptr), "");
}

// Numbers out of their range in an import are read as the settings file is:
// an integer is clamped to its range, a number with a fraction or an
// exponent counts as missing (so the default, or for the ambience the value
// derived from the effects volume, applies), whatever its size.
TEST(HostSettings, ImportedNumbersOutOfRangeAreClampedOrCountAsMissing) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  // The parser decides what is an integer. 18446744073709551615 still fits in 64 unsigned bits and
  // is clamped to 100, but 99999999999999999999999 does not, is read as a floating-point number
  // and counts as missing, so the ambience becomes 80. latencyMs differs: 1e308 gives 500 and
  // -1e308 gives 0, so there the number is clamped.
  struct Case {
    char const* members;  // JSON members after "kind"
    char const* field;
    int expected;
  } const cases[] = {
      {R"("ambiencePercent": 1e308)", "ambiencePercent", 80},
      {R"("ambiencePercent": -1e308)", "ambiencePercent", 80},
      {R"("effectsPercent": 0, "ambiencePercent": 1e308)", "ambiencePercent", 0},
      {R"("ambiencePercent": 99999999999999999999999)", "ambiencePercent", 80},
      {R"("ambiencePercent": 18446744073709551615)", "ambiencePercent", 100},
      {R"("ambiencePercent": -9223372036854775808)", "ambiencePercent", 0},
      {R"("effectsPercent": 4294967396)", "effectsPercent", 100},
      {R"("effectsPercent": 1e308, "effectsVolume": 3)", "effectsPercent", 30},
      {R"("effectsVolume": 1e308)", "effectsPercent", 100},
      {R"("effectsVolume": 99999999999)", "effectsPercent", 100},
      {R"("effectsVolume": -99999999999)", "effectsPercent", 0},
      {R"("voiceChatPercent": 2147483648)", "voiceChatPercent", 200},
      {R"("dealerPercent": -2147483649)", "dealerPercent", 0},
      {R"("micPercent": 1e20)", "micPercent", 100},
      {R"("musicPercent": 50.5)", "musicPercent", 35},
      {R"("latencyMs": 1e308)", "latencyMs", 500},
      {R"("latencyMs": -1e308)", "latencyMs", 0},
      {R"("latencyMs": 9223372036854775807)", "latencyMs", 500},
  };
  // One handle serves all the cases, yet none depends on the one before. The third sets the
  // effects to 0 and the fourth still expects an ambience of 80, so an import starts from the
  // defaults and not from the current settings.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.members);
    writeFile(files / "in.json", std::string(R"({"kind": "Orvane settings", )") + c.members + "}");
    ASSERT_NE(orv_settings_import(h, (files / "in.json").c_str()), 0);
    // Read through write(), so that the field can be picked by its JSON name and the value is the
    // one that would be saved.
    EXPECT_EQ(h->settings.write().at(c.field).get<int>(), c.expected);
  }

  writeFile(files / "in.json",
            R"({"kind": "Orvane settings", "voiceVolumes": {"Ann": 1e308, "Bob": 99999999999, "Cy": -5, "Dee": 50}})");
  ASSERT_NE(orv_settings_import(h, (files / "in.json").c_str()), 0);
  // The whole map is compared: Ann, whose number has an exponent, must have no entry at all, while
  // Bob is clamped to 200 and Cy to 0.
  EXPECT_EQ(h->settings.voiceVolumes, (std::map<std::string, int>{{"Bob", 200}, {"Cy", 0}, {"Dee", 50}}));
}

TEST(HostSettings, ExportToAPlaceThatCannotBeWrittenFails) {
  orv::test::TempDir files;
  TestHost host;
  // Two folders on the way do not exist. The export does not create them, so the system's reason
  // is ENOENT, and the refusal must carry its text.
  EXPECT_EQ(orv_settings_export(host.handle(), (files / "no" / "such" / "folder.json").c_str()), 0);
  EXPECT_EQ(orv_settings_export_refusal(host.handle()),
            host.handle()->lang.format("platform.settings_export_unwritable",
                                       {orv::Arg("reason", std::strerror(ENOENT))}));
  EXPECT_EQ(orv_settings_export(host.handle(), nullptr), 0);
}

// An export over a pipe, a folder, a socket or a device node (as root), directly or
// through a link, is refused with the reason and leaves it as it was; so is
// one over the program's own games.json, which keeps the saved tables.
TEST(HostSettings, AnExportReplacesOnlyARegularFileThatIsNotTheProgramsOwn) {
  orv::test::TempDir files;
  TestHost host;
  orv_handle* h = host.handle();
  std::string const notFile = orv_phrase(h, "platform.settings_export_not_file");
  struct stat st {};
  // Collects what an export must leave alone, so that each kind goes through the same checks, by
  // its own path and through a link.
  std::vector<std::filesystem::path> inTheWay;
  ASSERT_EQ(::mkfifo((files / "pipe").c_str(), 0600), 0);
  inTheWay.push_back(files / "pipe");
  std::filesystem::create_directory(files / "folder");
  inTheWay.push_back(files / "folder");
  ASSERT_TRUE(orv::test::bindSocketAt(files / "socket"));
  inTheWay.push_back(files / "socket");
  // Making a device node needs root. For other users, or where the system refuses it, this kind is
  // left out and the rest of the test still runs.
  if (::geteuid() == 0 && ::mknod((files / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
    inTheWay.push_back(files / "null");
  for (std::filesystem::path const& thing : inTheWay) {
    // The link is named after its target, as in "pipe link.json", so that each target has a link
    // of its own in the same folder.
    std::filesystem::path const link = files / (thing.filename().string() + " link.json");
    std::filesystem::create_symlink(thing, link);
    ASSERT_EQ(::lstat(thing.c_str(), &st), 0);
    // The mode holds the kind of file as well as its permissions, and the inode changes when
    // another file is put in its place. Together they show both a changed and a replaced file.
    auto const before = std::make_pair(st.st_mode, st.st_ino);
    for (std::filesystem::path const& at : {thing, link}) {
      SCOPED_TRACE(at.string());
      EXPECT_EQ(orv_settings_export(h, at.c_str()), 0);
      EXPECT_EQ(orv_settings_export_refusal(h), notFile);
      ASSERT_EQ(::lstat(thing.c_str(), &st), 0);
      EXPECT_EQ(std::make_pair(st.st_mode, st.st_ino), before);
    }
    // Renaming a finished file over the link would leave the target untouched and still destroy
    // the link, so the link is checked by itself.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }

  std::filesystem::path const games = host.dataDir() / "games.json";
  // Stands for a saved table; its text must be the same to the byte after both attempts.
  orv::test::writeFile(games, R"({"poker": {"progress": {"table": 1}}})");
  std::filesystem::create_symlink(games, files / "games link.json");
  // The program's own file is recognised by where the path leads, not by its name: the link is
  // refused too, and the message names the path that was given, "games link.json".
  for (std::filesystem::path const& at : {games, files / "games link.json"}) {
    EXPECT_EQ(orv_settings_export(h, at.c_str()), 0);
    EXPECT_EQ(orv_settings_export_refusal(h),
              h->lang.format("platform.settings_export_own_file", {orv::Arg("file", at.filename().string())}));
  }
  EXPECT_EQ(orv::test::readFile(games), R"({"poker": {"progress": {"table": 1}}})");
  EXPECT_NE(host.log().find("api: settings not exported to games.json: one of the program's own files"),
            std::string::npos);

  // An export that worked says nothing.
  EXPECT_NE(orv_settings_export(h, (files / "settings.json").c_str()), 0);
  // The success clears the refusal left by the link. That export also went to a file called
  // settings.json, which is allowed because it lies outside the data folder.
  EXPECT_STREQ(orv_settings_export_refusal(h), "");
}

// ---- Privacy and the NULL handle -------------------------------------------

TEST(HostSettings, PrivacyIsUnknownWithoutTheGameServer) {
  TestHost host;
  orv_handle* h = host.handle();
  EXPECT_EQ(orv_privacy_known(h), 0);
  // -1 means that no value is known, which keeps it apart from a real setting of 0. The loop runs
  // from a negative index up to 5, and each gets the same answer.
  for (int which = -1; which <= 5; ++which) EXPECT_EQ(orv_get_privacy(h, which), -1) << which;
  orv_set_privacy(h, 2, 7);
  // The tick gives a message that was merely queued the chance to go out, so the empty list below
  // means that nothing was sent.
  host.tick();
  EXPECT_TRUE(host.callsOf("net_send_text").empty());
}

TEST(HostSettings, ANullHandleChangesNothingAndAnswersNone) {
  TestHost host;  // configures the folders, so a stray write would show
  orv_set_language(nullptr, "fr");
  orv_set_window_active(nullptr, 0);
  orv_set_volume(nullptr, 1, 5);
  orv_set_border_sound(nullptr, 0);
  orv_set_vibration(nullptr, 0);
  orv_set_binaural(nullptr, 0);
  orv_set_confirm_quit(nullptr, 0);
  orv_set_maximize(nullptr, 0);
  orv_set_output(nullptr, "X");
  orv_restore_defaults(nullptr);
  orv_set_privacy(nullptr, 0, 1);
  // A write still pending would otherwise reach the disk only after the check, and the test would
  // miss it.
  orv::Settings::flush();
  EXPECT_FALSE(fs::exists(host.dataDir() / "settings.json"));

  // Texts are answered with "" and never NULL, numbers and flags with 0. The privacy value at the
  // end is the exception: it answers -1, as it does for a handle without a server.
  EXPECT_STREQ(orv_get_language(nullptr), "");
  EXPECT_EQ(orv_language_count(nullptr), 0);
  EXPECT_STREQ(orv_language_code(nullptr, 0), "");
  EXPECT_STREQ(orv_language_name(nullptr, 0), "");
  EXPECT_EQ(orv_get_volume(nullptr, 1), 0);
  EXPECT_EQ(orv_get_border_sound(nullptr), 0);
  EXPECT_EQ(orv_get_vibration(nullptr), 0);
  EXPECT_EQ(orv_get_binaural(nullptr), 0);
  EXPECT_EQ(orv_get_confirm_quit(nullptr), 0);
  EXPECT_EQ(orv_get_maximize(nullptr), 0);
  EXPECT_EQ(orv_binaural_available(nullptr), 0);
  EXPECT_EQ(orv_output_count(nullptr), 0);
  EXPECT_STREQ(orv_output_name(nullptr, 0), "");
  EXPECT_STREQ(orv_get_output(nullptr), "");
  EXPECT_EQ(orv_sound_unheard(nullptr), 0);
  EXPECT_EQ(orv_settings_export(nullptr, "x.json"), 0);
  EXPECT_EQ(orv_settings_import(nullptr, "x.json"), 0);
  EXPECT_EQ(orv_privacy_known(nullptr), 0);
  EXPECT_EQ(orv_get_privacy(nullptr, 0), -1);
}

}  // namespace
