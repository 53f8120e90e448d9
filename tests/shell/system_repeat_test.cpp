// The keyboard's repeat settings as each place in the system tells them,
// each asked through a fake: the console, the X server, the desktop's
// settings, and the first of them that answers.

#include "system_repeat.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "support/x_server.h"

namespace orv::shell {
namespace {

using namespace std::chrono_literals;

TEST(SystemRepeat, TheConsoleTellsItsDelayAndPeriod) {
  ConsoleRepeat console([](int& delay, int& period) {
    delay = 250;
    period = 33;
    return true;
  });
  EXPECT_EQ(console.read(), (RepeatSettings{250ms, 33ms, true}));
  ConsoleRepeat notAConsole([](int&, int&) { return false; });
  EXPECT_EQ(notAConsole.read(), std::nullopt);
}

TEST(SystemRepeat, TheXServerOfTheDisplayNamedTellsItsRate) {
  std::string asked;
  auto server = [&](std::optional<XRepeat::Answer> answer) {
    return [&asked, answer](std::string const& display) {
      asked = display;
      return answer;
    };
  };
  EXPECT_EQ(XRepeat(":1", server(XRepeat::Answer{660, 40, true})).read(), (RepeatSettings{660ms, 40ms, true}));
  EXPECT_EQ(asked, ":1");
  EXPECT_EQ(XRepeat(":1", server(XRepeat::Answer{660, 40, false})).read(), (RepeatSettings{0ms, 0ms, false}));
  EXPECT_EQ(XRepeat(":1", server(std::nullopt)).read(), std::nullopt) << "no server there";
  asked.clear();
  EXPECT_EQ(XRepeat("", server(XRepeat::Answer{660, 40, true})).read(), std::nullopt);
  EXPECT_EQ(asked, "") << "no display named, none asked";
}

TEST(SystemRepeat, OverSshOnlyAForwardedDisplayIsThePlayersKeyboard) {
  struct Case {
    char const* display;
    bool overSsh;
    char const* asked;
  };
  Case const cases[] = {{":0", false, ":0"},
                        {"localhost:10.0", false, "localhost:10.0"},
                        {":0", true, ""},  // the screen of the machine logged into
                        {":1.0", true, ""},
                        {"unix:0", true, ""},
                        {"localhost:10.0", true, "localhost:10.0"},  // forwarded by ssh -X
                        {"", true, ""}};
  for (Case const& c : cases)
    EXPECT_EQ(keyboardsDisplay(c.display, c.overSsh), c.asked) << c.display << (c.overSsh ? " over ssh" : "");
}

TEST(SystemRepeat, TheXServerIsAskedInAChildAndWhatItPrintsGoesNowhere) {
  // No server at this display: no answer, and nothing printed (the test
  // program's standard error would show it).
  testing::internal::CaptureStderr();
  EXPECT_EQ(XRepeat::throughXlib()(":93"), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SystemRepeat, AnXServerNoOtherProgramUsesTellsItsFiguresAtTheFirstAsk) {
  // An X server with no client resets itself when its last one leaves, and
  // takes no connection meanwhile: a question that connects twice must not
  // leave it alone between the two. (A desktop's server always has clients;
  // a test display often has none.)
  for (int round = 0; round < 5; ++round) {
    test::XServer x("", {"-ardelay", "250", "-arinterval", "30"});
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    auto const answer = XRepeat::throughXlib()(x.display());
    ASSERT_TRUE(answer.has_value()) << "round " << round;
    EXPECT_EQ(answer->delayMs, 250u);
    EXPECT_EQ(answer->intervalMs, 30u);
    EXPECT_TRUE(answer->on);
  }
}

TEST(SystemRepeat, TheDesktopsSettingsCountWhereThatDesktopRuns) {
  using Keys = std::map<std::string, long>;
  Keys const gnome{{"org.gnome.desktop.peripherals.keyboard/delay", 1200},
                   {"org.gnome.desktop.peripherals.keyboard/repeat-interval", 300},
                   {"org.gnome.desktop.peripherals.keyboard/repeat", 1}};
  Keys const mate{{"org.mate.peripherals-keyboard/delay", 500},
                  {"org.mate.peripherals-keyboard/rate", 25},
                  {"org.mate.peripherals-keyboard/repeat", 1}};
  Keys gnomeOff = gnome;
  gnomeOff["org.gnome.desktop.peripherals.keyboard/repeat"] = 0;
  Keys both = gnome;
  both.insert(mate.begin(), mate.end());
  struct Case {
    char const* desktop;
    Keys keys;
    std::optional<RepeatSettings> read;
  };
  Case const cases[] = {
      {"GNOME", gnome, RepeatSettings{1200ms, 300ms, true}},
      {"ubuntu:GNOME", both, RepeatSettings{1200ms, 300ms, true}},
      {"MATE", both, RepeatSettings{500ms, 40ms, true}},  // 25 repeats a second
      {"GNOME", gnomeOff, RepeatSettings{0ms, 0ms, false}},
      {"MATE", gnome, std::nullopt},  // its schema is not installed
      {"KDE", both, std::nullopt},
      {"", both, std::nullopt},
  };
  for (Case const& c : cases) {
    DesktopRepeat desktop(c.desktop, [&](char const* schema, char const* key) -> std::optional<long> {
      auto const it = c.keys.find(std::string(schema) + "/" + key);
      return it == c.keys.end() ? std::nullopt : std::optional<long>(it->second);
    });
    EXPECT_EQ(desktop.read(), c.read) << c.desktop;
  }
}

class Fixed : public RepeatSource {
 public:
  Fixed(std::optional<RepeatSettings> answer, int& asked) : answer_(answer), asked_(asked) {}
  std::optional<RepeatSettings> read() override {
    ++asked_;
    return answer_;
  }

 private:
  std::optional<RepeatSettings> answer_;
  int& asked_;
};

TEST(SystemRepeat, TheFirstSourceThatAnswersCounts) {
  int asked[3] = {};
  std::vector<std::unique_ptr<RepeatSource>> sources;
  sources.push_back(std::make_unique<Fixed>(std::nullopt, asked[0]));
  sources.push_back(std::make_unique<Fixed>(RepeatSettings{660ms, 40ms, true}, asked[1]));
  sources.push_back(std::make_unique<Fixed>(RepeatSettings{500ms, 30ms, true}, asked[2]));
  FirstAnswer first(std::move(sources));
  EXPECT_EQ(first.read(), (RepeatSettings{660ms, 40ms, true}));
  EXPECT_EQ(asked[0], 1);
  EXPECT_EQ(asked[1], 1);
  EXPECT_EQ(asked[2], 0);
}

}  // namespace
}  // namespace orv::shell
