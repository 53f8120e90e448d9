// One program per data folder: the lock is taken once per process, refused
// while another program has it, and free again once that program is gone.

#include "base/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orv::FolderHold;
using orv::test::TempDir;

namespace {

// Holds the folder's lock as another program would: its own open file.
int lockAsAnotherProgram(fs::path const& folder) {
  fs::create_directories(folder);
  int const fd = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  return fd;
}

TEST(DataFolderLock, HeldOncePerProcessUnderAnyOfItsNames) {
  TempDir t;
  fs::path const folder = t / "share" / "orvane";
  EXPECT_FALSE(orv::holdsDataFolder(folder));
  EXPECT_EQ(orv::holdDataFolder(folder), FolderHold::Held);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "made as the core makes it";
  EXPECT_EQ(orv::holdDataFolder(folder), FolderHold::Held) << "a second core of this process";
  fs::create_directory_symlink(folder, t / "link");
  EXPECT_EQ(orv::holdDataFolder(t / "link"), FolderHold::Held);
  EXPECT_TRUE(orv::holdsDataFolder(t / "link"));
  EXPECT_FALSE(orv::holdsDataFolder(t / "share"));

  // Another program finds it taken.
  int const other = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST(DataFolderLock, RefusedWhileAnotherProgramHasItAndFreeOnceItIsGone) {
  TempDir t;
  fs::path const folder = t / "orvane";
  int const other = lockAsAnotherProgram(folder);
  EXPECT_EQ(orv::holdDataFolder(folder), FolderHold::Busy);
  EXPECT_FALSE(orv::holdsDataFolder(folder));
  ::close(other);

  // A program that ends however it ends leaves no lock behind.
  pid_t const child = ::fork();
  if (child == 0) {
    int const fd = ::open((folder / "orvane.lock").c_str(), O_RDWR);
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(orv::holdDataFolder(folder), FolderHold::Held);
}

// What stands at the lock's name but is no lock file of ours is never opened
// through: it is replaced by one, the lock is taken on that, and a second
// program still finds the folder taken.
TEST(DataFolderLock, AStrangeLockFileIsReplacedNeverFollowed) {
  struct Planted {
    char const* what;
    std::function<void(fs::path const& lock, fs::path const& elsewhere)> plant;
    char const* elsewhereAfter;  // nullptr: nothing may be made there
  };
  Planted const cases[] = {
      {"a link to a file elsewhere", [](fs::path const& lock, fs::path const& elsewhere) {
         orv::test::writeFile(elsewhere, "not the program's");
         fs::create_symlink(elsewhere, lock);
       },
       "not the program's"},
      {"a dangling link", [](fs::path const& lock, fs::path const& elsewhere) { fs::create_symlink(elsewhere, lock); },
       nullptr},
      {"a pipe", [](fs::path const& lock, fs::path const&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, nullptr},
      {"an empty folder", [](fs::path const& lock, fs::path const&) { fs::create_directory(lock); }, nullptr},
      {"another user's file", [](fs::path const& lock, fs::path const&) {
         orv::test::writeFile(lock, "");
         ::chmod(lock.c_str(), 0666);
         // Only the superuser may give a file away; others plant nothing.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(lock.c_str(), 4321, ::getegid()), 0);
         }
       },
       nullptr},
  };
  for (Planted const& planted : cases) {
    SCOPED_TRACE(planted.what);
    TempDir t;
    fs::path const folder = t / "orvane";
    fs::path const lock = folder / "orvane.lock";
    fs::create_directories(folder);
    planted.plant(lock, t / "elsewhere");
    if (HasFatalFailure()) return;

    EXPECT_EQ(orv::holdDataFolder(folder), FolderHold::Held);
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (planted.elsewhereAfter) {
      EXPECT_EQ(orv::test::readFile(t / "elsewhere"), planted.elsewhereAfter);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(t / "elsewhere"))) << "nothing made through the link";
    }

    int const other = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "a second program finds it taken";
    ::close(other);
  }
}

// A lock that cannot be taken is no success: the caller learns why. A
// folder of the lock's name that holds something is the player's.
TEST(DataFolderLock, WhatCannotBeLockedIsNotHeldAndSaysWhy) {
  TempDir t;
  orv::test::writeFile(t / "file", "x");
  orv::test::writeFile(t / "orvane" / "orvane.lock" / "kept.txt", "the player's");
  struct Case {
    fs::path folder;
    std::string reason;
  } const cases[] = {
      {t / "file" / "orvane", std::strerror(ENOTDIR)},
      {t / "orvane", std::string("orvane.lock: ") + std::strerror(EISDIR)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.folder.string());
    std::string reason;
    EXPECT_EQ(orv::holdDataFolder(c.folder, &reason), FolderHold::Unlockable);
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(orv::holdsDataFolder(c.folder));
  }
  EXPECT_EQ(orv::test::readFile(t / "orvane" / "orvane.lock" / "kept.txt"), "the player's")
      << "a folder that holds anything is never removed";
}

}  // namespace
