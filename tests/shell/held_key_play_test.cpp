// A terminal without key releases, faked: bytes fed at their times through
// the key reader, the held-key timing and the key table into a real core,
// as the terminal host does, each event dated by when it was made. A held
// key is one press whatever its repeat rate (archery neither shoots at a
// repeat nor draws again, a hen hops once, a menu keeps moving but chooses
// and goes back once), its end lets the bow go, presses by hand 150 ms
// apart stay two presses, a held Enter that opens a typed line never
// reaches it, and the latency test hears presses when they were made.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/api_instance.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "key_actions.h"
#include "key_input.h"
#include "support/test_host.h"
#include "typed_line.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

constexpr char const* kSpaceKey = " ";
constexpr char const* kDownKey = "\x1b[B";
constexpr char const* kUpKey = "\x1b[A";
constexpr char const* kEnterKey = "\r";
constexpr char const* kEscapeKey = "\x1b";

// The repeat intervals of the terminals tried: common ones and the slow
// one of an accessibility setting.
constexpr Millis kRepeatRates[] = {25ms, 50ms, 60ms, 120ms};

class FakeTerminal {
 public:
  explicit FakeTerminal(TestHost& host) : host_(host) { orv_set_key_releases(host.handle(), 0); }

  // One press by hand, `after` from now.
  void press(std::string const& bytes, Millis after = 0ms) { script_.emplace(now_ + after, bytes); }
  // A key held for `length` from now: auto-repeat after `delay`, then
  // every `every`.
  void hold(std::string const& bytes, Millis length, Millis every = 33ms, Millis delay = 500ms) {
    press(bytes);
    for (Millis at = delay; at < length; at += every) press(bytes, at);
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
  Millis now() const { return now_; }

  // The typed line a form of the core opened, as the terminal host asks
  // it: the keys go to it until it ends, and then answer the form.
  std::optional<shell::TypedLine> const& line() const { return line_; }
  int formsShown() const { return static_cast<int>(host_.callsOf("show_form").size()); }
  std::vector<std::optional<std::string>> const& linesEnded() const { return ended_; }

 private:
  shell::KeyInput::Time at(Millis t) const { return shell::KeyInput::Time{} + t; }
  void take(std::vector<shell::TermEvent> const& events) {
    for (shell::TermEvent const& e : events) {
      if (line_) {
        line_->take(e);
        if (line_->done()) endLine();
        continue;
      }
      if (e.type != shell::TermEvent::Type::Key) continue;
      double const age = std::chrono::duration<double>(at(now_) - e.at).count();
      for (shell::ActionEvent const& a : actions_.onKey(e.key)) {
        int const forms = formsShown();
        orv_input_late(host_.handle(), a.action, a.down ? 1 : 0, a.repeat ? 1 : 0, age);
        if (formsShown() > forms) line_.emplace(false, input_.inHand());
      }
    }
  }
  void endLine() {
    ended_.push_back(line_->result());
    std::string const text = line_->result().value_or("");
    std::vector<char const*> texts(8, text.c_str());
    std::vector<int> numbers(8, 0);
    bool const ok = line_->result().has_value();
    line_.reset();
    orv_form_done(host_.handle(), host_.callsOf("show_form").back().token, ok ? 1 : 0, texts.data(), numbers.data());
  }

  TestHost& host_;
  shell::KeyInput input_;
  shell::KeyActions actions_;
  Millis now_{0};
  std::multimap<Millis, std::string> script_;
  std::optional<shell::TypedLine> line_;
  std::vector<std::optional<std::string>> ended_;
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


TEST(HeldKeyPlay, AHeldEscapeGoesBackOnceInAMenuAndAtATable) {
  for (Millis every : kRepeatRates) {
    SCOPED_TRACE("a repeat every " + std::to_string(every.count()) + " ms");
    TestHost host;
    toMainMenu(host);
    if (HasFatalFailure()) return;
    std::string const mainTitle = host.display().title;
    FakeTerminal terminal(host);

    // From the games menu: back to the main menu, and no question to quit.
    ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
    terminal.hold(kEscapeKey, 1500ms, every);
    terminal.run(2000ms);
    EXPECT_EQ(host.display().title, mainTitle);

    // From archery's table: where one press of Escape goes, and no further.
    auto const fromTable = [&](bool held) -> std::string {
      TestHost at;
      toMainMenu(at);
      for (char const* line : {"platform.games", "platform.table_create", "platform.category_skill", "archery.game",
                               "platform.level_beginner"})
        if (!at.chooseByKeys(at.phrase(line))) return "no way to the table";
      FakeTerminal keys(at);
      if (held)
        keys.hold(kEscapeKey, 2000ms, every);
      else
        keys.press(kEscapeKey);
      keys.run(2500ms);
      return at.display().title;
    };
    std::string const oncePressed = fromTable(false);
    EXPECT_EQ(fromTable(true), oncePressed);
  }
}

TEST(HeldKeyPlay, AHeldEnterOpensATypedLineOnceAndNeverReachesIt) {
  for (Millis every : kRepeatRates) {
    SCOPED_TRACE("a repeat every " + std::to_string(every.count()) + " ms");
    TestHost host;
    toMainMenu(host);
    if (HasFatalFailure()) return;
    // A menu line that asks for a name, as Sign in does.
    Context& ctx = *host.handle()->context;
    ctx.push(std::make_unique<MenuScreen>(
        [] { return std::string("Account"); },
        std::vector<MenuItem>{{[] { return std::string("Sign in"); },
                               [](Context& c) {
                                 FormField name;
                                 name.label = "Name";
                                 name.kind = FormField::Text;
                                 c.showForm("Sign in", {name}, [](bool, std::vector<FormField>) {});
                               }}},
        0));
    host.tick();
    FakeTerminal terminal(host);

    // Held for a second and a half on it: one form, whose name line the
    // repeats and the let-go never reach.
    terminal.hold(kEnterKey, 1500ms, every);
    terminal.run(2000ms);
    EXPECT_EQ(terminal.formsShown(), 1);
    ASSERT_TRUE(terminal.line().has_value()) << "the line is still open";
    EXPECT_TRUE(terminal.linesEnded().empty());
    EXPECT_EQ(terminal.line()->text(), "");
    // The line takes what is typed next, a held Backspace included.
    terminal.press("ann");
    terminal.run(100ms);
    terminal.hold("\x7f", 700ms, every);
    terminal.run(1000ms);
    ASSERT_TRUE(terminal.line().has_value());
    EXPECT_EQ(terminal.line()->text(), "");
    // Enter pressed again ends it, once.
    terminal.press("ann\r");
    terminal.run(300ms);
    ASSERT_EQ(terminal.linesEnded().size(), 1u);
    EXPECT_EQ(terminal.linesEnded()[0], "ann");
  }
}

TEST(HeldKeyPlay, TheLatencyTestHearsPressesWhenTheyWereMade) {
  TestHost host;
  toMainMenu(host);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(host.chooseByKeys(host.phrase("latency.title")));
  ASSERT_TRUE(host.chooseByKeys(host.phrase("latency.start")));
  FakeTerminal terminal(host);
  // Enter starts the clicks: the first beat a second later, then one every
  // 600 ms, twelve in all. Space exactly on each of them: every one within
  // the time a second press waits to be told from a first repeat.
  terminal.press(kEnterKey);
  terminal.run(5ms);
  Millis const start = terminal.now();
  for (int k = 0; k < 12; ++k) terminal.press(kSpaceKey, start + 1000ms + Millis(600 * k) - terminal.now());
  terminal.run(10s);
  std::string const log = host.log();
  std::size_t const at = log.find("latency test: ");
  ASSERT_NE(at, std::string::npos) << log;
  std::string const line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find("8 presses with the beats (12 in all)"), std::string::npos) << line;
  std::size_t const median = line.find("median ");
  ASSERT_NE(median, std::string::npos) << line;
  // On the beats: nothing of the host's waiting, within a frame.
  EXPECT_LE(std::abs(std::atoi(line.c_str() + median + 7)), 10) << line;
}

}  // namespace
}  // namespace orv::test
