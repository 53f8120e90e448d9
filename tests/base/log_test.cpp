#include "base/log.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "support/pipe_in_the_way.h"
#include "support/temp_dir.h"

using orv::test::readFile;
using orv::test::TempDir;

TEST(Log, PrefixFormat) {
  EXPECT_EQ(orv::log::prefix(75.5, 0x2a), "   75.500 [002a] ");
  EXPECT_EQ(orv::log::prefix(123456.25, 0xbeef), "123456.250 [beef] ");
}

TEST(Log, OpenTruncatesAndDropsEarlierLines) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::test::writeFile(t / "data/debug.txt", "old contents\n");
  orv::log::open();
  EXPECT_EQ(readFile(t / "data/debug.txt"), "");
  orv::log::write("audio: hello");
  std::string text = readFile(t / "data/debug.txt");
  ASSERT_EQ(text.size(), 17u + 12u + 1u);
  EXPECT_EQ(text.substr(9, 2), " [");
  EXPECT_EQ(text.substr(17), "audio: hello\n");
}

// The log tells what the player did and with whom: its owner's only, even
// when an older run left it readable by all.
TEST(Log, TheFileIsReadableByItsOwnerOnly) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::test::writeFile(t / "data/debug.txt", "old contents\n");
  std::filesystem::permissions(t / "data/debug.txt", std::filesystem::perms(0666));
  orv::log::open();
  orv::log::write("test: a line");
  EXPECT_EQ(std::filesystem::status(t / "data/debug.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The header is made last but read first: the lines written while it was
// being gathered wait behind it, in their order.
TEST(Log, TheHeaderComesFirstAndTheLinesWrittenMeanwhileFollow) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  orv::log::holdForHeader();
  orv::log::write("audio: one");
  orv::log::write("audio: two");
  EXPECT_EQ(readFile(t / "data/debug.txt"), "");
  orv::log::header("api: header");
  orv::log::write("audio: three");
  orv::log::header("api: a second header is ignored");
  std::vector<std::string> texts;
  std::string const text = readFile(t / "data/debug.txt");
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    texts.push_back(text.substr(at + 17, end - at - 17));
  EXPECT_EQ(texts, (std::vector<std::string>{"api: header", "audio: one", "audio: two", "audio: three"}));
}

TEST(Log, WholeLinesFromManyThreads) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int n = 0; n < 200; ++n) orv::log::write("test: " + std::string(50, 'x'));
    });
  for (auto& th : threads) th.join();
  std::string text = readFile(t / "data/debug.txt");
  std::size_t lines = 0, pos = 0;
  while ((pos = text.find('\n', pos)) != std::string::npos) {
    ++lines;
    ++pos;
  }
  EXPECT_EQ(lines, 800u);
  EXPECT_EQ(text.size(), 800u * (17 + 56 + 1));
}

TEST(Log, UnwritableDataFolderLeavesLogClosed) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  orv::log::write("test: before");
  std::string const before = readFile(t / "data/debug.txt");

  orv::test::writeFile(t / "file", "x");
  for (char const* unwritable : {"file", "file/data"}) {
    orv::paths::configure(t.path(), t / unwritable, "en");
    orv::log::open();
    orv::log::write("test: nothing");
  }
  EXPECT_EQ(readFile(t / "data/debug.txt"), before) << "the earlier log is closed, not written on";
  EXPECT_EQ(readFile(t / "file"), "x");
  std::vector<std::string> entries;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(t.path()))
    entries.push_back(std::filesystem::relative(entry.path(), t.path()).string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"data", "data/debug.txt", "file"})) << "no log file appears";
}

// A debug.txt that is no regular file of the folder is left as it is and
// the log stays closed, with a reason for the player: opening a pipe once
// held the program at its start, and a link would take the lines elsewhere.
TEST(Log, OnlyARegularFileOfTheFolderIsOpenedAndNeverWaitedOn) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  std::filesystem::create_directories(t / "data");
  orv::test::writeFile(t / "elsewhere.txt", "kept");
  auto const debug = t / "data/debug.txt";
  struct Case {
    char const* name;
    std::function<void()> put;
    std::string why;
  };
  Case const cases[] = {
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", debug); }, "a link"},
      {"a link to a file", [&] { std::filesystem::create_symlink(t / "elsewhere.txt", debug); }, "a link"},
      {"a folder", [&] { std::filesystem::create_directory(debug); }, "a folder"},
  };
  for (Case const& c : cases) {
    c.put();
    orv::log::open();
    orv::log::write("test: nothing");
    EXPECT_FALSE(orv::log::isOpen()) << c.name;
    EXPECT_EQ(orv::log::refusal(), c.why) << c.name;
    std::filesystem::remove(debug);
  }
  {
    orv::test::PipeInTheWay pipe(debug);
    orv::log::open();
    orv::log::write("test: nothing");
    EXPECT_FALSE(pipe.heldSomeone()) << "the log waited on a pipe";
    EXPECT_FALSE(orv::log::isOpen());
    EXPECT_EQ(orv::log::refusal(), "not a regular file");
  }
  EXPECT_EQ(readFile(t / "elsewhere.txt"), "kept");
  std::filesystem::remove(debug);
  orv::log::open();
  EXPECT_TRUE(orv::log::isOpen());
  EXPECT_EQ(orv::log::refusal(), "");
}

// Text from outside reaches the file as one line that runs nothing in a
// terminal: every control character and stray byte is written as a code.
TEST(Log, ControlCharactersAreWrittenAsCodesOneLinePerCall) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  struct Case {
    std::string text;
    std::string written;
  } const cases[] = {
      {"radio: Now playing: \x1b]0;owned\x07 FM", "radio: Now playing: \\x1b]0;owned\\x07 FM"},
      {"chat: Ann: one\r\ntwo\nthree", "chat: Ann: one\\x0d\\x0atwo\\x0athree"},
      {std::string("name: a\0b\x7f\tc", 12), "name: a\\x00b\\x7f\\x09c"},
      {"title: \xc2\x9b" "31m and \x9b" "31m", "title: \\u009b31m and \\x9b31m"},
      {"title: Caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5", "title: Caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5"},
  };
  for (Case const& c : cases) orv::log::write(c.text);
  std::string const text = readFile(t / "data/debug.txt");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at + 17, end - at - 17));
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].written);
}

// On a full disk the log is open but its lines are lost: they are counted,
// so that nobody tells the player a reason is in debug.txt when it is not;
// a new log starts the count again.
TEST(Log, LinesThatCannotBeWrittenAreCounted) {
  TempDir t;
  orv::paths::configure(t.path(), t / "data", "en");
  int const full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  orv::log::openOn(full);
  EXPECT_TRUE(orv::log::isOpen());
  orv::log::write("data: games.json not saved: write: No space left on device");
  orv::log::holdForHeader();
  orv::log::write("test: held");
  EXPECT_EQ(orv::log::linesLost(), 1u) << "a held line is not lost yet";
  orv::log::header("api: header");
  EXPECT_EQ(orv::log::linesLost(), 2u) << "the header and what it held are lost at once";

  orv::log::open();
  orv::log::write("test: written");
  EXPECT_EQ(orv::log::linesLost(), 0u);
  EXPECT_NE(readFile(t / "data/debug.txt").find("test: written"), std::string::npos);
}
