// Orvane installed as a package would install it: `cmake --install` into a
// staging folder (DESTDIR), the installed terminal host started from there,
// the desktop files checked by the desktop's own validators, and the Debian
// package's contents listed and checked by lintian.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "orvane_process.h"
#include "support/temp_dir.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// A command's exit status, with what it printed kept for the failure message.
struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult run(std::string const& command) {
  CommandResult result;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t const n = std::fread(buffer, 1, sizeof buffer, pipe.get())) result.output.append(buffer, n);
  int const status = ::pclose(pipe.release());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quoted(fs::path const& path) { return "'" + path.string() + "'"; }

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (ORV_SANITIZED) return;
    stage_ = new TempDir;
    installed_ = run("DESTDIR=" + quoted(stage_->path()) + " " + quoted(CMAKE_COMMAND) + " --install " +
                     quoted(ORV_BINARY_DIR) + " --prefix /usr");
  }
  static void TearDownTestSuite() {
    delete stage_;
    stage_ = nullptr;
  }
  void SetUp() override {
    // Packaging is checked once, in the normal build.
    if (ORV_SANITIZED) GTEST_SKIP() << "installed from the normal build only";
    ASSERT_EQ(installed_.status, 0) << installed_.output;
  }

  static fs::path prefix() { return stage_->path() / "usr"; }

  static inline TempDir* stage_ = nullptr;
  static inline CommandResult installed_;
};

TEST_F(Installed, PutsTheProgramsResourcesAndDesktopFilesUnderThePrefix) {
  for (char const* file : {"games/orvane", "share/orvane/Lang/en.txt", "share/orvane/Lang/fr.txt",
                           "share/orvane/Manual/en/orvane.html", "share/orvane/credits.txt",
                           "share/man/man6/orvane.6.gz", "share/doc/orvane/copyright",
                           "share/doc/orvane/changelog.Debian.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
  for (char const* folder : {"share/orvane/Sounds", "share/orvane/Words"})
    EXPECT_FALSE(fs::is_empty(prefix() / folder)) << folder;
  // Nothing links back into the build or source tree.
  for (auto const& entry : fs::recursive_directory_iterator(prefix() / "share" / "orvane"))
    EXPECT_FALSE(entry.is_symlink()) << entry.path();

  // The copyright file names every recording the sounds were made from.
  std::string const copyright = readFile(prefix() / "share/doc/orvane/copyright");
  std::string const credits = readFile(prefix() / "share/orvane/credits.txt");
  for (std::size_t at = 0; (at = credits.find("\nSounds/", at)) != std::string::npos; ++at) {
    std::string const sound = credits.substr(at + 1, credits.find('\n', at + 1) - at - 1);
    EXPECT_NE(copyright.find("usr/share/orvane/" + sound), std::string::npos) << sound;
  }
  EXPECT_EQ(copyright.find("@RECORDINGS@"), std::string::npos) << copyright;

  if (!fs::exists(prefix() / "games" / "orvane-desktop")) GTEST_SKIP() << "the desktop window is not built";
  fs::path const entry = prefix() / "share/applications/org.orvane.Orvane.desktop";
  fs::path const metainfo = prefix() / "share/metainfo/org.orvane.Orvane.metainfo.xml";
  EXPECT_TRUE(fs::is_regular_file(prefix() / "share/icons/hicolor/scalable/apps/org.orvane.Orvane.svg"));
  EXPECT_TRUE(fs::is_regular_file(prefix() / "share/man/man6/orvane-desktop.6.gz"));

  CommandResult const desktop = run("desktop-file-validate " + quoted(entry));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "") << "warnings too";
  CommandResult const appstream = run("appstreamcli validate --no-net " + quoted(metainfo));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  EXPECT_EQ(readFile(metainfo).find('@'), std::string::npos) << "the version is filled in";
}

// The installed program finds its resources as ../share/orvane from where it
// stands, whatever the prefix, and plays: the welcome, then the main menu.
TEST_F(Installed, TheInstalledTerminalHostReachesTheMainMenu) {
  TempDir home;
  Orvane orvane(home.path(), {"--no-speech-dispatcher"}, {}, prefix() / "games" / "orvane");
  ASSERT_TRUE(orvane.started());
  reachMainMenu(orvane);
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  EXPECT_EQ(orvane.output().find("resources were not found"), std::string::npos) << orvane.output();
  std::string const log = readFile(home / "data" / "orvane" / "debug.txt");
  EXPECT_NE(log.find("resources " + (prefix() / "share" / "orvane").string()), std::string::npos) << log;
}

// Both programs name their version on one line, list their options, and
// their manual pages say so.
TEST_F(Installed, TheProgramsAnswerVersionAndHelpAsTheirManualPagesSay) {
  for (char const* program : {"orvane", "orvane-desktop"}) {
    fs::path const path = prefix() / "bin" / program;
    if (!fs::exists(path)) continue;  // the desktop window is not built
    CommandResult const version = run(quoted(path) + " --version");
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.output, std::string(program) + " " ORV_VERSION "\n");
    CommandResult const help = run(quoted(path) + " --help");
    EXPECT_EQ(help.status, 0) << program;
    for (char const* option : {"-h, --help", "--version", "--no-speech-dispatcher", "--server URL"})
      EXPECT_NE(help.output.find(option), std::string::npos) << program << " " << option;
    std::string const page = readFile(prefix() / "share/man/man6" / (std::string(program) + ".6"));
    EXPECT_NE(page.find("\\-\\-version"), std::string::npos) << program;
  }
}

