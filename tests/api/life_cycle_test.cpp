// Creating, starting, feeding and ticking the core through the host interface.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "api/host_output.h"
#include "base/data_file_writer.h"
#include "base/write_json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/paths.h"
#include "support/pipe_in_the_way.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "test_screens.h"
#include "support/build_paths.h"

namespace {

using orv::test::ScriptedScreen;
using orv::test::TestHost;

std::string phrase(TestHost& host, char const* key) { return orv_phrase(host.handle(), key); }

TEST(LifeCycle, ColdStartShowsTheFirstMenu) {
  TestHost host;
  EXPECT_EQ(orv_display_revision(host.handle()), 0u);
  EXPECT_EQ(orv_display_selected(host.handle()), -1);
  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick();

  auto d = host.display();
  EXPECT_EQ(d.revision, 1u);
  EXPECT_EQ(d.title, phrase(host, "platform.main_menu"));
  ASSERT_EQ(d.lines.size(), 6u);
  EXPECT_EQ(d.lines[0], phrase(host, "platform.games"));
  EXPECT_EQ(d.lines[5], phrase(host, "platform.quit"));
  EXPECT_EQ(d.selected, 0);
  // The title is spoken first and becomes the first subtitle.
  ASSERT_FALSE(host.textsOf("speak").empty());
  EXPECT_EQ(host.textsOf("speak")[0], d.title);
  EXPECT_EQ(d.subtitles, std::vector<std::string>{d.title});
  EXPECT_NE(host.log().find("screens: push, depth 1"), std::string::npos);
}

TEST(LifeCycle, AnUnchangedFrameKeepsTheRevisionAndTheStrings) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick(0.01, 500);  // the title and the first line have been spoken
  auto const before = host.display();
  char const* title = orv_display_title(host.handle());
  char const* line = orv_display_line(host.handle(), 1);
  host.tick(0.01, 10);
  EXPECT_EQ(host.display().revision, before.revision);
  EXPECT_EQ(orv_display_title(host.handle()), title);
  EXPECT_EQ(orv_display_line(host.handle(), 1), line);

  host.press(orv::actions::Down);
  host.tick();
  EXPECT_EQ(host.display().revision, before.revision + 1);
  EXPECT_EQ(host.display().selected, 1);
}

TEST(LifeCycle, ANewSubtitleAloneMovesTheRevision) {
  TestHost host;
  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick(0.01, 500);
  auto const before = host.display();
  host.handle()->speech->as(orv::Speech::Owner::host()).say("something new");
  host.tick();
  auto const after = host.display();
  EXPECT_EQ(after.revision, before.revision + 1);
  EXPECT_EQ(after.lines, before.lines);
  EXPECT_EQ(after.subtitles.back(), "something new");
}

// The first line of the debug log says what a fault report needs first,
// though the language and the sound are known only once the core is built.
TEST(LifeCycle, TheDebugLogBeginsWithWhatRunsWhereAndHow) {
  TestHost host;
  std::string const log = host.log();
  std::string const first = log.substr(0, log.find('\n'));
  EXPECT_NE(first.find("api: Orvane "), std::string::npos) << log;
  for (std::string const& part : {", data " + host.dataDir().string(), std::string(", resources "),
                                  std::string(", language en"), std::string(", sound: ")})
    EXPECT_NE(first.find(part), std::string::npos) << part << " in " << first;
  EXPECT_EQ(log.find("api: Orvane ", first.size()), std::string::npos) << "one header";
}

