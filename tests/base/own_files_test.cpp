#include "base/own_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace {

namespace fs = std::filesystem;
using orv::test::TempDir;
using orv::test::writeFile;

std::vector<std::string> entriesOf(fs::path const& folder) {
  std::vector<std::string> names;
  for (auto const& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

unsigned permissionsOf(fs::path const& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// The names the program gives its own files, and theirs only: a name that
// merely looks like a temporary, or the temporary of a file that is not the
// program's, is the player's.
TEST(OwnFiles, TheProgramsFilesAndTheirTemporariesByName) {
  orv::paths::configure(ORV_RESOURCES_DIR, "", "en");
  orv::OwnFiles const own;
  struct Case {
    char const* name;
    bool file;
    bool temporary;
  } const cases[] = {
      {"settings.json", true, false},
      {"games.json", true, false},
      {"streams.json", true, false},
      {"account.json", true, false},
      {"debug.txt", true, false},
      {"orvane.lock", true, false},
      {"games.json.bad", true, false},
      {"Orvane recovery key Zoe.txt", true, false},
      {"Orvane recovery key Zoe (2).txt", true, false},
      {"Clé de récupération Orvane Zoé.txt", true, false},
      {"Orvane history 2026-12-01 10-00.html", true, false},
      {"Historique d'Orvane 2026-12-01 10-00.html", true, false},
      {"games.json.Xy12Zq.tmp", false, true},
      {"settings.json.000000.tmp", false, true},
      {"Orvane recovery key Zoe.txt.a1B2c3.tmp", false, true},
      {"Orvane history 2026-12-01 10-00.html.Qq12Ww.tmp", false, true},
      {"foo.json.ABCDEF.tmp", false, false},
      {"photo.resize.tmp", false, false},
      {"link.Ab12Cd.tmp", false, false},
      {"my.tmp", false, false},
      {"notes.tmp", false, false},
      {"settings.json.tmp", false, false},
      {"games.json.Xy12Z.tmp", false, false},
      {"games.json.Xy1-Zq.tmp", false, false},
      {"games.json.Xy12Zq.tmp.txt", false, false},
      {".Ab12Cd.tmp", false, false},
      {"debug.txt.Ab12Cd.tmp", false, false},
      {"orvane.lock.Ab12Cd.tmp", false, false},
      {"games.json.bad.Ab12Cd.tmp", false, false},
      {"notes.bad", false, false},
      {"Orvane recovery key .txt", false, false},
      {"Orvane history.html", false, false},
      {"my Orvane history 2026.html", false, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(own.isOwnFile(c.name), c.file) << c.name;
    EXPECT_EQ(own.isOwnTemporary(c.name), c.temporary) << c.name;
  }
}

// At start only the temporaries of the program's files go, regular files
// only; a link, a folder or any other file stays, whatever its name.
TEST(OwnFiles, StaleTemporariesOfTheProgramsFilesAreRemovedAndNothingElse) {
  orv::paths::configure(ORV_RESOURCES_DIR, "", "en");
  TempDir t;
  for (char const* name : {"games.json.Xy12Zq.tmp", "Orvane recovery key Zoe.txt.a1B2c3.tmp", "notes.tmp",
                           "foo.json.ABCDEF.tmp", "photo.resize.tmp", "settings.json.tmp", "settings.json"})
    writeFile(t / name, "half");
  fs::create_directory(t / "games.json.Folder.tmp");
  fs::create_symlink(t / "missing", t / "streams.json.Qw3rTy.tmp");
  fs::create_symlink(t / "settings.json", t / "link.Ab12Cd.tmp");
  EXPECT_EQ(orv::removeStaleTemporaries(t.path()),
            (std::vector<std::string>{"Orvane recovery key Zoe.txt.a1B2c3.tmp", "games.json.Xy12Zq.tmp"}));
  EXPECT_EQ(entriesOf(t.path()),
            (std::vector<std::string>{"foo.json.ABCDEF.tmp", "games.json.Folder.tmp", "link.Ab12Cd.tmp", "notes.tmp",
                                      "photo.resize.tmp", "settings.json", "settings.json.tmp",
                                      "streams.json.Qw3rTy.tmp"}));
  EXPECT_TRUE(orv::removeStaleTemporaries(t / "missing").empty());
}

// The program's files an older version left readable by others are
// narrowed; the player's own files keep the mode they have.
TEST(OwnFiles, OnlyTheProgramsFilesAreTightened) {
  orv::paths::configure(ORV_RESOURCES_DIR, "", "en");
  TempDir t;
  for (char const* name : {"games.json", "Orvane recovery key Zoe.txt", "my.tmp", "notes.txt"}) {
    writeFile(t / name, "x");
    ::chmod((t / name).c_str(), 0644);
  }
  // A file its owner may only write is narrowed too; what stands under a
  // name of the program's without being a file of it (a link to the
  // player's file, a pipe) is left as it is and never waited on.
  writeFile(t / "streams.json", "x");
  ::chmod((t / "streams.json").c_str(), 0266);
  fs::create_symlink(t / "notes.txt", t / "settings.json");
  ASSERT_EQ(::mkfifo((t / "debug.txt").c_str(), 0644), 0);
  orv::tightenOwnFiles(t.path());
  EXPECT_EQ(permissionsOf(t / "games.json"), 0600u);
  EXPECT_EQ(permissionsOf(t / "Orvane recovery key Zoe.txt"), 0600u);
  EXPECT_EQ(permissionsOf(t / "streams.json"), 0200u);
  EXPECT_EQ(permissionsOf(t / "my.tmp"), 0644u);
  EXPECT_EQ(permissionsOf(t / "notes.txt"), 0644u) << "the link's target is the player's";
  EXPECT_EQ(permissionsOf(t / "debug.txt"), 0644u);
}

}  // namespace
