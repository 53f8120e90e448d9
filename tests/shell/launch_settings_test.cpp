/*
 * Checks how the program's language, data folder and resource folder follow from values passed in
 * as arguments. The locale and data tests need no files, while the resource tests build real
 * folders in a temporary directory, since that search depends on what exists.
 */
#include "launch_settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace orv::shell {
namespace {

// The code is cut to two letters and lowercased, not looked up: "x" stays "x". C and POSIX, with
// or without an encoding, and an empty or null locale fall back to "en".
TEST(LaunchSettings, TakesTheTwoLetterLanguageOfTheLocale) {
  struct Case {
    char const* locale;
    char const* language;
  } const cases[] = {
      {"de_DE.UTF-8", "de"}, {"fr_FR", "fr"}, {"pt_BR.utf8", "pt"}, {"en_GB@euro", "en"}, {"es", "es"},
      {"x", "x"},            {"C", "en"},     {"C.UTF-8", "en"},    {"POSIX", "en"},      {"", "en"},
      {nullptr, "en"},       {"DE_de", "de"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.locale ? c.locale : "(none)");
    EXPECT_EQ(languageOf(c.locale), c.language);
  }
}

TEST(LaunchSettings, DataFolderFollowsXdgDataHome) {
  EXPECT_EQ(dataFolder("/data", "/home/ann"), std::filesystem::path("/data/orvane"));
  EXPECT_EQ(dataFolder(nullptr, "/home/ann"), std::filesystem::path("/home/ann/.local/share/orvane"));
  EXPECT_EQ(dataFolder("", "/home/ann"), std::filesystem::path("/home/ann/.local/share/orvane"));
  // A relative XDG_DATA_HOME is invalid and ignored.
  EXPECT_EQ(dataFolder("rel", "/home/ann"), std::filesystem::path("/home/ann/.local/share/orvane"));
}

TEST(LaunchSettings, ResourcesBesideTheProgramInTheBuildTreeOrUnderThePrefix) {
  test::TempDir dir;
  // Installed: <prefix>/bin/orvane finds <prefix>/share/orvane, whatever the prefix.
  std::filesystem::create_directories(dir / "build" / "shell");
  // Folders are added from the lowest rank to the highest, so each new one has to win over those
  // already there. Created in the opposite order, the later checks would not show which place
  // comes first.
  std::filesystem::create_directories(dir / "build" / "share" / "orvane");
  EXPECT_EQ(resourceFolder(dir / "build" / "shell"), dir / "build" / "share" / "orvane");

  std::filesystem::create_directories(dir / "build" / "resources");
  EXPECT_EQ(resourceFolder(dir / "build" / "shell"), dir / "build" / "resources");

  std::filesystem::create_directories(dir / "build" / "shell" / "resources");
  EXPECT_EQ(resourceFolder(dir / "build" / "shell"), dir / "build" / "shell" / "resources");
  EXPECT_TRUE(findResources(dir / "build" / "shell").found);
}

TEST(LaunchSettings, AMissingResourceFolderNamesEveryPlaceLookedIn) {
  test::TempDir dir;
  ResourceSearch const search = findResources(dir / "bin");
  EXPECT_FALSE(search.found);
  // Even a failed search names a folder, the first place tried, so found has to be checked before
  // the folder is used.
  EXPECT_EQ(search.folder, dir / "bin" / "resources");
  EXPECT_EQ(notFoundLine(search), "Orvane's resources were not found; looked in " + (dir / "bin" / "resources").string() +
                                      ", " + (dir / "resources").string() + " and " +
                                      (dir / "share" / "orvane").string() + ".");
}

}  // namespace
}  // namespace orv::shell