// The data folder holds recovery keys and private histories: made 0700, an
// older one tightened at start with the program's files in it, the
// temporaries an interrupted save of one of them left removed by the program
// that holds the folder, and the settings (per-person volumes) written 0600.
// Whatever else the player keeps there stays as it is, name and mode.
TEST(LifeCycle, TheDataFolderAndTheProgramsFilesAreTheOwnersOnly) {
  orv::test::TempDir root;
  auto const modeOf = [](std::filesystem::path const& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
  };
  std::filesystem::path const fresh = root / "fresh" / "orvane";
  orv_create(ORV_RESOURCES_DIR, fresh.c_str(), "en", nullptr);
  EXPECT_EQ(modeOf(fresh), 0700u);

  std::filesystem::path const old = root / "old";
  std::filesystem::create_directories(old / "saved");
  ::chmod(old.c_str(), 0755);
  struct Name {
    char const* name;
    bool programs;  // a file of the program's: tightened, and removed when a temporary
    bool temporary;
  };
  Name const names[] = {
      {"settings.json.Ab12Cd.tmp", true, true},
      {"games.json.x7Y2pQ.tmp", true, true},
      {"streams.json.000000.tmp", true, true},
      {"account.json.zzzzzz.tmp", true, true},
      {"Orvane recovery key Zoe.txt.Zz90aa.tmp", true, true},
      {"Orvane history 2026-12-01 10-00.html.Qq12Ww.tmp", true, true},
      {"Clé de récupération Orvane Zoé (2).txt.abcDEF.tmp", true, true},
      {"games.json", true, false},
      {"games.json.bad", true, false},
      {"Orvane recovery key Zoe.txt", true, false},
      {"foo.json.ABCDEF.tmp", false, false},
      {"photo.resize.tmp", false, false},
      {"my.tmp", false, false},
      {"notes.tmp", false, false},
      {"my backup.tmp", false, false},
      {"keep.txt", false, false},
      {"games.json.Ab12C.tmp", false, false},
      {"games.json.Ab-2Cd.tmp", false, false},
      {"debug.txt.Ab12Cd.tmp", false, false},
      {"games.json.bad.Ab12Cd.tmp", false, false},
      {".Ab12Cd.tmp", false, false},
  };
  for (Name const& n : names) {
    orv::test::writeFile(old / n.name, "content");
    ::chmod((old / n.name).c_str(), 0644);
  }
  orv::test::writeFile(root / "elsewhere.txt", "not the program's");
  ::chmod((root / "elsewhere.txt").c_str(), 0644);
  std::filesystem::create_symlink(root / "elsewhere.txt", old / "link.txt");
  std::filesystem::create_symlink(root / "elsewhere.txt", old / "link.Ab12Cd.tmp");
  std::filesystem::create_symlink(root / "elsewhere.txt", old / "settings.json.Ab12Cd.tmp.link");
  std::filesystem::create_symlink(root / "elsewhere.txt", old / "games.json.Zz12Cd.tmp");
  EXPECT_STREQ(orv_claim_data_folder(ORV_RESOURCES_DIR, old.c_str(), "en"), "");
  orv_handle* h = orv_create(ORV_RESOURCES_DIR, old.c_str(), "en", nullptr);
  EXPECT_EQ(modeOf(old), 0700u);
  EXPECT_EQ(modeOf(root / "elsewhere.txt"), 0644u) << "a link's target is not the program's";
  std::string const log = orv::test::readFile(old / "debug.txt");
  for (Name const& n : names) {
    std::string const removed = std::string("api: removed ") + n.name + ", a temporary file left by an interrupted save";
    if (n.temporary) {
      EXPECT_FALSE(std::filesystem::exists(old / n.name)) << n.name;
      EXPECT_NE(log.find(removed), std::string::npos) << n.name;
      continue;
    }
    EXPECT_EQ(log.find(removed), std::string::npos) << n.name;
    EXPECT_EQ(orv::test::readFile(old / n.name), "content") << n.name;
    EXPECT_EQ(modeOf(old / n.name), n.programs ? 0600u : 0644u) << n.name;
  }
  for (char const* link : {"link.txt", "link.Ab12Cd.tmp", "settings.json.Ab12Cd.tmp.link", "games.json.Zz12Cd.tmp"})
    EXPECT_TRUE(std::filesystem::is_symlink(old / link)) << "a link is never the program's temporary: " << link;
  EXPECT_TRUE(std::filesystem::is_directory(old / "saved"));

  orv_set_volume(h, 1, 42);
  orv::flushDataFiles();
  ASSERT_TRUE(std::filesystem::exists(old / "settings.json"));
  EXPECT_EQ(modeOf(old / "settings.json"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(old / "settings.json.tmp"));
}

// Temporaries of a folder this process does not hold may be another
// program's save under way: they stay.
TEST(LifeCycle, OnlyTheProgramThatHoldsTheFolderRemovesItsTemporaries) {
  orv::test::TempDir root;
  std::filesystem::path const folder = root / "orvane";
  std::filesystem::create_directories(folder);
  orv::test::writeFile(folder / "games.json.Ab12Cd.tmp", "another program's save");
  int const other = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  orv_create(ORV_RESOURCES_DIR, folder.c_str(), "en", nullptr);
  EXPECT_EQ(orv::test::readFile(folder / "games.json.Ab12Cd.tmp"), "another program's save");
  ::close(other);
}

// A second program on a data folder gets the sentence to say, in the
// language chosen in that folder's settings, and leaves the folder as it
// was; the program that holds it is answered "" as often as it asks.
TEST(LifeCycle, ASecondProgramOnTheDataFolderIsToldSoInThePlayersLanguage) {
  orv::test::TempDir root;
  std::filesystem::path const folder = root / "orvane";
  std::filesystem::create_directories(folder);
  orv::test::writeFile(folder / "settings.json", R"({"language": "fr"})");
  int const other = ::open((folder / "orvane.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  std::string const said = orv_claim_data_folder(ORV_RESOURCES_DIR, folder.c_str(), "en");
  orv::Lang french;
  orv::paths::configure(ORV_RESOURCES_DIR, "", "en");
  french.load("fr");
  EXPECT_EQ(said, french.format("platform.already_running", {orv::Arg("folder", folder.string())}));
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"orvane.lock", "settings.json"})) << "no log, nothing written";
  EXPECT_EQ(orv::test::readFile(folder / "settings.json"), R"({"language": "fr"})");
  ::close(other);

  EXPECT_STREQ(orv_claim_data_folder(ORV_RESOURCES_DIR, folder.c_str(), "en"), "");
  EXPECT_STREQ(orv_claim_data_folder(ORV_RESOURCES_DIR, folder.c_str(), "en"), "") << "asked again";
}

