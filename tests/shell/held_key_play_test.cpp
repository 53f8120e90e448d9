// A terminal without key releases, faked: bytes fed at their times through
// the key reader, the held-key timing and the key table into a real core,
// as the terminal host does. A held key is one press (archery neither shoots
// at a repeat nor draws again, a hen hops once, a menu keeps moving but
// chooses once), its end lets the bow go, and presses by hand 150 ms apart
// stay two presses.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "frame/input.h"
#include "key_actions.h"
#include "key_input.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

constexpr char const* kSpaceKey = " ";
constexpr char const* kDownKey = "\x1b[B";
constexpr char const* kUpKey = "\x1b[A";
constexpr char const* kEnterKey = "\r";

class FakeTerminal {
 public:
  explicit FakeTerminal(TestHost& host) : host_(host) { orv_set_key_releases(host.handle(), 0); }

  // One press by hand, `after` from now.
  void press(std::string const& bytes, Millis after = 0ms) { script_.emplace(now_ + after, bytes); }
  // A key held for `length` from now: auto-repeat after half a second,
  // then every 33 ms.
  void hold(std::string const& bytes, Millis length) {
    press(bytes);
    for (Millis at = 500ms; at < length; at += 33ms) press(bytes, at);
  }
  // Time goes by in 5 ms steps: the bytes due are read, what the time
  // settles is taken, and the core runs its frame.
  void run(Millis length) {
    for (Millis const end = now_ + length; now_ < end;) {
      now_ += 5ms;
      auto const due = script_.upper_bound(now_);
      for (auto it = script_.begin(); it != due; ++it) take(input_.feed(it->second, at(it->first)));
      script_.erase(script_.begin(), due);
      take(input_.expire(at(now_)));
      host_.tick(0.005);
    }
  }

 private:
  shell::KeyInput::Time at(Millis t) const { return shell::KeyInput::Time{} + t; }
  void take(std::vector<shell::TermEvent> const& events) {
    for (shell::TermEvent const& e : events) {
      if (e.type != shell::TermEvent::Type::Key) continue;
      for (shell::ActionEvent const& a : actions_.onKey(e.key))
        orv_input(host_.handle(), a.action, a.down ? 1 : 0, a.repeat ? 1 : 0);
    }
  }

  TestHost& host_;
  shell::KeyInput input_;
  shell::KeyActions actions_;
  Millis now_{0};
  std::multimap<Millis, std::string> script_;
};

void toMainMenu(TestHost& host) {
  host.start();
  host.press(actions::Activate);
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));
}

TEST(HeldKeyPlay, AMenuMovesOnAHeldArrowAndChoosesOnceOnAHeldEnter) {
  TestHost host;
  toMainMenu(host);
  if (HasFatalFailure()) return;
  FakeTerminal terminal(host);
  int const last = static_cast<int>(host.display().lines.size()) - 1;
  ASSERT_GE(last, 3);

  terminal.press(kDownKey);
  terminal.run(300ms);
  EXPECT_EQ(host.display().selected, 1) << "one press, one line";
  terminal.press(kDownKey);
  terminal.press(kDownKey, 150ms);
  terminal.run(1s);
  EXPECT_EQ(host.display().selected, 3) << "two presses by hand, two lines";

  terminal.press("\x1b[H");  // Home
  terminal.run(300ms);
  ASSERT_EQ(host.display().selected, 0);
  terminal.hold(kDownKey, 3s);
  terminal.run(3500ms);
  EXPECT_EQ(host.display().selected, last) << "a held arrow keeps moving";

  // Enter held on the games line opens that menu, and nothing in it.
  host.press(actions::First);
  int const games = [&] {
    auto const lines = host.display().lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == host.phrase("platform.games")) return static_cast<int>(i);
    return -1;
  }();
  ASSERT_GE(games, 0);
  for (int i = 0; i < games; ++i) host.press(actions::Down);
  host.tick();
  std::string const mainTitle = host.display().title;
  terminal.hold(kEnterKey, 3s);
  terminal.run(3500ms);
  std::string const opened = host.display().title;
  EXPECT_NE(opened, mainTitle);
  EXPECT_EQ(host.display().selected, 0);
  // One press would have done the same.
  host.press(actions::Back);
  host.tick();
  ASSERT_EQ(host.display().title, mainTitle);
  terminal.press(kEnterKey);
  terminal.run(500ms);
  EXPECT_EQ(host.display().title, opened);
}

