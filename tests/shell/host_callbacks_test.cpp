/*
 * Calls the terminal host's callbacks through the table that hostTable fills and checks what they
 * leave behind. The callbacks get table.context, the address of the test's HostState. Results show
 * in two places: files under state.dataDir, inside a temporary folder, and the notes, forms and
 * flags kept in the state. The saving and opening callbacks also answer 1 for done and 0 for
 * failed.
 */
#include "host_callbacks.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace orv::shell {
namespace {

// A separator, a newline and each pair of dots become one underscore, so none of these names can
// climb out of the folder. "../../.bashrc" turns "..", "/", ".." and "/" into four underscores and
// keeps ".bashrc". An empty name or a lone dot becomes "file", and UTF-8 bytes pass unchanged.
TEST(HostCallbacks, SafeFileNamesStayInTheDataFolder) {
  struct Case {
    char const* suggested;
    char const* name;
  } const cases[] = {
      {"History 2025-03-05 14-07.html", "History 2025-03-05 14-07.html"},
      {"../../.bashrc", "____.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b", "a_b"},
      {"..", "_"},
      {"....", "__"},
      {"a\nb", "a_b"},
      {".", "file"},
      {"", "file"},
      {"Cl\xc3\xa9 de secours.txt", "Cl\xc3\xa9 de secours.txt"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(safeFileName(c.suggested), c.name);
  }
}

// Google Test builds a new fixture for each test, so files and notes never carry over.
struct TerminalHost : ::testing::Test {
  test::TempDir dir;
  HostState state;
  orv_host table{};

  void SetUp() override {
    // The folder is only named here, not created: the first save has to make it, and a test can
    // put something else in its place.
    state.dataDir = dir / "data";
    table = hostTable(state);
  }
};

TEST_F(TerminalHost, OffersWhatATerminalCanAndLeavesTheRestOff) {
  EXPECT_EQ(table.context, &state);
  for (void const* given : {(void const*)table.show_caption, (void const*)table.open_settings,
                            (void const*)table.quit, (void const*)table.show_form, (void const*)table.copy_text,
                            (void const*)table.save_text_file, (void const*)table.open_file,
                            (void const*)table.vibrate, (void const*)table.save_history,
                            (void const*)table.stream_start, (void const*)table.stream_cancel,
                            (void const*)table.stream_resume,
                            (void const*)table.open_stream_window, (void const*)table.aac_create,
                            (void const*)table.aac_feed, (void const*)table.aac_destroy})
    EXPECT_NE(given, nullptr);
  // Printing only (no speech output): the core paces by its estimate.
  EXPECT_EQ(table.speak, nullptr);
  EXPECT_EQ(table.stop_speech, nullptr);
  for (void const* off : {(void const*)table.show_line, (void const*)table.net_connect,
                          (void const*)table.net_send_text, (void const*)table.net_close,
                          (void const*)table.net_send_binary, (void const*)table.store_read,
                          (void const*)table.store_write})
    EXPECT_EQ(off, nullptr);
}

TEST_F(TerminalHost, SavesFilesIntoTheDataFolderUnderASafeName) {
  EXPECT_EQ(table.save_history(table.context, "../History.html", "<html>h</html>"), 1);
  EXPECT_EQ(test::readFile(dir / "data" / "__History.html"), "<html>h</html>");
  // Uncleaned, the name would resolve to this path, one level above the data folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "History.html"));

  EXPECT_EQ(table.save_history(table.context, "../History.html", "<html>again</html>"), 1);
  EXPECT_EQ(test::readFile(dir / "data" / "__History.html"), "<html>again</html>") << "a history is replaced";
  // Each saved history is said with where it went, not only printed.
  ASSERT_EQ(state.notes.size(), 2u);
  // The note keeps a phrase key, and noteText puts the note's values into the phrase it is given.
  EXPECT_EQ(state.notes[1].text, "platform.history_saved_in");
  EXPECT_EQ(noteText(state.notes[1], "It is in the file {file}."),
            "It is in the file " + (dir / "data" / "__History.html").string() + ".");
}

// Gives only the permission bits, without the file type. If stat fails the answer is 0, which
// differs from 0600, so a missing file fails the check.
unsigned modeOf(std::filesystem::path const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A recovery key and a history of private messages are readable by their
// owner only, whatever the umask.
TEST_F(TerminalHost, KeyFilesAndHistoriesAreOwnerOnly) {
  // With a umask of 0 the file keeps exactly the mode it was created with; a umask of 077 would
  // turn 0666 into 0600 and hide the difference. The umask belongs to the whole process, so it is
  // put back afterwards.
  mode_t const before = ::umask(0);
  EXPECT_EQ(table.save_text_file(table.context, "Orvane recovery key Ann.txt", "k", nullptr, 0), 1);
  EXPECT_EQ(table.save_history(table.context, "History.html", "<html/>"), 1);
  ::umask(before);
  EXPECT_EQ(modeOf(dir / "data" / "Orvane recovery key Ann.txt"), 0600u);
  EXPECT_EQ(modeOf(dir / "data" / "History.html"), 0600u);
}

// A second account of the same name never replaces the first one's key:
// the new key takes the first free name, and the core is given that name.
// A file of the temporary's old name, which the program did not make, stays.
TEST_F(TerminalHost, AKeyFileIsNeverReplacedAndTheCoreIsGivenTheNameWritten) {
  std::string const name = "Orvane recovery key Ann.txt";
  test::writeFile(dir / "data" / (name + ".tmp"), "someone else's");
  std::string savedNames;
  for (char const* text : {"first", "second", "third"}) {
    // If the callback wrote no name, "unchanged" would show up in savedNames.
    char savedName[256] = "unchanged";
    EXPECT_EQ(table.save_text_file(table.context, name.c_str(), text, savedName, sizeof savedName), 1);
    savedNames += std::string(savedName) + "|";
  }
  EXPECT_EQ(savedNames, name + "|Orvane recovery key Ann (2).txt|Orvane recovery key Ann (3).txt|");
  EXPECT_EQ(test::readFile(dir / "data" / name), "first");
  EXPECT_EQ(test::readFile(dir / "data" / "Orvane recovery key Ann (2).txt"), "second");
  EXPECT_EQ(test::readFile(dir / "data" / "Orvane recovery key Ann (3).txt"), "third");
  EXPECT_EQ(test::readFile(dir / "data" / (name + ".tmp")), "someone else's");
  std::size_t files = 0;
  for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(dir / "data")) ++files;
  EXPECT_EQ(files, 4u) << "no temporary of its own is left";
  EXPECT_TRUE(state.notes.empty());

  // The save still answers 1: a buffer too short for the name does not make it fail.
  char tooSmall[4] = "";
  EXPECT_EQ(table.save_text_file(table.context, name.c_str(), "fourth", tooSmall, sizeof tooSmall), 1);
  EXPECT_STREQ(tooSmall, "") << "a name without room is left out, never cut";
}

TEST_F(TerminalHost, AFailedHistorySaveIsSaidAndAnsweredAsFailed) {
  // A plain file at the folder's path makes the save fail even for root, which taking away
  // permissions would not.
  test::writeFile(dir / "data", "a file where the folder should be");
  EXPECT_EQ(table.save_history(table.context, "History.html", "<html/>"), 0);
  ASSERT_EQ(state.notes.size(), 1u);
  EXPECT_EQ(state.notes[0].text, "platform.history_not_saved");
  EXPECT_TRUE(state.notes[0].phraseKey);
  // A failed key save only answers 0; unlike a history, it adds no note.
  EXPECT_EQ(table.save_text_file(table.context, "key.txt", "k", nullptr, 0), 0);
  EXPECT_EQ(state.notes.size(), 1u);
}

// Without a desktop the page is told as a manual page, with how to read it.
TEST_F(TerminalHost, WithoutADesktopAFileToOpenIsToldByItsPath) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(table.open_file(table.context, "/res/Manual/en/orvane.html"), 1);
  ASSERT_EQ(state.notes.size(), 1u);
  EXPECT_EQ(noteText(state.notes[0], "Manual page: {path}. Open it with w3m {path}."),
            "Manual page: /res/Manual/en/orvane.html. Open it with w3m /res/Manual/en/orvane.html.");
  EXPECT_EQ(table.open_file(table.context, ""), 0);
}

TEST_F(TerminalHost, QuitFormsAndSettingsWaitForTheLoop) {
  table.quit(table.context);
  EXPECT_TRUE(state.quitRequested);

  char const* labels[] = {"Name"};
  int const kinds[] = {0};
  char const* values[] = {"ann"};
  int const numbers[] = {0};
  // The last argument is a token kept with the form as given; the address of state is just a
  // recognisable value.
  table.show_form(table.context, "Sign in", 1, labels, kinds, values, numbers, &state);
  ASSERT_EQ(state.forms.size(), 1u);
  EXPECT_EQ(state.forms[0].token, &state);
  EXPECT_EQ(state.forms[0].fields[0].text, "ann");

  table.open_settings(table.context);
  EXPECT_TRUE(state.settingsMenu);
  EXPECT_TRUE(state.notes.empty());
}

}  // namespace
}  // namespace orv::shell