// A folder whose lock cannot be taken is not shared either: the program is
// told why and ends, and nothing is written there.
TEST(LifeCycle, AFolderThatCannotBeLockedIsToldWithTheReason) {
  orv::test::TempDir root;
  std::filesystem::path const folder = root / "orvane";
  orv::test::writeFile(folder / "orvane.lock" / "kept.txt", "the player's");
  std::string const said = orv_claim_data_folder(ORV_RESOURCES_DIR, folder.c_str(), "en");
  orv::Lang english;
  orv::paths::configure(ORV_RESOURCES_DIR, "", "en");
  english.load("en");
  EXPECT_EQ(said, english.format("platform.folder_unlockable",
                                 {orv::Arg("folder", folder.string()), orv::Arg("reason", std::string("orvane.lock: ") + std::strerror(EISDIR))}));
  EXPECT_FALSE(std::filesystem::exists(folder / "debug.txt"));
}

// A host may end its process the moment orv_goodbye returns, or right after
// a setting it changes later: nothing is lost either way.
TEST(LifeCycle, NoSettingIsLostWhenTheProcessEndsAfterGoodbye) {
  orv::test::TempDir root;
  std::filesystem::path const folder = root / "orvane";
  pid_t const child = ::fork();
  if (child == 0) {
    orv_handle* h = orv_create(ORV_RESOURCES_DIR, folder.c_str(), "en", nullptr);
    orv_set_language(h, "fr");
    orv_goodbye(h);
    orv_set_confirm_quit(h, 0);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  std::string const saved = orv::test::readFile(folder / "settings.json");
  EXPECT_NE(saved.find(R"("language": "fr")"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"("confirmQuit": false)"), std::string::npos) << saved;
}

// A save that fails on the writer's thread (a table saved on leaving, after
// "Table saved." was said) is told to the player by the file's name, by the
// program: the entry of the menu the player opens next does not drop it. A
// folder in the file's way fails every save alike: told once.
TEST(LifeCycle, AFailedSaveIsToldByTheFilesNameWhateverScreenFollows) {
  TestHost host;
  orv::takeFailedSaves();
  std::filesystem::create_directory(host.dataDir() / "games.json");  // nothing can be renamed over it
  orv::test::writeFile(host.dataDir() / "games.json" / "inside", "x");
  host.tick(0.01, 5);
  for (int save = 0; save < 2; ++save) {
    host.handle()->storage.save();
    orv::flushDataFiles();
    host.tick(0.01);                  // the notice is queued
    host.press(ORV_ACTION_ACTIVATE);  // a menu entered at once after it
    host.press(ORV_ACTION_BACK);
    host.tick(1.0, 30);
  }
  auto const spoken = host.textsOf("speak");
  std::string const told = host.handle()->lang.format("platform.save_failed", {orv::Arg("file", "games.json")});
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1) << ::testing::PrintToString(spoken);
  EXPECT_NE(host.log().find("data: games.json not saved: refused: "), std::string::npos) << host.log();
}