TEST(HeldKeyPlay, AHenHopsOnceForAHeldArrowAndTwiceForTwoPresses) {
  TestHost host;
  toMainMenu(host);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("hen_sprint.name")));
  host.press(actions::Activate);  // skips the introduction
  host.tick();
  ASSERT_NE(host.log().find("hen sprint: run"), std::string::npos);
  FakeTerminal terminal(host);

  // The core logs each press and release that is not a repeat; a hen hops
  // when the key is let go.
  auto const count = [&](std::string const& what) {
    std::string const log = host.log();
    int n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  std::string const up = "input: action " + std::to_string(actions::Up) + " up";
  terminal.hold(kUpKey, 3s);
  terminal.run(3500ms);
  EXPECT_EQ(count(up), 1) << "a held key is one press";
  EXPECT_NE(host.log().find("hen sprint: row 1,"), std::string::npos) << host.log();
  EXPECT_EQ(host.log().find("hen sprint: row 2,"), std::string::npos) << "one hop";

  terminal.press(kUpKey);
  terminal.press(kUpKey, 150ms);
  terminal.run(1s);
  EXPECT_EQ(count(up), 3) << "two presses by hand, two hops";
  EXPECT_EQ(host.log().find("hen sprint: caught"), std::string::npos);
}

orv_target target(TestHost& host) {
  orv_target t{};
  orv_display_get_target(host.handle(), &t);
  return t;
}

TEST(HeldKeyPlay, ArcheryDrawsOnceForAHoldAndShootsWhenItIsLetGo) {
  TestHost host;
  toMainMenu(host);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_create")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.category_skill")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("archery.game")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.level_beginner")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.table_start")));
  FakeTerminal terminal(host);
  std::string const yourArrow = host.opening("archery.online_your_arrow");
  auto const ready = [&](int n) {
    return host.tickUntil([&] { return host.saidStarting(yourArrow + std::to_string(n)); }, 30, 0.01);
  };
  ASSERT_TRUE(ready(1));

  // Held through the draw and the aim, for three seconds: one draw, no
  // shot at a repeat; the shot when the key is let go.
  terminal.hold(kSpaceKey, 3s);
  terminal.run(2900ms);
  EXPECT_TRUE(target(host).aiming) << "still aiming while the key is held";
  EXPECT_EQ(target(host).arrowsLeft, 3);
  terminal.run(300ms);
  EXPECT_FALSE(target(host).aiming) << "shot when let go";
  host.clearCalls();
  ASSERT_TRUE(ready(2));
  EXPECT_EQ(target(host).arrowsLeft, 2);

  // Two presses by hand 150 ms apart: the second comes while the bow is
  // drawn and does nothing; a press once it is drawn shoots.
  terminal.press(kSpaceKey);
  terminal.press(kSpaceKey, 150ms);
  terminal.run(1500ms);
  EXPECT_TRUE(target(host).aiming);
  EXPECT_EQ(target(host).arrowsLeft, 2);
  terminal.press(kSpaceKey);
  terminal.run(200ms);
  EXPECT_FALSE(target(host).aiming);
  host.clearCalls();
  ASSERT_TRUE(ready(3));

  // Let go before the bow is drawn: let down, no shot.
  terminal.hold(kSpaceKey, 700ms);
  terminal.run(1500ms);
  EXPECT_FALSE(target(host).aiming);
  EXPECT_EQ(target(host).arrowsLeft, 1);
  // A single press still draws.
  terminal.press(kSpaceKey);
  terminal.run(1500ms);
  EXPECT_TRUE(target(host).aiming);
}

}  // namespace
}  // namespace orv::test
