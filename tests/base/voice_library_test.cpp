/*
 * Drives the voice library, which turns a voice's catalog.json into lists of take files by
 * language and line. One shared instance serves the whole run; it reads a catalogue at the first
 * request for that voice and keeps the answer for the current resource folder. A catalogue
 * therefore has to be written before its voice is first asked for, and each Voices points the
 * library at a new folder. Results are references into the library's own store, which is why some
 * tests compare addresses.
 */
#include "base/voice_library.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;
using orv::voices::Library;

namespace {

// A resource folder whose voices are written by the test, with the log open.
struct Voices {
  TempDir dir;
  // configure has to come before the log is opened, because debug.txt lies in the data folder it
  // sets.
  Voices() {
    orv::paths::configure(dir / "app", dir / "data", "en");
    orv::log::open();
  }
  void catalog(std::string const& voice, std::string const& json) {
    writeFile(orv::paths::soundsDir() / "Voices" / voice / "catalog.json", json);
  }
  // Builds the expected path only. No test creates the audio files, so the lists come from the
  // counts in the catalogue and not from a look at the disk.
  fs::path take(std::string const& voice, std::string const& language, std::string const& file) {
    return orv::paths::soundsDir() / "Voices" / voice / language / file;
  }
  int logged(std::string const& text) {
    std::string const log = readFile(dir / "data" / "debug.txt");
    int count = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

}  // namespace

TEST(VoiceLibrary, TakesPerLanguageWithEnglishFallback) {
  Voices v;
  v.catalog("dealer", R"({"lines": {
      "hello": {"takes": {"en": 3, "fr": 1}, "note": "ignored"},
      "bye":   {"takes": {"en": 1}},
      "zero":  {"takes": {"en": 0, "fr": -2, "de": 2.5, "nl": "2", "it": null}},
      "flat":  3,
      "loose": {"takes": [1, 2]}}})");
  auto& lib = Library::shared();

  using Takes = Library::Takes;
  // A count of 3 gives hello.ogg, hello_v2.ogg and hello_v3.ogg: the first take has no number.
  EXPECT_EQ(lib.takes("dealer", "en", "hello"),
            (Takes{v.take("dealer", "en", "hello.ogg"), v.take("dealer", "en", "hello_v2.ogg"),
                   v.take("dealer", "en", "hello_v3.ogg")}));
  EXPECT_EQ(lib.takes("dealer", "fr", "hello"), (Takes{v.take("dealer", "fr", "hello.ogg")}));
  // "fr" is known because another line has a French take, so a line without one stays empty and
  // the speech does not switch language. "pt" has no takes in this voice at all and gets the
  // English list.
  EXPECT_TRUE(lib.takes("dealer", "fr", "bye").empty()) << "a known language has no fallback";
  EXPECT_EQ(lib.takes("dealer", "pt", "bye"), (Takes{v.take("dealer", "en", "bye.ogg")}));
  for (char const* line : {"zero", "flat", "loose", "missing"}) {
    SCOPED_TRACE(line);
    for (char const* language : {"en", "de", "nl", "it"})
      EXPECT_TRUE(lib.takes("dealer", language, line).empty());
  }
  // The number counts the entries under lines, including the three that yield no takes.
  EXPECT_EQ(v.logged("voices: dealer, 5 lines"), 1);
  // "de" appears only with the unusable count 2.5, which does not make it a known language. The
  // fallback hands out the English list itself, not a copy.
  EXPECT_EQ(&lib.takes("dealer", "en", "hello"), &lib.takes("dealer", "de", "hello"));
}

TEST(VoiceLibrary, AHugeTakeCountIsCapped) {
  Voices v;
  v.catalog("many", R"({"lines": {"a": {"takes": {"en": 100}}, "b": {"takes": {"en": 101}},
                                  "c": {"takes": {"en": 1000000}}}})");
  auto& lib = Library::shared();
  EXPECT_EQ(lib.takes("many", "en", "a").size(), 100u);
  // With the first take unnumbered, the hundredth ends in _v100.
  EXPECT_EQ(lib.takes("many", "en", "a").back(), v.take("many", "en", "a_v100.ogg"));
  EXPECT_EQ(lib.takes("many", "en", "b").size(), 100u);
  EXPECT_EQ(lib.takes("many", "en", "c").size(), 100u);
}

TEST(VoiceLibrary, FormatAndDamagedCatalogues) {
  Voices v;
  v.catalog("wav", R"({"format": "wav", "lines": {"hi": {"takes": {"fr": 2}}}})");
  v.catalog("odd", R"({"format": 7, "lines": {"hi": {"takes": {"fr": 1}}}})");
  v.catalog("nolines", R"({"lines": []})");
  v.catalog("array", R"([1, 2])");
  v.catalog("broken", R"({"lines": )");
  auto& lib = Library::shared();

  EXPECT_EQ(lib.takes("wav", "fr", "hi"),
            (Library::Takes{v.take("wav", "fr", "hi.wav"), v.take("wav", "fr", "hi_v2.wav")}));
  EXPECT_TRUE(lib.takes("wav", "de", "hi").empty()) << "no English to fall back to";
  // A format that is not text is ignored and "ogg" is used.
  EXPECT_EQ(lib.takes("odd", "fr", "hi"), (Library::Takes{v.take("odd", "fr", "hi.ogg")}));
  for (char const* voice : {"nolines", "array", "broken", "absent"}) {
    EXPECT_TRUE(lib.takes(voice, "en", "hi").empty()) << voice;
    EXPECT_TRUE(lib.numbered(voice, "en", "hi").empty()) << voice;
  }
  EXPECT_EQ(v.logged("voices: wav, 1 lines"), 1);
  // A catalogue that parses but has no usable lines is logged with 0 lines, unlike one that cannot
  // be parsed. Each was asked for through takes and numbered, yet each message appears once.
  EXPECT_EQ(v.logged("voices: nolines, 0 lines"), 1);
  EXPECT_EQ(v.logged("voices: array, 0 lines"), 1);
  EXPECT_EQ(v.logged("voices: catalog of broken unreadable"), 1);
  EXPECT_EQ(v.logged("voices: no catalog for absent"), 1);
}