// A settings file that is a folder from the start: the player hears that
// it cannot be saved, as of any other file, not only debug.txt; and once,
// however many changes follow.
TEST(LifeCycle, SettingsThatCannotBeSavedAreToldOnce) {
  orv::takeFailedSaves();
  TestHost host({.prepareData = [](std::filesystem::path const& data) {
    std::filesystem::create_directory(data / "settings.json");
  }});
  std::string const told = host.handle()->lang.format("platform.save_failed", {orv::Arg("file", "settings.json")});
  auto const toldTimes = [&] {
    auto const spoken = host.textsOf("speak");
    return std::count(spoken.begin(), spoken.end(), told);
  };
  host.start();
  host.press(ORV_ACTION_ACTIVATE);  // the welcome cut short: nothing saved yet
  for (int burst = 1; burst <= 2; ++burst) {
    for (int on : {0, 1, 0}) orv_set_border_sound(host.handle(), on);
    orv_set_output(host.handle(), "");
    orv::flushDataFiles();
    host.tick(1.0, 10);
    EXPECT_EQ(toldTimes(), 1) << burst << ::testing::PrintToString(host.textsOf("speak")) << host.log();
  }
}

// Where debug.txt could not be made, or its lines cannot be written (a full
// disk), "the reason is in debug.txt" would send the player nowhere: the
// reason is said itself.
TEST(LifeCycle, AFailedSaveWhoseReasonDebugTxtLacksIsToldWithItsReason) {
  struct Case {
    char const* name;
    std::function<void(std::filesystem::path const& data)> breakTheLog;
  };
  Case const cases[] = {
      {"no debug.txt",
       [](std::filesystem::path const& data) {
         std::filesystem::remove(data / "debug.txt");
         std::filesystem::create_directory(data / "debug.txt");
         orv::log::open();
       }},
      {"a full disk",
       [](std::filesystem::path const&) {
         int const full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
         ASSERT_GE(full, 0);
         orv::log::openOn(full);
       }},
  };
  for (Case const& c : cases) {
    TestHost host;
    orv::takeFailedSaves();
    c.breakTheLog(host.dataDir());
    std::filesystem::create_directory(host.dataDir() / "games.json");  // nothing can be renamed over it
    orv::test::writeFile(host.dataDir() / "games.json" / "inside", "x");
    host.handle()->storage.save();
    orv::flushDataFiles();
    host.tick(0.01, 5);
    auto const spoken = host.textsOf("speak");
    std::string const told = host.handle()->lang.format(
        "platform.save_failed_because", {orv::Arg("file", "games.json"), orv::Arg("reason", orv::writeFailureReason(orv::kNotRegularFile))});
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1) << c.name << ::testing::PrintToString(spoken);
    orv::log::open();  // the next test's log is whole again
  }
}

