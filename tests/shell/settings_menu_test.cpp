#include "settings_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv::shell {
namespace {

// The real core over a data folder of the test's own, and a player who
// answers the menu's prompts from a script.
class SettingsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core = orv_create(ORV_RESOURCES_DIR, (data / "orvane").c_str(), "en", nullptr);
  }

  void run(std::deque<std::optional<std::string>> script) {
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
    runSettingsMenu(core, io, data.path(), "en");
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
  run({line(2), file, std::nullopt});
  EXPECT_EQ(orv_get_volume(core, 3), 50);
  EXPECT_TRUE(toldLine(orv_phrase(core, "platform.settings_imported")));

  run({line(2), (data / "missing.json").string()});
  EXPECT_TRUE(toldLine(orv_phrase(core, "platform.settings_import_failed")));
  EXPECT_EQ(orv_get_volume(core, 3), 50);
}

TEST_F(SettingsMenuTest, AnswersThatFitNoLineShowTheListAgainAndChangeNothing) {
  run({"0", "99", "abc", "3", "-5", "", ""});
  EXPECT_EQ(orv_get_volume(core, 1), 100);
  // The list at the start and after each unfit answer.
  EXPECT_EQ(std::count(told.begin(), told.end(), "1. Language: English"), 4);
}

}  // namespace
}  // namespace orv::shell
