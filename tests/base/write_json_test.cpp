#include "base/write_json.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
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

// The names in the folder, sorted.
std::vector<std::string> namesIn(fs::path const& folder) {
  std::vector<std::string> names;
  for (auto const& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool isTemporaryOf(std::string const& path, fs::path const& target) {
  static std::regex const tag(R"(\.[A-Za-z0-9]{6}\.tmp)");
  std::string const prefix = target.string();
  return path.starts_with(prefix) && std::regex_match(path.substr(prefix.size()), tag);
}

TEST(WriteJson, TheFileAndThenItsFolderAreForcedToDisk) {
  TempDir t;
  fs::path const folder = fs::canonical(t.path());
  orv::test::takeSynced();
  ASSERT_TRUE(orv::writeJson(t / "a.json", json::object()));
  auto const synced = orv::test::takeSynced();
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_TRUE(isTemporaryOf(synced[0], folder / "a.json")) << synced[0];
  EXPECT_EQ(synced[1], folder.string());
}

TEST(WriteJson, ReplacesTheTargetWithIndentedSortedText) {
  TempDir t;
  writeFile(t / "a.json", "old");
  json value = {{"zeta", 1}, {"alpha", {{"b", "é"}, {"a", json::array({1})}}}};
  ASSERT_TRUE(orv::writeJson(t / "a.json", value));
  EXPECT_EQ(readFile(t / "a.json"),
            "{\n  \"alpha\": {\n    \"a\": [\n      1\n    ],\n    \"b\": \"é\"\n  },\n  \"zeta\": 1\n}");
  EXPECT_EQ(namesIn(t.path()), std::vector<std::string>{"a.json"});
}

// A settings.json the player made a link to a file kept elsewhere was
// replaced by a file of its own at the first save: the link stays, and the
// file it leads to is written, a relative link and a dangling one too.
TEST(WriteJson, ALinkIsWrittenThroughToWhereItLeads) {
  TempDir t;
  fs::create_directories(t / "kept");
  writeFile(t / "kept" / "real.json", "old");
  fs::create_symlink(t / "kept" / "real.json", t / "a.json");
  fs::create_symlink("kept/other.json", t / "b.json");
  for (char const* name : {"a.json", "b.json"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(orv::writeJson(t / name, json{{"k", 1}}));
    EXPECT_TRUE(fs::is_symlink(t / name));
    EXPECT_EQ(readFile(t / name), "{\n  \"k\": 1\n}");
  }
  EXPECT_EQ(readFile(t / "kept" / "other.json"), "{\n  \"k\": 1\n}");
  EXPECT_EQ(namesIn(t / "kept"), (std::vector<std::string>{"other.json", "real.json"})) << "no temporary left";
}

// The data folder's files are the owner's: 0600 whatever the umask. A file
// of any name beside the target that the program did not make (the
// temporary name of older versions, someone's own file, open for reading
// elsewhere) is never removed nor written. A file exported to share is 0644.
TEST(WriteJson, FilesAreTheOwnersOnlyAndNoOtherFileIsTouched) {
  TempDir t;
  auto const modeOf = [](fs::path const& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
  };
  writeFile(t / "a.json.tmp", "theirs");
  ::chmod((t / "a.json.tmp").c_str(), 0666);
  int const reader = ::open((t / "a.json.tmp").c_str(), O_RDONLY | O_CLOEXEC);  // someone else holds it open
  ASSERT_GE(reader, 0);
  mode_t const before = ::umask(0);
  ASSERT_TRUE(orv::writeJson(t / "a.json", json::object()));
  ::umask(before);
  EXPECT_EQ(modeOf(t / "a.json"), 0600u);
  ::close(reader);
  EXPECT_EQ(readFile(t / "a.json.tmp"), "theirs");
  EXPECT_EQ(modeOf(t / "a.json.tmp"), 0666u);
  EXPECT_EQ(namesIn(t.path()), (std::vector<std::string>{"a.json", "a.json.tmp"}));

  mode_t const mask = ::umask(022);
  ASSERT_TRUE(orv::writeJson(t / "shared.json", json::object(), false));
  ::umask(mask);
  EXPECT_EQ(modeOf(t / "shared.json"), 0644u);
}

// Saves of one file at once each write their own temporary: whatever order
// they end in, the file is one of them whole.
TEST(WriteJson, SavesOfOneFileAtOnceNeverShareATemporary) {
  TempDir t;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      std::string const text(4096, static_cast<char>('a' + w));
      for (int i = 0; i < 50; ++i)
        if (!orv::writeFileDurably(t / "a.json", text, true)) ++failures;
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures.load(), 0);
  std::string const end = readFile(t / "a.json");
  ASSERT_EQ(end.size(), 4096u);
  EXPECT_EQ(end, std::string(4096, end[0]));
  EXPECT_EQ(namesIn(t.path()), std::vector<std::string>{"a.json"});
}

// A failed save leaves the target as it was and no temporary behind, and
// the log names the file and the reason.
TEST(WriteJson, FailureLeavesTheTargetUntouchedAndIsLogged) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  writeFile(t / "a.json", "precious");
  orv::test::failDisk(true);
  bool const written = orv::writeJson(t / "a.json", json::object());
  orv::test::failDisk(false);
  EXPECT_FALSE(written);
  EXPECT_EQ(readFile(t / "a.json"), "precious");
  EXPECT_EQ(namesIn(t.path()), (std::vector<std::string>{"a.json", "data"}));

  writeFile(t / "file", "x");
  EXPECT_FALSE(orv::writeJson(t / "file/b.json", json::object())) << "folder below a regular file";

  fs::create_directory(t / "dir.json");
  EXPECT_FALSE(orv::writeJson(t / "dir.json", json::object())) << "a folder is never replaced";
  EXPECT_TRUE(fs::is_directory(t / "dir.json"));
  EXPECT_EQ(namesIn(t.path()), (std::vector<std::string>{"a.json", "data", "dir.json", "file"})) << "nothing beside";

  std::string const log = readFile(t / "data/debug.txt");
  for (char const* line : {"data: a.json not saved: write: Input/output error",
                           "data: b.json not saved: temporary file: Not a directory",
                           "data: dir.json not saved: refused: not a regular file"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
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