TEST_F(Installed, TheDebianPackageHoldsTheInstalledFilesAndItsLibraries) {
  TempDir out;
  CommandResult const packed = run(std::string(CPACK_COMMAND) + " -G DEB --config " +
                         quoted(fs::path(ORV_BINARY_DIR) / "CPackConfig.cmake") + " -B " + quoted(out.path()));
  ASSERT_EQ(packed.status, 0) << packed.output;
  fs::path deb;
  for (auto const& entry : fs::directory_iterator(out.path()))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << packed.output;
  EXPECT_EQ(deb.filename().string().rfind("orvane_", 0), 0u) << deb;

  CommandResult const files = run("dpkg-deb --contents " + quoted(deb));
  ASSERT_EQ(files.status, 0) << files.output;
  std::printf("%s", files.output.c_str());
  for (char const* file : {"./usr/games/orvane", "./usr/share/orvane/Lang/en.txt", "./usr/share/man/man6/orvane.6.gz",
                           "./usr/share/doc/orvane/copyright", "./usr/share/doc/orvane/changelog.Debian.gz"})
    EXPECT_NE(files.output.find(file), std::string::npos) << file;

  // Its dependencies come from the programs' libraries.
  CommandResult const depends = run("dpkg-deb --field " + quoted(deb) + " Depends");
  EXPECT_NE(depends.output.find("libsdl2"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("libopus"), std::string::npos) << depends.output;
  // Packaged from the sources, with a Debian revision, as its changelog says.
  CommandResult const version = run("dpkg-deb --field " + quoted(deb) + " Version");
  EXPECT_NE(version.output.find('-'), std::string::npos) << version.output;
  CommandResult const recommends = run("dpkg-deb --field " + quoted(deb) + " Recommends");
  EXPECT_NE(recommends.output.find("xdg-utils"), std::string::npos) << recommends.output;

  // What a Debian packager would reject: no error from lintian (its
  // warnings and notes are printed).
  if (run("command -v lintian").status != 0) GTEST_SKIP() << "lintian is not installed (tools/deps.sh test)";
  CommandResult const lint = run("lintian --fail-on error --no-tag-display-limit " + quoted(deb));
  std::printf("lintian:\n%s", lint.output.c_str());
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
  EXPECT_NE(lint.output.rfind("E: ", 0), 0u) << lint.output;
}

}  // namespace
}  // namespace orv::test
