// One program per data folder: the lock is taken once per process, refused
// while another program has it, and free again once that program is gone.

#include "base/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(DataFolderLock, AFolderThatCannotBeMadeCannotBeLocked) {
  TempDir t;
  orv::test::writeFile(t / "file", "x");
  EXPECT_EQ(orv::holdDataFolder(t / "file" / "orvane"), FolderHold::Unlockable);
  EXPECT_FALSE(orv::holdsDataFolder(t / "file" / "orvane"));
}

}  // namespace
