#include "base/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

using Kind = orv::FileRefusal::Kind;

// Only a regular file up to the size given is read, and never waited on: a
// pipe without a writer, a device, a folder or a file one byte too large is
// refused at once with the reason.
TEST(RegularFile, OnlyARegularFileUpToItsSizeIsReadAndNothingWaits) {
  orv::test::TempDir t;
  orv::test::writeFile(t / "ten.txt", "0123456789");
  orv::test::writeFile(t / "empty.txt", "");
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(t / "ten.txt", t / "link.txt");
  std::filesystem::create_symlink(t / "pipe", t / "link to pipe");
  struct Case {
    std::filesystem::path file;
    std::size_t max;
    std::optional<std::string> text;
    Kind kind;
    int error;
  } const cases[] = {
      {t / "ten.txt", 10, "0123456789", {}, 0},
      {t / "ten.txt", 9, std::nullopt, Kind::TooLarge, 0},
      {t / "empty.txt", 0, "", {}, 0},
      {t / "link.txt", 10, "0123456789", {}, 0},
      {t / "pipe", 10, std::nullopt, Kind::NotAFile, 0},
      {t / "link to pipe", 10, std::nullopt, Kind::NotAFile, 0},
      {t.path(), 10, std::nullopt, Kind::NotAFile, 0},
      {"/dev/zero", 10, std::nullopt, Kind::NotAFile, 0},
      {t / "missing", 10, std::nullopt, Kind::Unreadable, ENOENT},
      {t / "ten.txt" / "inside", 10, std::nullopt, Kind::Unreadable, ENOTDIR},
  };
  for (Case const& c : cases) {
    orv::FileRefusal refusal{Kind::Unreadable, -1};
    std::optional<std::string> const text = orv::readRegularFile(c.file, c.max, &refusal);
    EXPECT_EQ(text, c.text) << c.file;
    if (c.text) continue;
    EXPECT_EQ(refusal.kind, c.kind) << c.file;
    EXPECT_EQ(refusal.error, c.error) << c.file;
  }
}

}  // namespace
