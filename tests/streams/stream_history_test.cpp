#include "streams/stream_history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/data_file_writer.h"
#include "base/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orv::StreamHistory;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;
using Entries = std::vector<std::pair<std::string, std::string>>;

namespace {

// A history over a fresh data folder.
struct StreamHistoryTest : ::testing::Test {
  StreamHistoryTest() { orv::paths::configure(t.path(), t / "data", "en"); }
  fs::path file() const { return t / "data/streams.json"; }
  std::string text() const { return readFile(file()); }
  // Writes `content` as the file and loads it.
  void loadFrom(std::string const& content) {
    writeFile(file(), content);
    h.load();
  }
  static std::string url(int i) { return "http://radio" + std::to_string(i) + ".example/live"; }
  TempDir t;
  StreamHistory h;
};

}  // namespace

TEST_F(StreamHistoryTest, AddPutsTheAddressFirstAndKeepsItsName) {
  for (int i = 0; i < 6; ++i) h.add(url(i), "Station " + std::to_string(i));
  ASSERT_EQ(h.entries[4].first, url(1));

  h.add(url(1), "");
  ASSERT_EQ(h.entries.size(), 6u);
  EXPECT_EQ(h.entries[0], (Entries::value_type{url(1), "Station 1"}));
  EXPECT_EQ(h.entries[1].first, url(5));
  EXPECT_EQ(h.entries[5].first, url(0));

  h.add(url(3), "Renamed");
  EXPECT_EQ(h.entries[0], (Entries::value_type{url(3), "Renamed"}));
  EXPECT_EQ(h.entries.size(), 6u);

  // Addresses are exact byte strings.
  h.add(url(3) + "/", "");
  EXPECT_EQ(h.entries.size(), 7u);
  EXPECT_EQ(h.entries[0].second, "");

  StreamHistory again;
  again.load();
  EXPECT_EQ(again.entries, h.entries);
}

TEST_F(StreamHistoryTest, FileFormat) {
  h.add("http://a/", "");
  h.add("http://b/", "B\xC3\xA9");
  EXPECT_EQ(text(), "[\n  {\n    \"name\": \"B\xC3\xA9\",\n    \"url\": \"http://b/\"\n  },\n"
                    "  {\n    \"name\": \"\",\n    \"url\": \"http://a/\"\n  }\n]");
  EXPECT_FALSE(fs::exists(t / "data/streams.json.tmp"));
}

TEST_F(StreamHistoryTest, TheFiftyFirstAddressDropsTheOldest) {
  for (int i = 0; i < 51; ++i) h.add(url(i), "");
  ASSERT_EQ(h.entries.size(), 50u);
  EXPECT_EQ(h.entries.front().first, url(50));
  EXPECT_EQ(h.entries.back().first, url(1));
  json const saved = json::parse(text());
  ASSERT_EQ(saved.size(), 50u);
  EXPECT_EQ(saved.back()["url"], url(1));
}

TEST_F(StreamHistoryTest, LoadTakesTheFirstFiftyUsableElements) {
  json list = json::array({"text", 5, nullptr, json::array(), json::object(), json{{"url", ""}, {"name", "x"}},
                           json{{"name", "no url"}}, json{{"url", 7}}, json{{"url", "http://n/"}, {"name", 7}},
                           json{{"url", "http://null/"}, {"name", nullptr}}});
  for (int i = 0; i < 60; ++i) list.push_back({{"url", url(i)}, {"name", "S" + std::to_string(i)}});
  loadFrom(list.dump());
  ASSERT_EQ(h.entries.size(), 50u);
  EXPECT_EQ(h.entries[0], (Entries::value_type{"http://n/", ""}));
  EXPECT_EQ(h.entries[1], (Entries::value_type{"http://null/", ""}));
  EXPECT_EQ(h.entries[2], (Entries::value_type{url(0), "S0"}));
  EXPECT_EQ(h.entries[49], (Entries::value_type{url(47), "S47"}));
}

TEST_F(StreamHistoryTest, LoadKeepsDuplicatesAsTheyAre) {
  loadFrom(R"([{"url": "http://a/", "name": "1"}, {"url": "http://a/", "name": "2"}])");
  EXPECT_EQ(h.entries, (Entries{{"http://a/", "1"}, {"http://a/", "2"}}));
}

TEST_F(StreamHistoryTest, WhatIsNotAListLoadsAsEmpty) {
  h.entries = {{"http://old/", ""}};
  for (char const* content : {"", "{\"url\": \"http://a/\"}", "not json", "[1, 2"}) {
    loadFrom(content);
    EXPECT_TRUE(h.entries.empty()) << content;
  }
  fs::remove(file());
  h.entries = {{"http://old/", ""}};
  h.load();
  EXPECT_TRUE(h.entries.empty());
}

TEST_F(StreamHistoryTest, ADamagedFileIsSetAsideBeforeTheFirstSave) {
  loadFrom("[{\"url\": \"http://a/\"");
  h.add("http://b/", "");
  EXPECT_EQ(readFile(t / "data/streams.json.bad"), "[{\"url\": \"http://a/\"");
  EXPECT_EQ(json::parse(text()).size(), 1u);
}

TEST_F(StreamHistoryTest, SetNameWritesOnlyAChange) {
  // Written compactly by hand: any save would reformat it.
  std::string const original = R"([{"name":"A","url":"http://a/"},{"name":"","url":"http://b/"},)"
                               R"({"name":"A","url":"http://a/"}])";
  loadFrom(original);
  h.setName("http://a/", "A");
  h.setName("http://missing/", "X");
  EXPECT_EQ(text(), original);

  h.setName("http://b/", "Bee");
  EXPECT_EQ(h.entries, (Entries{{"http://a/", "A"}, {"http://b/", "Bee"}, {"http://a/", "A"}}));
  EXPECT_NE(text(), original);

  h.entries[2].second = "old";
  h.setName("http://a/", "New");
  EXPECT_EQ(h.entries, (Entries{{"http://a/", "New"}, {"http://b/", "Bee"}, {"http://a/", "New"}}));
  StreamHistory again;
  again.load();
  EXPECT_EQ(again.entries, h.entries);
}

TEST_F(StreamHistoryTest, RemoveForgetsOneEntry) {
  std::string const original = R"([{"name":"A","url":"http://a/"},{"name":"B","url":"http://b/"}])";
  loadFrom(original);
  h.remove(2);
  h.remove(static_cast<std::size_t>(-1));
  EXPECT_EQ(text(), original);
  EXPECT_EQ(h.entries.size(), 2u);

  h.remove(0);
  EXPECT_EQ(h.entries, (Entries{{"http://b/", "B"}}));
  StreamHistory again;
  again.load();
  EXPECT_EQ(again.entries, h.entries);
}

TEST_F(StreamHistoryTest, AFailedWriteKeepsTheListInMemory) {
  // A folder where the file goes: the finished temporary cannot replace it.
  fs::create_directories(file() / "in the way");
  h.add("http://a/", "A");
  EXPECT_EQ(h.entries.size(), 1u);
  orv::flushDataFiles();
  EXPECT_TRUE(fs::is_directory(file()));
  fs::remove_all(file());
  h.add("http://b/", "");
  EXPECT_EQ(json::parse(text()).size(), 2u);
}