// A debug.txt that is no file of the folder (a pipe, a link to a device)
// once held the program at its start: it is left as it is, the player is
// told once, and the program runs without a log.
TEST(LifeCycle, ADebugTxtThatIsNoFileIsLeftAsideSaidOnceAndTheProgramRuns) {
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a link to /dev/zero");
    std::optional<orv::test::PipeInTheWay> trap;
    TestHost host({.prepareData = [&](std::filesystem::path const& data) {
      if (pipe) {
        trap.emplace(data / "debug.txt");
      } else {
        std::filesystem::create_symlink("/dev/zero", data / "debug.txt");
      }
    }});
    if (trap) {
      EXPECT_FALSE(trap->heldSomeone()) << "the start waited on a pipe";
    }
    trap.reset();
    EXPECT_FALSE(orv::log::isOpen());
    host.start();
    host.tick(0.01, 3);
    host.press(orv::actions::Activate);
    host.tick(1.0, 30);
    EXPECT_EQ(host.display().title, phrase(host, "platform.main_menu"));
    auto const spoken = host.textsOf("speak");
    // The reason itself: a read-only folder was once told as no plain file.
    std::string const told = host.handle()->lang.format(
        "platform.log_unavailable",
        {orv::Arg("folder", host.dataDir().string()), orv::Arg("reason", pipe ? "not a regular file" : "a link")});
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1) << ::testing::PrintToString(spoken);
    EXPECT_EQ(std::filesystem::symlink_status(host.dataDir() / "debug.txt").type(),
              pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
  }
  orv::log::open();
}

// A damaged settings.json is set aside before its first save replaces it,
// and the player hears so once, with where the copy is; the next saves say
// nothing.
TEST(LifeCycle, ADataFileSetAsideIsToldOnceWithWhereTheCopyIs) {
  TestHost host({.dataFiles = {{"settings.json", "{\"volume\": 3,"}}});
  host.start();
  host.tick(0.01, 3);
  for (int save = 0; save < 3; ++save) {
    host.handle()->settings.save();
    orv::flushDataFiles();
    host.tick(1.0, 20);
  }
  auto const spoken = host.textsOf("speak");
  std::string const told = host.handle()->lang.format(
      "platform.file_set_aside", {orv::Arg("file", "settings.json"),
                                  orv::Arg("copy", (host.dataDir() / "settings.json.bad").string())});
  EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1) << ::testing::PrintToString(spoken);
  EXPECT_EQ(orv::test::readFile(host.dataDir() / "settings.json.bad"), "{\"volume\": 3,");
}

TEST(LifeCycle, ASecondStartPushesNothing) {
  TestHost host;
  host.start();
  host.start();
  EXPECT_EQ(host.handle()->context->screens.size(), 1u);
}

TEST(LifeCycle, NonZeroFlagsCountAsTrue) {
  TestHost host;
  auto screen = std::make_unique<ScriptedScreen>();
  std::vector<orv::Input> seen;
  screen->onInput = [&](orv::Context&, orv::Input const& in) { seen.push_back(in); };
  host.handle()->context->push(std::move(screen));
  orv_input(host.handle(), 50, 2, 7);
  orv_input(host.handle(), 50, 0, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].action, 50);
  EXPECT_TRUE(seen[0].down);
  EXPECT_TRUE(seen[0].repeat);
  EXPECT_FALSE(seen[1].down);
  EXPECT_FALSE(seen[1].repeat);
}

