/*
 * Checks how configure, the folder getters and sound work together over throwaway folders.
 * configure sets state that the later getters read, so each test calls it first with paths inside
 * its own TempDir. dataDir creates its folder on demand, and sound remembers its answers until
 * configure runs again.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orv::test::TempDir;
using orv::test::writeFile;

TEST(Paths, FoldersAndLanguage) {
  TempDir t;
  orv::paths::configure(t / "app", t / "data/deep", "fr");
  EXPECT_EQ(orv::paths::langDir(), t / "app" / "Lang");
  EXPECT_EQ(orv::paths::soundsDir(), t / "app" / "Sounds");
  EXPECT_EQ(orv::paths::wordsDir(), t / "app" / "Words");
  // configure alone makes no new folder; the dataDir call on the next line does, missing parent
  // included, so this check has to come first.
  EXPECT_FALSE(fs::exists(t / "data/deep"));
  EXPECT_EQ(orv::paths::dataDir(), t / "data/deep");
  EXPECT_TRUE(fs::is_directory(t / "data/deep"));
  // Recovery keys and private histories live there: the owner's alone.
  EXPECT_EQ(fs::status(t / "data/deep").permissions(), fs::perms::owner_all);
  fs::permissions(t / "data/deep", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  // No dataDir call stands between the widening to 0755 and the check, so configure itself must
  // bring an existing folder back to 0700.
  orv::paths::configure(t / "app", t / "data/deep", "fr");
  EXPECT_EQ(fs::status(t / "data/deep").permissions(), fs::perms::owner_all) << "tightened at start";
  EXPECT_EQ(orv::paths::systemLanguage(), "fr");
  // An empty language leaves the earlier one in force.
  orv::paths::configure(t / "app", t / "data", "");
  EXPECT_EQ(orv::paths::systemLanguage(), "fr");
}

TEST(Paths, DataDirThatCannotBeCreatedIsReturnedAllTheSame) {
  TempDir t;
  // A plain file where a parent folder is needed makes the creation fail.
  writeFile(t / "file", "x");
  orv::paths::configure(t / "app", t / "file/data", "en");
  EXPECT_EQ(orv::paths::dataDir(), t / "file/data");
}

TEST(Paths, SoundResolvesExtensionsInOrderAndCaches) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  auto sounds = orv::paths::soundsDir();
  writeFile(sounds / "Menus/select.wav", "w");
  writeFile(sounds / "Menus/move.ogg", "o");
  writeFile(sounds / "Menus/move.wav", "w");
  EXPECT_EQ(orv::paths::sound("Menus/select"), sounds / "Menus/select.wav");
  EXPECT_EQ(orv::paths::sound("Menus/move"), sounds / "Menus/move.ogg");
  // A dot in the name is kept; no file gives the bare name.
  EXPECT_EQ(orv::paths::sound("a.b"), sounds / "a.b");
  // The miss above was remembered as well, so a file that turns up later is not seen before the
  // next configure.
  writeFile(sounds / "a.b.flac", "f");
  EXPECT_EQ(orv::paths::sound("a.b"), sounds / "a.b") << "answers are cached";
  // Deleting a resolved file keeps the answer until configure runs again.
  fs::remove(sounds / "Menus/move.ogg");
  EXPECT_EQ(orv::paths::sound("Menus/move"), sounds / "Menus/move.ogg");
  orv::paths::configure(t.path(), t / "data", "en");
  EXPECT_EQ(orv::paths::sound("Menus/move"), sounds / "Menus/move.wav");
  EXPECT_EQ(orv::paths::sound("a.b"), sounds / "a.b.flac");
}
