#include "base/write_json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "disk_sync.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;

TEST(WriteJson, TheFileAndThenItsFolderAreForcedToDisk) {
  TempDir t;
  fs::path const folder = fs::canonical(t.path());
  orv::test::takeSynced();
  ASSERT_TRUE(orv::writeJson(t / "a.json", json::object()));
  EXPECT_EQ(orv::test::takeSynced(), (std::vector<std::string>{(folder / "a.json.tmp").string(), folder.string()}));
}

TEST(WriteJson, ReplacesTheTargetWithIndentedSortedText) {
  TempDir t;
  writeFile(t / "a.json", "old");
  json value = {{"zeta", 1}, {"alpha", {{"b", "é"}, {"a", json::array({1})}}}};
  ASSERT_TRUE(orv::writeJson(t / "a.json", value));
  EXPECT_EQ(readFile(t / "a.json"),
            "{\n  \"alpha\": {\n    \"a\": [\n      1\n    ],\n    \"b\": \"é\"\n  },\n  \"zeta\": 1\n}");
  EXPECT_FALSE(fs::exists(t / "a.json.tmp"));
}

// The data folder's files are the owner's: 0600 whatever the umask, and a
// temporary left behind (by a killed save, open for reading elsewhere)
// never lends its mode or its inode. A file exported to share is 0644.
TEST(WriteJson, FilesAreTheOwnersOnlyUnlessExported) {
  TempDir t;
  auto const modeOf = [](fs::path const& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
  };
  writeFile(t / "a.json.tmp", "stale");
  ::chmod((t / "a.json.tmp").c_str(), 0666);
  int const reader = ::open((t / "a.json.tmp").c_str(), O_RDONLY | O_CLOEXEC);  // someone else holds it open
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(orv::writeJson(t / "a.json", json::object()));
  EXPECT_EQ(modeOf(t / "a.json"), 0600u);
  char seen[16] = {};
  EXPECT_EQ(::pread(reader, seen, sizeof seen - 1, 0), 5);
  EXPECT_STREQ(seen, "stale") << "a fresh temporary: the open one never sees the text";
  ::close(reader);
  EXPECT_FALSE(fs::exists(t / "a.json.tmp"));

  mode_t const mask = ::umask(022);
  ASSERT_TRUE(orv::writeJson(t / "shared.json", json::object(), false));
  ::umask(mask);
  EXPECT_EQ(modeOf(t / "shared.json"), 0644u);
}

TEST(WriteJson, StaleTemporariesAreRemovedAndNothingElse) {
  TempDir t;
  writeFile(t / "settings.json.tmp", "half");
  writeFile(t / "key.txt.tmp", "half");
  fs::create_directory(t / "folder.tmp");
  writeFile(t / "settings.json", "{}");
  EXPECT_EQ(orv::removeStaleTemporaries(t.path()), 2);
  EXPECT_FALSE(fs::exists(t / "settings.json.tmp"));
  EXPECT_FALSE(fs::exists(t / "key.txt.tmp"));
  EXPECT_TRUE(fs::is_directory(t / "folder.tmp"));
  EXPECT_TRUE(fs::exists(t / "settings.json"));
  EXPECT_EQ(orv::removeStaleTemporaries(t / "missing"), 0);
}

TEST(WriteJson, FailureLeavesTheTargetUntouched) {
  TempDir t;
  writeFile(t / "a.json", "precious");
  fs::create_directory(t / "a.json.tmp");  // the temporary file cannot be opened
  EXPECT_FALSE(orv::writeJson(t / "a.json", json::object()));
  EXPECT_EQ(readFile(t / "a.json"), "precious");

  writeFile(t / "file", "x");
  EXPECT_FALSE(orv::writeJson(t / "file/b.json", json::object())) << "folder below a regular file";

  fs::create_directory(t / "dir.json");
  EXPECT_FALSE(orv::writeJson(t / "dir.json", json::object())) << "rename over a folder";
  EXPECT_TRUE(fs::is_directory(t / "dir.json"));
}

TEST(WriteJson, InvalidUtf8IsReplacedAndLoggedOnce) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  json value = {{"device", "Speakers \xff"}};
  ASSERT_TRUE(orv::writeJson(t / "a.json", value));
  ASSERT_TRUE(orv::writeJson(t / "a.json", value));
  EXPECT_EQ(readFile(t / "a.json"), "{\n  \"device\": \"Speakers \xEF\xBF\xBD\"\n}");
  std::string log = readFile(t / "data/debug.txt");
  auto first = log.find("json: ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("a.json", first), std::string::npos);
  EXPECT_EQ(log.find("json: ", first + 1), std::string::npos);
}
