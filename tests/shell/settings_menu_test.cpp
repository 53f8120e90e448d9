#include "settings_menu.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/api_instance.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "support/build_paths.h"

namespace orv::shell {
namespace {

// The real core over a data folder of the test's own, and a player who
// answers the menu's prompts from a script.
class SettingsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core = orv_create(ORV_RESOURCES_DIR, (data / "orvane").c_str(), "en", nullptr);
  }

  void run(std::deque<std::optional<std::string>> script) { runOn(core, std::move(script)); }

  void runOn(orv_handle* on, std::deque<std::optional<std::string>> script) {
    answers = std::move(script);
    FormIo io;
    io.tell = [this](std::string const& line) { told.push_back(line); };
    io.ask = [this](std::string const& prompt, bool) -> std::optional<std::string> {
      told.push_back("? " + prompt);
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
    io.yes = "Yes";
    io.no = "No";
    io.notYesNo = orv_phrase(on, "platform.answer_not_yes_no");
    io.notInRange = orv_phrase(on, "platform.answer_not_in_range");
    io.yesOrNo = orv_phrase(on, "platform.form_prompt_yes_no");
    io.range = orv_phrase(on, "platform.form_prompt_range");
    runSettingsMenu(on, io, data.path(), "en");
    EXPECT_TRUE(answers.empty()) << "the menu closed before the script ended";
  }

  bool toldLine(std::string const& line) const { return std::find(told.begin(), told.end(), line) != told.end(); }

  test::TempDir data;
  orv_handle* core = nullptr;
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> told;
};

TEST_F(SettingsMenuTest, EachTogglePlainlyFlipsAndAppliesAtOnce) {
  ASSERT_EQ(orv_get_border_sound(core), 1);
  ASSERT_EQ(orv_get_confirm_quit(core), 1);
  int const quitLine = orv_binaural_available(core) ? 13 : 12;
  run({"11", std::to_string(quitLine), ""});
  EXPECT_EQ(orv_get_border_sound(core), 0);
  EXPECT_EQ(orv_get_confirm_quit(core), 0);
  EXPECT_TRUE(toldLine("Sound at the ends of lists: No"));
  EXPECT_TRUE(toldLine("Ask before quitting: No"));
}

TEST_F(SettingsMenuTest, ExportRestoreAndImportRoundTrip) {
  int const restore = orv_binaural_available(core) ? 14 : 13;
  auto line = [&](int offset) { return std::to_string(restore + offset); };
  std::string const file = (data / "mine.json").string();
  // Music to 50 and exported; the defaults restored (asked first: no, then
  // yes); the export imported again.
  run({"7", "50", line(1), file, line(0), "No", line(0), "Yes"});
  EXPECT_EQ(orv_get_volume(core, 3), 35) << "the default music volume";
  EXPECT_TRUE(toldLine("Settings exported to " + file + "."));
  run({line(2), file, std::nullopt});
  EXPECT_EQ(orv_get_volume(core, 3), 50);
  EXPECT_TRUE(toldLine("Settings imported from " + file + "."));

  // A refusal says why; a named pipe nobody writes into is refused at once.
  test::writeFile(data / "notes.json", "{}");
  ASSERT_EQ(::mkfifo((data / "pipe.json").c_str(), 0600), 0);
  struct Refused {
    char const* file;
    std::string told;
  } const refused[] = {
      {"notes.json", orv_phrase(core, "platform.settings_import_failed")},
      {"pipe.json", orv_phrase(core, "platform.settings_import_not_file")},
      {"missing.json", "This file could not be imported; the reason: " + std::string(std::strerror(ENOENT)) + "."},
  };
  for (Refused const& r : refused) {
    run({line(2), (data / r.file).string()});
    EXPECT_TRUE(toldLine(r.told)) << r.file;
  }
  EXPECT_EQ(orv_get_volume(core, 3), 50);
}

// A file already there is replaced only when the player says so.
TEST_F(SettingsMenuTest, ExportAsksBeforeReplacingAFile) {
  int const exportLine = (orv_binaural_available(core) ? 14 : 13) + 1;
  std::string const file = (data / "existing.txt").string();
  test::writeFile(file, "the player's own");
  std::string const question = "? " + file + " is there already. Replace it, Yes or No: ";
  run({std::to_string(exportLine), file, "No", ""});
  EXPECT_TRUE(toldLine(question));
  EXPECT_EQ(test::readFile(file), "the player's own");
  told.clear();
  run({std::to_string(exportLine), file, "Yes", ""});
  EXPECT_TRUE(toldLine(question));
  EXPECT_NE(test::readFile(file).find("\"kind\""), std::string::npos) << "replaced by the settings";
  EXPECT_TRUE(toldLine("Settings exported to " + file + "."));
}

// An answer that fits no line, or no volume, changes nothing and is told
// why, with the numbers that would fit, before the prompt comes again.
TEST_F(SettingsMenuTest, AnswersThatFitNothingSayWhyAndChangeNothing) {
  int const lines = orv_binaural_available(core) ? 16 : 15;
  auto const why = [](std::string const& typed, int low, int high) {
    return typed + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ". Type one in that range.";
  };
  run({"0", "99", "abc", "3", "150", "abc", "-5", "", ""});
  EXPECT_EQ(orv_get_volume(core, 1), 100);
  for (std::string const typed : {"0", "99", "abc"}) EXPECT_TRUE(toldLine(why(typed, 1, lines))) << typed;
  for (std::string const typed : {"150", "abc", "-5"}) EXPECT_TRUE(toldLine(why(typed, 0, 100))) << typed;
  // The list at the start and after each answer that fits no line.
  EXPECT_EQ(std::count(told.begin(), told.end(), "1. Language: English"), 4);
  auto const volumePrompt = std::find_if(told.begin(), told.end(), [](auto const& l) { return l.starts_with("? Effects"); });
  ASSERT_NE(volumePrompt, told.end());
  EXPECT_EQ(*(volumePrompt + 1), why("150", 0, 100)) << "said before the prompt comes again";
}

// A new language reads the whole menu again in it at once, under its name.
TEST_F(SettingsMenuTest, ANewLanguageReadsTheMenuAgainInIt) {
  run({"1", "2", ""});
  auto const french = std::find(told.begin(), told.end(), "1. Langue: Fran\xc3\xa7" "ais");
  ASSERT_NE(french, told.end()) << "the list again, in French, with no other answer typed";
  EXPECT_EQ(*(french - 1), "R\xc3\xa9glages") << "under the menu's name in French";
  EXPECT_FALSE(toldLine("Who may send me messages: Everyone")) << "no privacy away from the server";
}

// Signed in to the scripted game server, the menu shows the online privacy
// with the window's words; each change goes to the server as the window's
// does, and a second change made before the server's answer is read keeps
// the first.
TEST_F(SettingsMenuTest, SignedInThePrivacyIsShownAndEachChangeReachesTheServer) {
  using namespace std::chrono_literals;
  test::GameServer server;
  test::TestHost host;
  test::ServerLink link{host, server};
  server.addAccount("Ann", "pw");
  auto pump = [&] {
    host.tick(0.002);
    std::this_thread::sleep_for(2ms);
  };
  host.start();
  orv_handle* const h = host.handle();
  h->online->connect("en");
  ASSERT_TRUE(server.waitFor([&] { return h->online->status == net::Status::Connected; }, 10s, pump));
  h->online->login("Ann", "pw", false);
  ASSERT_TRUE(server.waitFor([&] { return orv_privacy_known(h) != 0; }, 10s, pump));

  int const first = orv_binaural_available(h) ? 14 : 13;  // who may send me messages
  // Messages: nobody (1); joins: my friends (3).
  runOn(h, {std::to_string(first), "1", std::to_string(first + 2), "3", ""});
  EXPECT_TRUE(toldLine(std::to_string(first) + ". Who may send me messages: Everyone"));
  EXPECT_TRUE(toldLine(std::to_string(first + 4) + ". Who may see my tables: My friends"));
  EXPECT_TRUE(toldLine("Who may send me messages: Nobody"));
  EXPECT_TRUE(toldLine("Who may join my table: My friends"));

  ASSERT_TRUE(server.waitFor([&] { return server.received("set_privacy").size() == 2; }, 10s, pump));
  nlohmann::json const last = server.received("set_privacy").back();
  EXPECT_EQ(last["messages"], 0) << "the first change is kept";
  EXPECT_EQ(last["joins"], 2);
  EXPECT_EQ(last["invites"], 1);
  ASSERT_TRUE(server.waitFor([&] { return orv_get_privacy(h, 2) == 2; }, 10s, pump));
  EXPECT_EQ(orv_get_privacy(h, 0), 0);
}

}  // namespace
}  // namespace orv::shell
