/*
 * Covers the store of scores and progress, one JSON object keyed by game name and kept in
 * games.json. submitScore, setProgress and clearProgress change memory and hand the result to the
 * file writer themselves, while edits made through game reach the disk with the next save. Reads
 * tolerate values of the wrong kind. The fixture gives each test its own folder and store, and its
 * file helpers flush the writer before they read.
 */
#include "base/storage.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/data_file_writer.h"
#include "base/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orv::Storage;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;
using Scores = std::vector<std::pair<long long, long long>>;

namespace {

// Storage in a fresh data folder.
struct StorageTest : ::testing::Test {
  // Members are built before this body runs, so s exists before the paths are set. It reads
  // nothing by itself here; a test that wants the file's contents calls load.
  StorageTest() { orv::paths::configure(t.path(), t / "data", "en"); }
  // The file once the writer has written what was handed over.
  json file() const { return json::parse(text("games.json")); }
  std::string text(std::string const& name) const {
    orv::flushDataFiles();
    return readFile(t / "data" / name);
  }
  TempDir t;
  Storage s;
};

// Whole seconds, the unit of the stored times, so a time taken before and one taken after can
// bracket a new entry.
long long now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TEST_F(StorageTest, FirstResultOfZeroSetsNoHighScore) {
  long long const before = now();
  // A missing high score counts as 0, and 0 does not beat it. The result still enters the list,
  // but no highScore member is written.
  EXPECT_FALSE(s.submitScore("hangman", 0));
  Scores list = s.scores("hangman");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, 0);
  EXPECT_GE(list[0].second, before);
  EXPECT_LE(list[0].second, now());
  EXPECT_FALSE(file()["hangman"].contains("highScore"));
  EXPECT_TRUE(s.submitScore("hangman", 5));
  EXPECT_FALSE(s.submitScore("hangman", 5)) << "equal does not beat";
  EXPECT_TRUE(s.submitScore("hangman", 6));
  EXPECT_EQ(file()["hangman"]["highScore"], 6);
}

TEST_F(StorageTest, ScoresStayTheTenBestInStableOrder) {
  s.game("poker")["scores"] = json::parse(R"([{"score": 90, "when": 1}, {"score": 80, "when": 2},
                                              {"score": 80, "when": 3}, {"score": 60, "when": 4}])");
  // 70 goes between the second 80 and the 60, and the two 80s keep their order, which their times
  // 2 and 3 make visible.
  s.submitScore("poker", 70);
  Scores list = s.scores("poker");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(Scores(list.begin(), list.begin() + 3), (Scores{{90, 1}, {80, 2}, {80, 3}}));
  EXPECT_EQ(list[3].first, 70);
  EXPECT_EQ(list[4], (Scores::value_type{60, 4}));

  json ten = json::array();
  for (int i = 0; i < 10; ++i) ten.push_back({{"score", 50}, {"when", i}});
  s.game("arcade") = {{"scores", ten}, {"highScore", 50}};
  // A new result goes behind its equals, so this 50 comes after ten others and is cut off. The 51
  // below goes to the front instead and pushes out the last.
  EXPECT_FALSE(s.submitScore("arcade", 50));
  EXPECT_EQ(file()["arcade"]["scores"], ten) << "the new equal result is the eleventh";
  EXPECT_TRUE(s.submitScore("arcade", 51));
  EXPECT_EQ(s.scores("arcade").front().first, 51);
  EXPECT_EQ(s.scores("arcade").size(), 10u);
  EXPECT_EQ(s.highScore("arcade"), 51);
}

TEST_F(StorageTest, WrongKindsCountAsMissing) {
  s.games = json::parse(R"({"a": {"highScore": "9", "scores": [{"score": {}, "when": 4}, 7, {"score": 3}]},
                            "b": {"highScore": 4.5, "scores": {"score": 1}},
                            "c": [1, 2],
                            "d": {"highScore": 18446744073709551615}})");
  EXPECT_EQ(s.highScore("a"), 0);
  // An entry is kept if it is an object, and a score or time that is missing or no number reads as
  // 0. The bare 7 is skipped, and the file's order is kept without sorting.
  EXPECT_EQ(s.scores("a"), (Scores{{0, 4}, {3, 0}}));
  EXPECT_EQ(s.highScore("b"), 0);
  EXPECT_TRUE(s.scores("b").empty());
  EXPECT_EQ(s.game("c"), json::object()) << "a game that is not an object is replaced";
  // The stored number is 2^64 - 1. It is held at the largest long long instead of wrapping round
  // to -1.
  EXPECT_EQ(s.highScore("d"), std::numeric_limits<long long>::max());
}

