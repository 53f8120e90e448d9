// The one writer of the data files: saving never waits on the disk, the
// latest content wins, private files are owner-only from the start, a
// removal never crosses a save, and flushing waits for exactly what it must.

#include "base/data_file_writer.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "base/write_json.h"
#include "disk_sync.h"
#include "support/socket_in_the_way.h"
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
    for (orv::FailedSave const& failed : orv::takeFailedSaves()) {
      named.push_back(failed.path);
      EXPECT_EQ(failed.reason, "Input/output error");
    }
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
  std::vector<orv::FailedSave> const burst = orv::takeFailedSaves();
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_EQ(burst[0].path, file);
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

namespace {

// What stands where a link leads: its kind and its identity, to tell that
// nothing replaced it.
struct Standing {
  mode_t kind = 0;
  ino_t inode = 0;
  bool operator==(Standing const&) const = default;
};
Standing standing(fs::path const& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {static_cast<mode_t>(st.st_mode & S_IFMT), st.st_ino};
}

}  // namespace

// A data file that is a link to a named pipe, a folder, a socket or (as
// root) a device node: every writer refuses it, leaves the link and what it leads to as they
// were and nothing beside them.
TEST_F(DataFileWriter, ALinkToAnythingButARegularFileIsRefusedAndLeftAsItWas) {
  struct Case {
    char const* what;
    std::function<bool(fs::path const&)> make;  // false: cannot be made here
  };
  Case const cases[] = {
      {"a named pipe", [](fs::path const& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"a folder", [](fs::path const& p) { return fs::create_directory(p); }},
      {"a device node", [](fs::path const& p) { return ::geteuid() == 0 && ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0; }},
      {"a socket", [](fs::path const& p) { return orv::test::bindSocketAt(p); }},
  };
  struct Writer {
    char const* what;
    std::function<bool(fs::path const&)> write;  // false: refused
  };
  Writer const writers[] = {
      {"a data file", [](fs::path const& p) { orv::saveDataFileLater(p, json::object({{"a", 1}})); orv::flushDataFile(p); return false; }},
      {"a private file", [](fs::path const& p) { orv::savePrivateFileLater(p, "secret"); orv::flushDataFile(p); return false; }},
      {"a file at once", [](fs::path const& p) { return orv::writeJson(p, json::object()); }},
  };
  orv::log::open();
  fs::path const elsewhere = t / "elsewhere";
  fs::create_directory(elsewhere);
  int made = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path const target = elsewhere / (std::string("target ") + std::to_string(made));
    if (!c.make(target)) continue;
    ++made;
    fs::path const link = folder / "settings.json";
    fs::remove(link);
    fs::create_symlink(target, link);
    Standing const before = standing(target);
    for (Writer const& w : writers) {
      SCOPED_TRACE(w.what);
      EXPECT_FALSE(w.write(link));
      EXPECT_FALSE(w.write(link));
      EXPECT_EQ(standing(target), before);
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(fs::read_symlink(link), target);
      EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), made) << "nothing beside";
    }
  }
  EXPECT_GE(made, 3);
  std::string const log = readFile(folder / "debug.txt");
  EXPECT_NE(log.find("data: settings.json not saved: refused: not a regular file"), std::string::npos) << log;
}

// Something in a data file's way fails each save alike: told once, and
// again only after a save of the file worked in between.
TEST_F(DataFileWriter, AFileInTheWayIsToldOnceUntilASaveWorks) {
  orv::takeFailedSaves();
  fs::path const file = folder / "games.json";
  fs::create_directory(file);
  auto named = [&] {
    orv::saveDataFileLater(file, json::object());
    orv::flushDataFile(file);
    return orv::takeFailedSaves();
  };
  auto const first = named();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].reason, orv::writeFailureReason(orv::kNotRegularFile));
  EXPECT_TRUE(named().empty());
  fs::remove(file);
  EXPECT_TRUE(named().empty());
  EXPECT_EQ(readFile(file), "{}");
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_EQ(named().size(), 1u);
}