TEST(LifeCycle, AnExceptionInAScreenIsLoggedAndTheCoreRunsOn) {
  TestHost host;
  auto screen = std::make_unique<ScriptedScreen>();
  int calls = 0;
  screen->onInput = [&](orv::Context&, orv::Input const& in) {
    ++calls;
    if (!in.down) return;
    if (in.action == 50) throw std::runtime_error("the deck is empty");
    if (in.action == 51) throw 42;
  };
  screen->name = "Table";
  host.handle()->context->push(std::move(screen));

  host.press(50);
  host.press(51);
  host.tick();
  EXPECT_EQ(calls, 4);
  std::string const log = host.log();
  EXPECT_NE(log.find("api: orv_input failed: the deck is empty\n"), std::string::npos);
  EXPECT_NE(log.find("api: orv_input failed\n"), std::string::npos);
  EXPECT_EQ(host.display().title, "Table");
}

TEST(LifeCycle, FailuresOfEveryScreenEntryPointAreCaught) {
  TestHost host;
  auto screen = std::make_unique<ScriptedScreen>();
  auto* raw = screen.get();
  raw->name = "Shown";
  host.handle()->context->push(std::move(screen));
  raw->onEnter = [](orv::Context&, bool) { throw std::runtime_error("enter"); };
  raw->onDisplay = [](orv::Context&, orv::Display&) { throw std::runtime_error("display"); };
  orv_refresh(host.handle());
  orv_update(host.handle(), 0.01);
  raw->onDisplay = nullptr;
  raw->onEnter = nullptr;
  orv_update(host.handle(), 0.01);
  std::string const log = host.log();
  EXPECT_NE(log.find("api: orv_refresh failed: enter"), std::string::npos);
  EXPECT_NE(log.find("api: orv_update failed: display"), std::string::npos);
  EXPECT_EQ(orv_display_revision(host.handle()), 1u);
  EXPECT_STREQ(orv_display_title(host.handle()), "Shown");
}

TEST(LifeCycle, ANullCallbackTableGivesAWorkingQuietHandle) {
  TestHost host({.nullTable = true});
  orv::Context& ctx = *host.handle()->context;
  EXPECT_TRUE(ctx.openSettings);
  EXPECT_TRUE(ctx.settingsChanged);
  EXPECT_FALSE(ctx.quit);
  EXPECT_FALSE(ctx.showForm);
  EXPECT_FALSE(ctx.openFile);
  EXPECT_FALSE(ctx.copyText);
  EXPECT_FALSE(ctx.saveHistory);
  EXPECT_FALSE(ctx.saveTextFile);
  EXPECT_FALSE(ctx.vibrateHost);
  EXPECT_FALSE(ctx.openStreamDialog);
  EXPECT_EQ(ctx.online, nullptr);
  EXPECT_EQ(ctx.streams, nullptr);

  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick(0.05, 100);
  ctx.openSettings();  // does nothing, safely
  EXPECT_EQ(host.display().title, orv_phrase(host.handle(), "platform.main_menu"));
  // Without a quit function the menu offers no quit line: only the
  // games alone, online play, the settings and the latency test.
  EXPECT_EQ(host.display().lines.size(), 4u);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 0u);
}