TEST_F(StorageTest, ReadsOfAnUnseenGameAddNothing) {
  s.game("poker")["highScore"] = 3;
  EXPECT_EQ(s.highScore("archery1"), 0);
  EXPECT_TRUE(s.scores("archery1").empty());
  EXPECT_FALSE(s.hasProgress("archery1"));
  EXPECT_EQ(s.progress("archery1"), json::object());
  EXPECT_EQ(s.find("archery1"), nullptr);
  s.save();
  EXPECT_EQ(file(), json({{"poker", {{"highScore", 3}}}})) << "only a write adds a game";
  // game adds an empty object for a name it does not know, so code that merely looks must use find
  // or the other readers.
  s.game("archery1");
  s.save();
  EXPECT_TRUE(file().contains("archery1"));
}

TEST_F(StorageTest, Progress) {
  EXPECT_FALSE(s.hasProgress("blackjack"));
  s.setProgress("blackjack", {{"chips", 300}});
  EXPECT_TRUE(s.hasProgress("blackjack"));
  EXPECT_EQ(file()["blackjack"]["progress"]["chips"], 300);
  EXPECT_EQ(s.progress("blackjack"), json({{"chips", 300}}));
  s.clearProgress("blackjack");
  EXPECT_FALSE(s.hasProgress("blackjack"));
  EXPECT_EQ(s.progress("blackjack"), json::object());
  EXPECT_FALSE(file()["blackjack"].contains("progress"));
  // Progress that is not an object counts as none, both for the question and for the value.
  s.game("blackjack")["progress"] = 5;
  EXPECT_FALSE(s.hasProgress("blackjack"));
  EXPECT_EQ(s.progress("blackjack"), json::object());
}

TEST_F(StorageTest, LoadKeepsOtherMembersAndRejectsNonObjects) {
  writeFile(t / "data/games.json", R"({"poker": {"options": {"blinds": 5}, "saved": [1]}})");
  s.load();
  // Saving writes the whole object back, so members this class does not interpret have to survive
  // a load and a new score.
  s.submitScore("poker", 10);
  EXPECT_EQ(file()["poker"]["options"]["blinds"], 5);
  EXPECT_EQ(file()["poker"]["saved"], json::array({1}));

  writeFile(t / "data/games.json", "[1, 2]");
  Storage fresh;
  fresh.load();
  EXPECT_EQ(fresh.games, json::object());
  fresh.save();
  EXPECT_EQ(file(), json::object());
  EXPECT_FALSE(fs::exists(t / "data/games.json.bad")) << "valid JSON of another kind is not set aside";
}

TEST_F(StorageTest, CorruptFileIsKeptAsBad) {
  // The byte 0xFF never occurs in UTF-8, so the parse fails. The copy set aside must still hold it
  // unchanged.
  std::string const damaged = "{\"poker\": {\"highScore\": 9\xff}}";
  writeFile(t / "data/games.json", damaged);
  s.load();
  EXPECT_EQ(s.highScore("poker"), 0);
  s.submitScore("poker", 3);
  EXPECT_EQ(text("games.json.bad"), damaged);
  EXPECT_EQ(file()["poker"]["highScore"], 3);
}

TEST_F(StorageTest, DeeplyNestedFileIsKeptAsBad) {
  // The brackets balance and the text is valid JSON, so the depth alone makes load refuse it.
  std::string const deep = R"({"poker": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
  writeFile(t / "data/games.json", deep);
  s.load();
  EXPECT_EQ(s.games, json::object());
  s.submitScore("poker", 3);
  EXPECT_EQ(text("games.json.bad"), deep);
  EXPECT_EQ(file()["poker"]["highScore"], 3);
}

TEST_F(StorageTest, FailedSaveKeepsTheFileAndMemory) {
  s.submitScore("poker", 3);
  std::string const before = text("games.json");
  writeFile(t / "file", "x");
  // The data folder now lies below a plain file and cannot be made. The score must still count in
  // memory.
  orv::paths::configure(t.path(), t / "file/data", "en");
  EXPECT_TRUE(s.submitScore("poker", 4));
  EXPECT_EQ(s.highScore("poker"), 4);
  orv::paths::configure(t.path(), t / "data", "en");
  EXPECT_EQ(text("games.json"), before);
  // Memory still holds the 4, so one more save in a usable folder brings the file up to date.
  s.save();
  EXPECT_EQ(file()["poker"]["highScore"], 4);
}
