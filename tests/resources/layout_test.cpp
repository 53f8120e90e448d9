// The assembled resource folder: its folders, the manual's pages, and the
// credits of every recording converted into it.

#include <gtest/gtest.h>

#include <sstream>

#include "base/paths.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

fs::path res() { return ORV_RESOURCES_DIR; }

struct Recording {
  std::string sound, package, file, licence;
};

// Blank lines and lines starting with # are skipped, and a row counts only with exactly seven
// cells. getline yields no cell after a final tab, so a row whose seventh cell is empty splits
// into six and is left out.
std::vector<Recording> recordings() {
  std::vector<Recording> out;
  std::istringstream in(orv::test::readFile(fs::path(ORV_SOURCE_DIR) / "resources/Sounds/recordings.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() == 7) out.push_back({cells[0], cells[1], cells[2], cells[5]});
  }
  return out;
}

}  // namespace

TEST(ResourceFolder, HoldsTheFoldersTheCoreReads) {
  // Points the path functions at the assembled folder first; the checks below go through them, as
  // the core does.
  orv::paths::configure(res(), fs::temp_directory_path(), "en");
  for (auto const& dir : {orv::paths::langDir(), orv::paths::soundsDir(), orv::paths::wordsDir()})
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
  EXPECT_TRUE(fs::is_regular_file(orv::paths::langDir() / "en.txt"));
  EXPECT_TRUE(fs::is_regular_file(orv::paths::langDir() / "fr.txt"));
  EXPECT_TRUE(fs::is_regular_file(orv::paths::wordsDir() / "en.txt"));
  EXPECT_TRUE(fs::is_regular_file(orv::paths::wordsDir() / "fr.txt"));
}

TEST(ResourceFolder, TheManualHasItsMainPageChangesAndAPagePerGame) {
  for (char const* page : {"orvane", "changes", "archery", "blackjack", "hen_sprint", "poker", "president",
                           "hangman"}) {
    fs::path file = res() / "Manual/en" / (std::string(page) + ".html");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_NE(orv::test::readFile(file).find("<title>"), std::string::npos) << file;
  }
  // A French player is pointed to French pages, the changes apart.
  for (auto const& entry : fs::directory_iterator(res() / "Manual/en")) {
    if (entry.path().stem() == "changes") continue;
    fs::path const file = res() / "Manual/fr" / entry.path().filename();
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    std::string const text = orv::test::readFile(file);
    EXPECT_NE(text.find("<html lang=\"fr\">"), std::string::npos) << file;
    EXPECT_NE(text.find("<title>"), std::string::npos) << file;
  }
}

TEST(ResourceFolder, CreditsNameEveryConvertedRecording) {
  auto rows = recordings();
  // With no rows the loop below would check nothing and the test would pass for the wrong reason.
  ASSERT_FALSE(rows.empty());
  std::string credits = orv::test::readFile(res() / "credits.txt");
  ASSERT_FALSE(credits.empty());
  int converted = 0;
  for (auto const& r : rows) {
    // A recording whose package is not installed leaves its sound synthesised.
    if (!fs::is_regular_file(r.file)) continue;
    ++converted;
    // The whole entry must match, line break and indent included, so this text has to change
    // together with whatever writes the credits.
    std::string entry = "Sounds/" + r.sound + ".ogg\n  from " + r.file + " (Debian package " + r.package;
    EXPECT_NE(credits.find(entry), std::string::npos) << r.sound << " is not credited";
    // Looked for anywhere in the credits, so recordings under one licence are satisfied by a
    // single mention.
    EXPECT_NE(credits.find("licence " + r.licence), std::string::npos) << r.licence;
  }
  // When no source recording was found, the credits must say so in words.
  if (converted == 0) {
    EXPECT_NE(credits.find("every sound is synthesised"), std::string::npos);
  }
}
