// The one writer of the data files: saving never waits on the disk, the
// latest content wins, private files are owner-only from the start, a
// removal never crosses a save, and flushing waits for exactly what it must.

#include "base/data_file_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "disk_sync.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orv::test::readFile;
using orv::test::TempDir;

namespace {

struct DataFileWriter : ::testing::Test {
  DataFileWriter() {
    orv::paths::configure(t.path(), t / "data", "en");
    folder = fs::canonical(orv::paths::dataDir());
  }
  // Runs `save` on a thread of its own while the disk stalls; true when it
  // returned all the same.
  template <class Save>
  bool returnsWhileTheDiskStalls(Save save) {
    orv::test::holdDisk(true);
    auto running = std::async(std::launch::async, save);
    bool const returned = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    orv::test::holdDisk(false);
    running.wait();
    return returned;
  }
  TempDir t;
  fs::path folder;
};

unsigned modeOf(fs::path const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(DataFileWriter, GamesStreamsAndPrivateFilesNeverWaitOnTheDisk) {
  orv::Storage storage;
  orv::test::takeSynced();
  bool const returned = returnsWhileTheDiskStalls([&] {
    for (int i = 1; i <= 30; ++i) {
      storage.setProgress("poker", {{"hand", i}});
      orv::saveDataFileLater(folder / "streams.json", json::array({i}));
      orv::savePrivateFileLater(folder / "account.json", "session " + std::to_string(i));
    }
  });
  EXPECT_TRUE(returned) << "a save waited on the disk";
  orv::flushDataFiles();
  EXPECT_EQ(json::parse(readFile(folder / "games.json"))["poker"]["progress"]["hand"], 30);
  EXPECT_EQ(readFile(folder / "streams.json"), "[\n  30\n]");
  EXPECT_EQ(readFile(folder / "account.json"), "session 30");

  auto const synced = orv::test::takeSynced();
  for (char const* name : {"games.json", "streams.json", "account.json"}) {
    SCOPED_TRACE(name);
    std::string const prefix = (folder / name).string() + ".";
    auto const temporaries = std::count_if(synced.begin(), synced.end(), [&](std::string const& path) {
      return path.starts_with(prefix) && path.ends_with(".tmp");
    });
    EXPECT_LE(temporaries, 2) << "the one being written, then the latest";
    EXPECT_GE(temporaries, 1);
  }
  EXPECT_GE(std::count(synced.begin(), synced.end(), folder.string()), 3) << "the folder after each rename";
}

TEST_F(DataFileWriter, APrivateFileIsOwnerOnlyWhateverTheUmaskAndAnOldTemporary) {
  fs::path const file = folder / "account.json";
  orv::test::writeFile(file.string() + ".tmp", "left by someone else");
  ::chmod((file.string() + ".tmp").c_str(), 0666);
  mode_t const before = ::umask(0);
  orv::savePrivateFileLater(file, "secret");
  orv::flushDataFile(file);
  ::umask(before);
  EXPECT_EQ(readFile(file), "secret");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(readFile(file.string() + ".tmp"), "left by someone else") << "not the program's: never removed";

}

// A failed save is logged, and named once to be told to the player, until
// a save of that file succeeds again.
// Every failed save is told, not only the first of a file; saves that failed
// between two looks are told once.
TEST_F(DataFileWriter, EachFailedSaveIsNamedAndABurstOnce) {
  orv::takeFailedSaves();
  orv::log::open();
  fs::path const file = folder / "games.json";
  std::vector<fs::path> named;
  for (bool fails : {true, true, false, true}) {
    orv::test::failDisk(fails);
    orv::saveDataFileLater(file, json::object({{"fails", fails}}));
    orv::flushDataFile(file);
    orv::test::failDisk(false);
    for (fs::path const& name : orv::takeFailedSaves()) named.push_back(name);
  }
  EXPECT_EQ(named, (std::vector<fs::path>{file, file, file}));
  EXPECT_EQ(json::parse(readFile(file)), json::object({{"fails", false}}));
  std::string const log = readFile(folder / "debug.txt");
  EXPECT_NE(log.find("data: games.json not saved: write: Input/output error"), std::string::npos) << log;

  orv::test::failDisk(true);
  for (int i = 0; i < 3; ++i) {
    orv::saveDataFileLater(file, json::object({{"try", i}}));
    orv::flushDataFile(file);
  }
  orv::test::failDisk(false);
  EXPECT_EQ(orv::takeFailedSaves(), std::vector<fs::path>{file});
}

TEST_F(DataFileWriter, ARemovalReplacesTheSaveStillWaitingAndNeverCrossesIt) {
  fs::path const file = folder / "account.json";
  for (int round = 0; round < 20; ++round) {
    orv::savePrivateFileLater(file, "a");
    orv::removeDataFileLater(file);
    orv::flushDataFile(file);
    ASSERT_FALSE(fs::exists(file)) << round;
    orv::removeDataFileLater(file);
    orv::savePrivateFileLater(file, "b");
    orv::flushDataFile(file);
    ASSERT_EQ(readFile(file), "b") << round;
  }
}

TEST_F(DataFileWriter, FlushingOneFileWaitsForItOnly) {
  orv::flushDataFile(folder / "never.json");  // nothing handed over: at once
  orv::saveDataFileLater(folder / "a.json", json::array({1}));
  orv::flushDataFile(folder / "a.json");
  EXPECT_EQ(readFile(folder / "a.json"), "[\n  1\n]");
}

}  // namespace
