/*
 * Takes the settings record from JSON in to JSON out and compares whole records through write.
 * read accepts loosely typed values, load and save go through settings.json in the data folder,
 * and exportTo and importFrom carry the part that may move to another machine. save only hands its
 * work to a background writer, so tests call Settings::flush before they look at the disk. The
 * tests of load and save first point the paths at a fresh TempDir, while export and import are
 * given their file names directly.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>

#include "base/log.h"
#include "base/json.h"
#include "base/paths.h"
#include "disk_sync.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orv::Settings;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;

namespace {

// Reads over a fresh record, so a field that the text lacks or gives in an unusable form shows its
// default afterwards.
Settings readText(std::string const& text) {
  Settings s;
  s.read(json::parse(text));
  return s;
}

// A record with every field away from its default and within its range.
Settings changed() {
  // The comparisons below lean on these values: a field that saving, loading or exporting dropped
  // would fall back to its default and show up as a difference.
  Settings s;
  s.language = "fr";
  s.outputs = {"", "off", "name:USB", "id-7", "name:Ünïcode"};
  s.effectsPercent = 90;
  s.ambiencePercent = 10;
  s.notificationsPercent = 0;
  s.musicPercent = 70;
  s.streamPercent = 100;
  s.voiceChatPercent = 200;
  s.dealerPercent = 100;
  s.micPercent = 150;
  s.micInput = "Headset";
  s.micChannel = 2;
  s.borderSound = s.binaural = s.confirmQuit = s.vibration = s.maximize = false;
  s.latencyMs = 120;
  s.voiceVolumes = {{"ann", 40}, {"bob", 0}};
  s.voiceMuted = {"eve"};
  s.firstRunDone = true;
  return s;
}

}  // namespace

// The older effectsVolume feeds two fields: 6 gives effects 60 and ambience 40, 1 gives 10 and 5.
// A usable percent in the same file wins over it, so 30 and 90 stay as they are. An unusable one
// does not: 55.5 is no whole number, so effectsVolume 3 still decides and gives 30.
TEST(Settings, LoadMigratesAndClamps) {
  using Field = std::int32_t Settings::*;
  // Some stored values count as an old default and are replaced unless a marker says otherwise.
  // musicPercent 70 becomes 35 unless musicDefault35 is the boolean true; the number 1 is not
  // enough. dealerPercent 100, 120 and 130 become 60 without dealerDefault60, while 110 is kept as
  // a chosen value.
  struct Case {
    char const* file;
    Field field;
    std::int32_t expected;
  };
  // Limits must be applied before a number is narrowed to 32 bits. 4294967396 is 2^32 + 100, so
  // cutting it first would leave a believable 100 instead of the upper limit, 200 for micPercent
  // and 500 for latencyMs. Fractions differ by field: latencyMs and micChannel drop the part after
  // the point, 80.9 becoming 80, while a percent with a fraction is ignored.
  for (Case c : std::initializer_list<Case>{
           {R"({"effectsVolume": 6})", &Settings::effectsPercent, 60},
           {R"({"effectsVolume": 6})", &Settings::ambiencePercent, 40},
           {R"({"effectsVolume": 1})", &Settings::effectsPercent, 10},
           {R"({"effectsVolume": 1})", &Settings::ambiencePercent, 5},
           {R"({"effectsVolume": 0})", &Settings::ambiencePercent, 0},
           {R"({"effectsVolume": 4000000000})", &Settings::effectsPercent, 100},
           {R"({"effectsVolume": 6, "effectsPercent": 30, "ambiencePercent": 90})", &Settings::effectsPercent, 30},
           {R"({"effectsVolume": 6, "effectsPercent": 30, "ambiencePercent": 90})", &Settings::ambiencePercent, 90},
           {R"({"effectsPercent": 250})", &Settings::effectsPercent, 100},
           {R"({"effectsPercent": 55.5})", &Settings::effectsPercent, 100},
           {R"({"effectsPercent": 55.5, "effectsVolume": 3})", &Settings::effectsPercent, 30},
           {R"({"effectsPercent": "50"})", &Settings::effectsPercent, 100},
           {R"({"musicVolume": 7})", &Settings::musicPercent, 35},
           {R"({"musicVolume": 5})", &Settings::musicPercent, 50},
           {R"({"musicPercent": 70})", &Settings::musicPercent, 35},
           {R"({"musicPercent": 70, "musicDefault35": true})", &Settings::musicPercent, 70},
           {R"({"musicPercent": 70, "musicDefault35": 1})", &Settings::musicPercent, 35},
           {R"({"notificationsPercent": -4})", &Settings::notificationsPercent, 0},
           {R"({"streamPercent": 20})", &Settings::streamPercent, 20},
           {R"({"voiceChatPercent": 250})", &Settings::voiceChatPercent, 200},
           {R"({"voiceChatPercent": -5})", &Settings::voiceChatPercent, 0},
           {R"({"dealerPercent": 120})", &Settings::dealerPercent, 60},
           {R"({"dealerPercent": 130})", &Settings::dealerPercent, 60},
           {R"({"dealerPercent": 100})", &Settings::dealerPercent, 60},
           {R"({"dealerPercent": 110})", &Settings::dealerPercent, 110},
           {R"({"dealerPercent": 120, "dealerDefault60": true})", &Settings::dealerPercent, 120},
           {R"({"micPercent": 4294967396})", &Settings::micPercent, 200},
           {R"({"micChannel": -3})", &Settings::micChannel, 0},
           {R"({"micChannel": 2.7})", &Settings::micChannel, 2},
           {R"({"latencyMs": 900})", &Settings::latencyMs, 500},
           {R"({"latencyMs": 1e20})", &Settings::latencyMs, 500},
           {R"({"latencyMs": 4294967396})", &Settings::latencyMs, 500},
           {R"({"latencyMs": 80.9})", &Settings::latencyMs, 80},
           {R"({"latencyMs": null})", &Settings::latencyMs, 0},
       }) {
    // The member pointer picks the one field the row is about, which lets several rows read the
    // same text and check different fields.
    EXPECT_EQ(readText(c.file).*c.field, c.expected) << c.file;
  }
}

TEST(Settings, WrongKindsAreIgnored) {
  Settings s = readText(R"({"language": 3, "binaural": "no", "micInput": false, "maximize": null,
                            "voiceVolumes": [1], "voiceMuted": {"a": 1}, "outputs": "x"})");
  EXPECT_EQ(s.write(), Settings{}.write());
  // Inside a container of the right kind the entries are judged one by one. 300 is clamped to 200
  // and -1 to 0, while the text "x", the fraction 5.5 and the number 2 among the names are dropped
  // without losing their neighbours.
  s = readText(R"({"voiceVolumes": {"ann": 300, "bob": -1, "cy": "x", "di": 5.5}, "voiceMuted": ["eve", 2]})");
  EXPECT_EQ(s.voiceVolumes, (std::map<std::string, int>{{"ann", 200}, {"bob", 0}}));
  EXPECT_EQ(s.voiceMuted, std::set<std::string>{"eve"});
}

TEST(Settings, LanguageMustBeASafeCode) {
  for (auto [value, expected] : std::initializer_list<std::pair<char const*, char const*>>{
           {"fr", "fr"}, {"", ""}, {"../../etc/passwd", ""}, {"fr.txt", ""}, {"abcdefghijklmnopq", ""},
           {"Monkey42", ""}, {"en-US", ""}, {"CON", ""}}) {
    Settings s;
    // Starting from "de" shows that a refused code clears the language. A value of the wrong kind,
    // as in the test before, leaves the field alone instead.
    s.language = "de";
    s.read(json{{"language", value}});
    EXPECT_EQ(s.language, expected) << value;
  }
}

TEST(Settings, Outputs) {
  using Outputs = std::array<std::string, 5>;
  Settings s;
  s.outputs = {"a", "b", "c", "d", "e"};
  // Entries are taken by position: "x" and "z" replace the first and third, the number 3 leaves
  // "b", and the two places the array does not reach keep "d" and "e". The older single output is
  // ignored as long as outputs is an array, even an empty one.
  s.read(json::parse(R"({"outputs": ["x", 3, "z"], "output": "Old"})"));
  EXPECT_EQ(s.outputs, (Outputs{"x", "b", "z", "d", "e"}));
  s.read(json::parse(R"({"outputs": [], "output": "Old"})"));
  EXPECT_EQ(s.outputs, (Outputs{"x", "b", "z", "d", "e"}));
  // With outputs of another kind the older output applies. It is turned into the "name:" form and
  // given to all five places; an empty one, as below, changes nothing.
  s.read(json::parse(R"({"outputs": {}, "output": "Old"})"));
  EXPECT_EQ(s.outputs, (Outputs{"name:Old", "name:Old", "name:Old", "name:Old", "name:Old"}));
  s.read(json::parse(R"({"output": ""})"));
  EXPECT_EQ(s.outputs[0], "name:Old");
}

TEST(Settings, SaveAndLoadRoundTrip) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  Settings const original = changed();
  original.save();
  Settings::flush();
  std::string text = readFile(t / "data/settings.json");
  json file = json::parse(text);
  // The markers must be written with the values. This record has musicPercent 70 and dealerPercent
  // 100, which a later load would turn into 35 and 60 without them, and the round trip below would
  // fail.
  EXPECT_EQ(file["musicDefault35"], true);
  EXPECT_EQ(file["dealerDefault60"], true);
  EXPECT_FALSE(file.contains("output"));
  // The 21 fields that changed sets and the two markers. A new stored field has to raise this
  // number.
  EXPECT_EQ(file.size(), 23u);
  EXPECT_EQ(text.find("{\n  \"ambiencePercent\": 10,\n  \"binaural\": false,"), 0u) << "sorted, two blanks";

  Settings loaded;
  loaded.load();
  EXPECT_EQ(loaded.write(), original.write());
}

TEST(Settings, UnusableFilesKeepTheDefaults) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  // Parsing is strict, so a trailing comma or a comment spoils the file, and valid JSON counts
  // only when its outermost value is an object.
  for (char const* text : {"", "[1, 2]", "\"x\"", "{\"latencyMs\": 5,}", "// note\n{}"}) {
    writeFile(t / "data/settings.json", text);
    Settings s;
    s.load();
    EXPECT_EQ(s.write(), Settings{}.write()) << text;
  }
  fs::remove(t / "data/settings.json");
  Settings s;
  s.load();
  EXPECT_EQ(s.write(), Settings{}.write());
  // A named pipe in its place is not waited on, and a file beyond any
  // settings file's size is not read.
  ASSERT_EQ(::mkfifo((t / "data/settings.json").c_str(), 0600), 0);
  s.load();
  EXPECT_EQ(s.write(), Settings{}.write());
  fs::remove(t / "data/settings.json");
  writeFile(t / "data/settings.json", R"({"latencyMs": 5})");
  fs::resize_file(t / "data/settings.json", orv::kMaxJsonFileBytes + 1);
  s.load();
  EXPECT_EQ(s.write(), Settings{}.write());
}

TEST(Settings, CorruptFileIsKeptAsBadBeforeTheFirstSave) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  // The log has to be open before the load and the saves, as the last check looks for their
  // message in debug.txt.
  orv::log::open();
  writeFile(t / "data/settings.json", "{\"latencyMs\": 5,");
  Settings s;
  s.load();
  EXPECT_EQ(s.latencyMs, 0);
  EXPECT_EQ(readFile(t / "data/settings.json"), "{\"latencyMs\": 5,") << "loading alone changes nothing";
  s.latencyMs = 7;
  s.save();
  Settings::flush();
  EXPECT_EQ(readFile(t / "data/settings.json.bad"), "{\"latencyMs\": 5,");
  EXPECT_EQ(json::parse(readFile(t / "data/settings.json"))["latencyMs"], 7);
  // By now settings.json is a good file. If the second save set it aside again, the damaged text
  // in settings.json.bad would be replaced and lost.
  s.latencyMs = 8;
  s.save();
  Settings::flush();
  EXPECT_EQ(readFile(t / "data/settings.json.bad"), "{\"latencyMs\": 5,") << "set aside only once";
  std::string log = readFile(t / "data/debug.txt");
  EXPECT_NE(log.find("settings.json could not be read; kept as settings.json.bad"), std::string::npos) << log;
}

TEST(Settings, FailedSaveLeavesTheFileAndTheRecord) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  Settings s;
  s.save();
  Settings::flush();
  std::string const before = readFile(t / "data/settings.json");
  orv::test::failDisk(true);
  s.latencyMs = 50;
  s.save();
  // The flush belongs inside the failing stretch. If the disk were allowed to work again first,
  // the pending write could still succeed and the file would change.
  Settings::flush();
  orv::test::failDisk(false);
  EXPECT_EQ(readFile(t / "data/settings.json"), before);
  EXPECT_EQ(s.latencyMs, 50);

  writeFile(t / "file", "x");
  orv::paths::configure(t.path(), t / "file/data", "en");
  s.save();  // no folder can be made: nothing happens
  Settings::flush();
}

TEST(Settings, SavingNeverWaitsOnTheDiskAndABurstWritesTheLatestOnce) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  // dataDir makes the folder, which canonical needs to exist. The resolved form is used because
  // the path is compared as text with the synced paths below.
  fs::path const file = fs::canonical(orv::paths::dataDir()) / "settings.json";
  Settings s;
  // Empties the record of synced paths, so that the count below covers this burst alone.
  orv::test::takeSynced();
  orv::test::holdDisk(true);  // a disk that stalls
  // The saves run on a thread of their own, so a save that blocked would show as a timeout here
  // instead of hanging the test.
  auto burst = std::async(std::launch::async, [&s] {
    for (int ms = 1; ms <= 50; ++ms) {
      s.latencyMs = ms;
      s.save();
    }
  });
  bool const returned = burst.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // The disk must be released before the wait. Were save blocked on it, the thread could not
  // finish, and both wait and the future's destructor would hang.
  orv::test::holdDisk(false);
  burst.wait();
  EXPECT_TRUE(returned) << "save waited on the disk";
  Settings::flush();
  EXPECT_EQ(json::parse(readFile(file))["latencyMs"], 50);
  auto const synced = orv::test::takeSynced();
  // Each write goes through a temporary file beside settings.json, so counting the synced ones
  // counts the writes. At most the first value picked up and the final 50 get there; the values in
  // between are replaced in memory before the writer reaches them.
  EXPECT_LE(std::count_if(synced.begin(), synced.end(),
                          [&](std::string const& path) {
                            return path.starts_with(file.string() + ".") && path.ends_with(".tmp");
                          }),
            2)
      << "the one being written, then the latest";
  // The folder is synced as well, because on POSIX systems a renamed file is sure to outlast a
  // power cut only once its directory has been synced.
  EXPECT_NE(std::find(synced.begin(), synced.end(), file.parent_path().string()), synced.end());
}

TEST(Settings, WhatWasSavedIsOnDiskWhenTheProgramExits) {
  TempDir t;
  // The block runs in a child process and calls no flush, so the pending write has to be finished
  // during std::exit. That call does not unwind the stack, so the child's copy of t is not
  // destroyed and the parent can read the file afterwards.
  EXPECT_EXIT(
      {
        orv::paths::configure(t.path(), t / "data", "en");
        Settings s;
        s.latencyMs = 9;
        s.save();
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(json::parse(readFile(t / "data/settings.json"))["latencyMs"], 9);
}

TEST(Settings, RestoreDefaultsKeepsVoicesAndFirstRun) {
  Settings s = changed();
  s.restoreDefaults();
  // Starts from the defaults, so whatever is not set again here must have been reset, the outputs
  // and the microphone included.
  Settings expected;
  expected.voiceVolumes = {{"ann", 40}, {"bob", 0}};
  expected.voiceMuted = {"eve"};
  expected.firstRunDone = true;
  EXPECT_EQ(s.write(), expected.write());
  EXPECT_EQ(s.language, "");
}

TEST(Settings, ExportImportRoundTrip) {
  TempDir t;
  Settings const original = changed();
  std::map<std::string, json> games = {{"poker", {{"blinds", 5}}}, {"hangman", json::object()}};
  ASSERT_TRUE(original.exportTo(t / "export.json", games));
  json file = json::parse(readFile(t / "export.json"));
  EXPECT_EQ(file["kind"], "Orvane settings");
  EXPECT_EQ(file["games"], json({{"poker", {{"blinds", 5}}}, {"hangman", json::object()}}));
  // Sound devices and the first-run mark belong to one machine and stay out of the export.
  for (char const* local : {"outputs", "output", "micInput", "micChannel", "firstRunDone"}) {
    EXPECT_FALSE(file.contains(local)) << local;
  }

  // The receiving record has its own devices, which must survive, and a voice volume and a stale
  // game, which must not: the import replaces both maps as a whole and merges nothing.
  Settings other;
  other.outputs = {"off", "off", "off", "off", "off"};
  other.micInput = "Mine";
  other.micChannel = 1;
  other.voiceVolumes = {{"zed", 10}};
  std::map<std::string, json> imported = {{"stale", json::object()}};
  ASSERT_TRUE(other.importFrom(t / "export.json", imported));
  EXPECT_EQ(imported, games);
  Settings expected = original;
  expected.outputs = other.outputs;
  expected.micInput = "Mine";
  expected.micChannel = 1;
  expected.firstRunDone = false;
  EXPECT_EQ(other.write(), expected.write());
}

TEST(Settings, ImportResetsWhatTheFileLacks) {
  TempDir t;
  writeFile(t / "in.json", R"({"kind": "Orvane settings", "latencyMs": 30, "outputs": ["x"], "output": "y",
                               "firstRunDone": false, "games": {"poker": {"a": 1}, "bad": 3}})");
  Settings s = changed();
  std::map<std::string, json> games;
  // The file names outputs, an output and a first-run mark of its own, and all three are ignored
  // in favour of what the record had. Portable fields missing from the file go back to their
  // defaults, and the entry "bad" is left out because a game must be an object.
  ASSERT_TRUE(s.importFrom(t / "in.json", games));
  EXPECT_EQ(games, (std::map<std::string, json>{{"poker", {{"a", 1}}}}));
  Settings expected;
  expected.latencyMs = 30;
  expected.outputs = changed().outputs;
  expected.micInput = "Headset";
  expected.micChannel = 2;
  expected.firstRunDone = true;
  EXPECT_EQ(s.write(), expected.write());
  EXPECT_TRUE(s.voiceVolumes.empty());
}

TEST(Settings, ImportOfAnotherFileChangesNothing) {
  TempDir t;
  std::map<std::string, json> const games = {{"poker", {{"a", 1}}}};
  // The kind must match to the letter: other capitals, a trailing blank or an array around it are
  // refused. The last text has the right kind and a valid latency, but 5000 nested arrays in one
  // game make the whole import fail.
  for (std::string const& text : std::vector<std::string>{R"({"kind": "orvane settings", "latencyMs": 30})",
                           R"({"kind": "Orvane settings ", "latencyMs": 30})",
                           R"({"kind": ["Orvane settings"], "latencyMs": 30})", R"({"latencyMs": 30})",
                           R"(["Orvane settings"])", "not json",
                           R"({"kind": "Orvane settings", "latencyMs": 30, "games": {"poker": {"a": )" +
                               std::string(5000, '[') + std::string(5000, ']') + "}}}"}) {
    writeFile(t / "in.json", text);
    Settings s = changed();
    // importFrom gets the map by reference, so a copy is passed to show that a refused import
    // leaves both the games and the record untouched, with nothing applied halfway.
    auto kept = games;
    EXPECT_FALSE(s.importFrom(t / "in.json", kept)) << text;
    EXPECT_EQ(s.write(), changed().write()) << text;
    EXPECT_EQ(kept, games) << text;
  }
  Settings s;
  auto kept = games;
  EXPECT_FALSE(s.importFrom(t / "missing.json", kept));
  EXPECT_EQ(kept, games);
}