TEST(VoiceLibrary, CatalogueIsReadOnce) {
  Voices v;
  auto& lib = Library::shared();
  // A missing catalogue is remembered too, so three requests leave one message.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lib.takes("late", "en", "hi").empty());
  EXPECT_EQ(v.logged("voices: no catalog for late"), 1);
  // Written after the first request: not looked at again in this run.
  v.catalog("late", R"({"lines": {"hi": {"takes": {"en": 1}}}})");
  EXPECT_TRUE(lib.takes("late", "en", "hi").empty());
  EXPECT_EQ(v.logged("voices: no catalog for late"), 1);
}

TEST(VoiceLibrary, NumberedSeries) {
  Voices v;
  v.catalog("counter", R"({"lines": {
      "count_10": {"takes": {"en": 1}}, "count_2": {"takes": {"en": 2}},
      "count_1": {"takes": {"en": 1}},  "count_1a": {"takes": {"en": 1}},
      "count_": {"takes": {"en": 1}},   "count_99999999999": {"takes": {"en": 1}},
      "count_-3": {"takes": {"en": 1}}, "other_4": {"takes": {"en": 1}},
      "count_5": {"takes": {"fr": 1}}}})");
  auto& lib = Library::shared();

  // The rest of the name after the prefix must be digits alone and fit the number type, which
  // rules out count_1a, count_, count_-3 and count_99999999999. count_5 has French takes only. The
  // order is by number, whereas sorting by name would put count_10 before count_2.
  auto const& series = lib.numbered("counter", "en", "count_");
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[0].first, 1);
  EXPECT_EQ(series[1].first, 2);
  EXPECT_EQ(series[2].first, 10);
  // The series points at the very lists that takes returns, so both must stay where they are once
  // handed out.
  EXPECT_EQ(series[1].second, &lib.takes("counter", "en", "count_2"));
  EXPECT_EQ(series[2].second->front(), v.take("counter", "en", "count_10.ogg"));
  EXPECT_EQ(&lib.numbered("counter", "en", "count_"), &series) << "built once";
  EXPECT_EQ(&lib.numbered("counter", "de", "count_"), &series) << "English fallback";

  auto const& fr = lib.numbered("counter", "fr", "count_");
  ASSERT_EQ(fr.size(), 1u);
  EXPECT_EQ(fr[0].first, 5);
  EXPECT_TRUE(lib.numbered("counter", "en", "none_").empty());
  EXPECT_EQ(lib.numbered("counter", "en", "").size(), 0u) << "no line is digits only";
}

// The library outlives both folders, so it has to tell voices apart by resource folder as well as
// by name.
TEST(VoiceLibrary, AnotherResourceFolderHasItsOwnVoices) {
  auto& lib = Library::shared();
  {
    Voices recorded;
    recorded.catalog("host", R"({"lines": {"hi": {"takes": {"en": 1}}}})");
    EXPECT_EQ(lib.takes("host", "en", "hi"), (Library::Takes{recorded.take("host", "en", "hi.ogg")}));
  }
  // The same voice name under a folder without recordings: nothing of the
  // first folder is handed out.
  Voices bare;
  EXPECT_TRUE(lib.takes("host", "en", "hi").empty());
  EXPECT_TRUE(lib.numbered("host", "en", "h").empty());
  bare.catalog("host", R"({"lines": {"hi": {"takes": {"fr": 1}}}})");
  EXPECT_EQ(bare.logged("voices: no catalog for host"), 1);
}

TEST(VoiceLibrary, NamesThatLeadOutOfTheVoicesFolderAreLeftOut) {
  Voices v;
  // Line names, languages and the format all become parts of a file path, so a separator or ".."
  // in them could point outside the voice's folder. Such entries are dropped one by one, and the
  // plain line "ok" remains usable.
  v.catalog("escape", R"({"format": "../../x", "lines": {
      "../../secret": {"takes": {"en": 1}},
      "a/b":          {"takes": {"en": 1}},
      "..":           {"takes": {"en": 1}},
      "":             {"takes": {"en": 1}},
      "ok":           {"takes": {"en": 1, "../fr": 1, "/abs": 1, "de\\x": 1}}}})");
  auto& lib = Library::shared();
  for (char const* line : {"../../secret", "a/b", "..", ""}) EXPECT_TRUE(lib.takes("escape", "en", line).empty()) << line;
  // The format falls back to "ogg"; languages that are no plain names are
  // unknown, so English stands in.
  EXPECT_EQ(lib.takes("escape", "en", "ok"), (Library::Takes{v.take("escape", "en", "ok.ogg")}));
  for (char const* language : {"../fr", "/abs", "de\\x"})
    EXPECT_EQ(&lib.takes("escape", language, "ok"), &lib.takes("escape", "en", "ok")) << language;
}