TEST(LifeCycle, NullFoldersAndLanguage) {
  orv::test::TempDir cwd;
  auto const previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  orv_handle* h = orv_create(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(orv::paths::appDir(), std::filesystem::path());
  EXPECT_EQ(orv::paths::systemLanguage(), "en");
  EXPECT_STREQ(orv_phrase(h, "platform.quit"), "platform.quit");
  orv_start(h);
  orv_input(h, orv::actions::Activate, 1, 0);  // a key cuts the welcome short
  orv_update(h, 0.01);
  EXPECT_EQ(orv_display_line_count(h), 4);  // games alone, online, settings, latency test
  std::filesystem::current_path(previous);
}

TEST(LifeCycle, AMissingResourceOrLanguageFolderIsLogged) {
  orv::test::TempDir t;
  orv::test::writeFile(t / "full/Lang/en.txt", "platform.quit = Quit\n");
  std::filesystem::create_directories(t / "bare");
  struct Case {
    std::filesystem::path resources;
    std::string line;  // "" for none
  };
  for (Case const& c : {Case{t / "nowhere", "api: the resource folder is missing: " + (t / "nowhere").string()},
                        Case{t / "bare", "api: the language folder is missing: " + (t / "bare/Lang").string()},
                        Case{t / "full", ""}}) {
    orv_create(c.resources.c_str(), (t / "data").c_str(), "en", nullptr);
    auto const lines = orv::test::logLines(t / "data/debug.txt", "api: the ");
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
        << c.resources;
  }
}

TEST(LifeCycle, HostEventsForUnknownHandlesAreIgnored) {
  TestHost host({.speech = orv::test::SpeechMode::Later});
  int notAHandle = 0;
  orv_speech_done(reinterpret_cast<orv_handle*>(&notAHandle), reinterpret_cast<void*>(1));
  EXPECT_EQ(notAHandle, 0);
  host.start();
  host.press(orv::actions::Activate);  // a key cuts the welcome short
  host.tick();
  ASSERT_EQ(host.pendingSpeech().size(), 1u);
  // The right token on the wrong handle does nothing either.
  orv_speech_done(reinterpret_cast<orv_handle*>(&notAHandle), host.pendingSpeech()[0]);
  EXPECT_EQ(host.handle()->hostOutput->pendingCount(), 1u);
}

TEST(LifeCycle, SocketCallbacksBringTheOnlineClientWithTheSecureStore) {
  struct {
    char const* name;
    std::function<void(orv_host&)> edit;
    bool online;
    bool store;
  } const cases[] = {
      {"every callback", [](orv_host&) {}, true, true},
      {"no secure store", [](orv_host& h) { h.store_write = nullptr; }, true, false},
      {"no close", [](orv_host& h) { h.net_close = nullptr; }, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host({.edit = c.edit});
    ApiInstance& h = *host.handle();
    EXPECT_EQ(h.online != nullptr, c.online);
    EXPECT_EQ(h.transport != nullptr, c.online);
    EXPECT_EQ(h.context->online, h.online.get());
    if (h.online) {
      EXPECT_EQ(static_cast<bool>(h.online->loadSession), c.store);
      EXPECT_EQ(static_cast<bool>(h.online->storeSession), c.store);
    }
  }
}

TEST(LifeCycle, ApplySettingsReloadsPhrasesOnlyWhenTheLanguageChanges) {
  TestHost host({.resourceFiles = {{"Lang/en.txt", "greeting = Hello\n"}, {"Lang/fr.txt", "greeting = Bonjour\n"}},
                 .projectLanguages = false});
  ApiInstance& h = *host.handle();
  EXPECT_STREQ(orv_phrase(&h, "greeting"), "Hello");
  h.settings.language = "fr";
  h.context->settingsChanged();
  EXPECT_STREQ(orv_phrase(&h, "greeting"), "Bonjour");

  orv::test::writeFile(host.resourceDir() / "Lang" / "fr.txt", "greeting = Salut\n");
  orv::api::applySettings(h);
  EXPECT_STREQ(orv_phrase(&h, "greeting"), "Bonjour");  // not read again
  h.settings.language = "";
  orv::api::applySettings(h);
  EXPECT_STREQ(orv_phrase(&h, "greeting"), "Hello");
}

TEST(LifeCycle, ApplySettingsCarriesTheBinauralSwitch) {
  TestHost host;
  ApiInstance& h = *host.handle();
  h.settings.binaural = false;
  orv::api::applySettings(h);
  EXPECT_FALSE(h.audio.binauralFlag().load());
  h.settings.binaural = true;
  orv::api::applySettings(h);
  EXPECT_TRUE(h.audio.binauralFlag().load());
}

}  // namespace
