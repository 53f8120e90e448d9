// A terminal without key releases, faked: bytes fed at their times through
// the key reader, the held-key timing and the key table into a real core,
// as the terminal host does, each event dated by when it was made. A held
// key is one press whatever its first delay and repeat rate, told by the
// system or learned (archery neither shoots at a repeat nor draws again, a
// hen hops once, a menu keeps moving but chooses and goes back once),
// its end lets the bow go, presses by hand stay presses and are acted on
// at once, a held Enter that opens a typed line never reaches it, and the
// latency test hears presses when they were made.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
#include "key_facts.h"
#include "key_input.h"
#include "repeat_settings.h"
#include "support/test_host.h"
#include "typed_line.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;
using shell::KeyRepeats;

constexpr char const* kSpaceKey = " ";
constexpr char const* kDownKey = "\x1b[B";
constexpr char const* kUpKey = "\x1b[A";
constexpr char const* kEnterKey = "\r";
constexpr char const* kEscapeKey = "\x1b";

// The repeat intervals of the terminals tried, quicker than a hand: a
// slower one is taps, told or not.
constexpr Millis kRepeatRates[] = {25ms, 33ms, 50ms};

// The system's repeat settings, as a test sets them (nullopt: not told).
using Told = std::shared_ptr<std::optional<shell::RepeatSettings>>;

class ToldSource : public shell::RepeatSource {
 public:
  explicit ToldSource(Told told) : told_(std::move(told)) {}
  std::optional<shell::RepeatSettings> read() override { return *told_; }

 private:
  Told told_;
};

struct Cell {
  Millis delay;
  Millis every;
};

std::string nameOf(Cell c) {
  return std::to_string(c.delay.count()) + " ms, then every " + std::to_string(c.every.count()) + " ms";
}

Told told(std::optional<Cell> c) {
  auto t = std::make_shared<std::optional<shell::RepeatSettings>>();
  if (c) *t = shell::RepeatSettings{c->delay, c->every, true};
  return t;
}

Millis inMillis(KeyRepeats::Duration d) { return std::chrono::duration_cast<Millis>(d); }

// A hold shows the keyboard by a stream quicker than a hand; a slower one
// is taps, told or not, each copy a press.
bool showsAtOnce(Cell keyboard) { return keyboard.every < inMillis(KeyRepeats::kFasterThanHand); }

// The copies after its first repeat that a stream quicker than a hand needs
// to show itself: as many gaps as n taps made as early as their lateness
// allows take longer than n of its own, the last late, counted from its
// second copy, as a stall may have held back its first.
int gapsToShow(Millis every) {
  return static_cast<int>(2 * KeyRepeats::kLinkLate / (KeyRepeats::kQuickestTap - every)) + 2;
}

// The most a hold quicker than a hand may act where the figures believed
// are not its own (told wrong, or nothing told and its stream slower to
// show itself than a copy waits): its press, the copies the link's
// lateness alone brings in one read after the first delay's silence (as
// taps a stall held back come), and those its stream needs to show itself.
int mostUnbelieved(Millis every) { return 1 + static_cast<int>(KeyRepeats::kLinkLate / every) + gapsToShow(every); }

// The most a hold quicker than a hand may act where a stall held back its
// press or first repeats before its stream could show itself: its press,
// the taps a hand could make in the longest stall and a copy's lateness,
// and the copies its stream needs after them to show itself.
int mostStalledAtItsStart(Millis every) {
  return 1 + static_cast<int>((KeyRepeats::kStall + KeyRepeats::kLinkLate) / KeyRepeats::kQuickestTap) + 1 +
         gapsToShow(every);
}

// The longest a tap may wait to be told from a first repeat, `gap` after
// the copy before it: where the figures told (or shown by a hold) put a
// first repeat, until a stream at their interval could show itself
// (kTapWait at most where only a hold showed them); where nothing is
// known, where any first delay may put one, kTapWait.
Millis mayWait(Millis gap, std::optional<Cell> told, std::optional<Cell> shown) {
  Millis w = 0ms;
  if (told && std::chrono::abs(gap - told->delay) <= KeyRepeats::kGapSlack)
    w = inMillis(KeyRepeats::showing(told->every));
  // (told a quick stream, a copy off its first delay by up to a loaded
  // machine's lateness waits for its next)
  if (told && told->every < KeyRepeats::kQuickestTap && std::chrono::abs(gap - told->delay) <= KeyRepeats::kHoldSlack)
    w = std::max(w, inMillis(told->every + KeyRepeats::kGapSlack));
  // (a hold shows its interval as the mean of its gaps, a little off)
  if (shown && std::chrono::abs(gap - shown->delay) <= KeyRepeats::kGapSlack + KeyRepeats::kLinkLate)
    w = std::max(w, told ? inMillis(KeyRepeats::showing(shown->every + 10ms)) : inMillis(KeyRepeats::kTapWait));
  if (!told && !shown && gap >= KeyRepeats::kShortestDelay - KeyRepeats::kGapSlack &&
      gap <= KeyRepeats::kLongestDelay + KeyRepeats::kGapSlack)
    w = inMillis(KeyRepeats::kTapWait);
  // Every key waits a bunch's reach for copies read just after it.
  return std::max(w, inMillis(shell::KeyInput::kBunch) + 1ms);
}

// How late a link brings copy `n` of a seed's hold: up to the link's
// lateness, each copy on its own (a hash of both), so that a run reaches
// the edges.
int lateness(int seed, std::size_t n) {
  std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) + n + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return static_cast<int>((z ^ (z >> 31)) % (shell::key_facts::kLinkLate.count() + 1));
}

class FakeTerminal {
 public:
  explicit FakeTerminal(TestHost& host, Told told = nullptr) : host_(host) {
    orv_set_key_releases(host.handle(), 0);
    if (told) input_.setRepeatSource(std::make_unique<ToldSource>(std::move(told)));
  }

  // One press by hand, `after` from now.
  void press(std::string const& bytes, Millis after = 0ms) { script_.emplace(now_ + after, bytes); }
  // A key held for `length` from now: auto-repeat after `delay`, then
  // every `every`.
  void hold(std::string const& bytes, Millis length, Millis every = 33ms, Millis delay = 500ms) {
    press(bytes);
    for (Millis at = delay; at < length; at += every) press(bytes, at);
  }
  // The same hold as a link delivers it (overALink).
  void holdOverALink(std::string const& bytes, Millis length, Millis every, Millis delay, Millis stall, int seed) {
    std::vector<Millis> made;
    for (Millis at = 0ms; at < length; at = at == 0ms ? delay : at + every) made.push_back(at);
    overALink(bytes, made, seed, stall);
  }
  // Copies of one key made at `made` (from now), as a link delivers them:
  // each late by up to the link's lateness (`seed` varies which) and never before the one
  // before, and those that would come within `stall` of the middle one
  // (after the fifth repeat at the earliest: after a stream quicker than a
  // hand can show itself, though a stall held back its first repeat), or
  // of the one numbered `stallAt`, held back to the stall's end, brought
  // together. When each came, from the start.
  std::vector<Millis> overALink(std::string const& bytes, std::vector<Millis> const& made, int seed,
                                Millis stall = 0ms, std::optional<std::size_t> stallAt = std::nullopt) {
    std::vector<Millis> came;
    Millis previous = std::max(now_, lastCame_);
    Millis stallFrom = -1ms;
    for (std::size_t n = 0; n < made.size(); ++n) {
      Millis const late(lateness(seed, n));
      Millis arrives = std::max(previous, now_ + made[n] + late);
      if (n == stallAt.value_or(std::max<std::size_t>(6, made.size() / 2)) && stall > 0ms) stallFrom = arrives;
      if (stallFrom >= 0ms && arrives >= stallFrom && arrives < stallFrom + stall) arrives = stallFrom + stall;
      script_.emplace(arrives, bytes);
      came.push_back(arrives);
      previous = arrives;
    }
    lastCame_ = std::max(lastCame_, previous);
    return came;
  }
  // Time goes by in frames of 5 ms (or as set): the bytes due are read,
  // each at its own time, what the time settles is taken, and the core runs
  // its frame.
  void run(Millis length) {
    for (Millis const end = now_ + length; now_ < end;) {
      now_ += frame_;
      // What came at one moment is one read.
      auto const due = script_.upper_bound(now_);
      for (auto it = script_.begin(); it != due;) {
        std::string bytes;
        Millis const came = it->first;
        for (; it != due && it->first == came; ++it) bytes += it->second;
        take(input_.feed(bytes, at(came)));
      }
      script_.erase(script_.begin(), due);
      take(input_.expire(at(now_)));
      host_.tick(std::chrono::duration<double>(frame_).count());
      // The core dates a key by the real time since its frame began plus
      // the key's age; here all time is the script's, and none passes
      // between a frame and the keys given before the next.
      host_.handle()->context->lastUpdate = std::chrono::steady_clock::now() + std::chrono::hours(1);
    }
  }
  void setFrame(Millis frame) { frame_ = frame; }
  Millis now() const { return now_; }

  // Each key press the core was given: when it was made and when given.
  struct Given {
    Millis made;
    Millis given;
  };
  std::vector<Given> const& pressesGiven() const { return given_; }
  // Each key press or repeat the core was given.
  std::vector<Given> const& actedOn() const { return acted_; }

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
      if (e.key.kind == shell::KeyKind::Press)
        given_.push_back({std::chrono::duration_cast<Millis>(e.at - at(0ms)), now_});
      if (e.key.kind != shell::KeyKind::Release) acted_.push_back({std::chrono::duration_cast<Millis>(e.at - at(0ms)), now_});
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
  Millis lastCame_{0};  // the latest copy sent over the link
  Millis frame_{5};
  std::multimap<Millis, std::string> script_;
  std::optional<shell::TypedLine> line_;
  std::vector<std::optional<std::string>> ended_;
  std::vector<Given> given_;
  std::vector<Given> acted_;
};

void toMainMenu(TestHost& host) {
  host.start();
  host.press(actions::Activate);
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));
}

// From the main menu to a beginner's archery table; started, up to its
// first arrow.
bool toArcheryTable(TestHost& host, bool start = false) {
  for (char const* line : {"platform.games", "platform.table_create", "platform.category_skill", "archery.game",
                           "platform.level_beginner"})
    if (!host.chooseByKeys(host.phrase(line))) return false;
  if (!start) return true;
  if (!host.chooseByKeys(host.phrase("platform.table_start"))) return false;
  std::string const yourArrow = host.opening("archery.online_your_arrow");
  return host.tickUntil([&] { return host.saidStarting(yourArrow + "1"); }, 30, 0.01);
}

// From the main menu to a running Hensprint, its introduction skipped.
bool toHensprint(TestHost& host) {
  for (char const* line : {"platform.games", "platform.table_create", "platform.category_skill", "hen_sprint.name"})
    if (!host.chooseByKeys(host.phrase(line))) return false;
  host.press(actions::Activate);  // skips the introduction
  host.tick();
  return host.log().find("hen sprint: run") != std::string::npos;
}

// How often `what` is in the core's log.
int logged(TestHost& host, std::string const& what) {
  std::string const log = host.log();
  int n = 0;
  for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

// A menu line that asks for a name, as Sign in does.
void pushSignInMenu(TestHost& host) {
  host.handle()->context->push(std::make_unique<MenuScreen>(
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
  ASSERT_TRUE(toHensprint(host));
  // Told the figures: a copy at the first delay is a repeat (where nothing
  // is known, an arrow's first repeat is acted on at once, as a press).
  FakeTerminal terminal(host, told(Cell{500ms, 33ms}));

  // The core logs each press and release that is not a repeat; a hen hops
  // when the key is let go.
  auto const count = [&](std::string const& what) { return logged(host, what); };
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
  terminal.run(600ms);
  EXPECT_FALSE(target(host).aiming) << "shot once the stream has been silent";
  host.clearCalls();
  ASSERT_TRUE(ready(2));
  EXPECT_EQ(target(host).arrowsLeft, 2);

  // Two presses by hand 150 ms apart: the second comes while the bow is
  // drawn and does nothing; a press once it is drawn shoots, at once away
  // from the first delay the hold showed.
  terminal.press(kSpaceKey);
  terminal.press(kSpaceKey, 150ms);
  terminal.run(1500ms);
  EXPECT_TRUE(target(host).aiming);
  EXPECT_EQ(target(host).arrowsLeft, 2);
  terminal.press(kSpaceKey);
  terminal.run(std::chrono::duration_cast<Millis>(KeyRepeats::kTapWait) + 20ms);
  EXPECT_FALSE(target(host).aiming);
  host.clearCalls();
  ASSERT_TRUE(ready(3));

  // Let go before the bow is drawn: let down, no shot, though the hold's
  // end is known only once its stream has been silent, the bow drawn by
  // then.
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
    // Nothing tells the quickest; one that takes longer to show itself
    // than a copy waits is told.
    Told const figures = KeyRepeats::showing(every) > KeyRepeats::kTapWait ? told(Cell{500ms, every}) : nullptr;
    FakeTerminal terminal(host, figures);

    // From the games menu: back to the main menu, and no question to quit.
    ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.games")));
    terminal.hold(kEscapeKey, 1500ms, every);
    terminal.run(2000ms);
    EXPECT_EQ(host.display().title, mainTitle);

    // From archery's table: where one press of Escape goes, and no further.
    auto const fromTable = [&](bool held) -> std::string {
      TestHost at;
      toMainMenu(at);
      if (!toArcheryTable(at)) return "no way to the table";
      FakeTerminal keys(at, figures);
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
    pushSignInMenu(host);
    FakeTerminal terminal(host, KeyRepeats::showing(every) > KeyRepeats::kTapWait ? told(Cell{500ms, every}) : nullptr);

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


// ---- Every hold, every tap ----------------------------------------------


// First delays and repeat intervals from the quickest a desktop offers to
// the slowest accessibility settings.
// The normal build plays the whole grid; the sanitized builds, which watch
// the same single-threaded code many times slower, play its edges and middle.
std::vector<Cell> const& allCells() {
  static std::vector<Cell> const cells = [] {
    std::vector<Millis> const delays = ORV_SANITIZED
                                           ? std::vector<Millis>{150ms, 660ms, 2000ms}
                                           : std::vector<Millis>{150ms, 250ms, 500ms, 660ms, 1000ms, 1500ms, 2000ms};
    std::vector<Millis> const rates = ORV_SANITIZED
                                          ? std::vector<Millis>{16ms, 50ms, 500ms}
                                          : std::vector<Millis>{16ms, 25ms, 33ms, 50ms, 60ms, 120ms, 200ms, 300ms, 500ms};
    std::vector<Cell> v;
    for (Millis d : delays)
      for (Millis i : rates) v.push_back({d, i});
    return v;
  }();
  return cells;
}


struct KeyCase {
  char const* name;
  char const* bytes;
  int action;
};
KeyCase const kKeys[] = {{"Escape", kEscapeKey, ORV_ACTION_BACK},
                         {"Enter", kEnterKey, ORV_ACTION_ACTIVATE},
                         {"Space", kSpaceKey, ORV_ACTION_SELECT},
                         {"Down", kDownKey, ORV_ACTION_DOWN}};

// Presses (not repeats) of an action the core was given, as it logs them.
int pressesOf(TestHost& host, int action) { return logged(host, "input: action " + std::to_string(action) + " down\n"); }

enum class Place { Menu, Table, TypedLine };

char const* nameOf(Place p) { return p == Place::Menu ? "a menu" : p == Place::Table ? "a table" : "a typed line's menu"; }

// From the main menu to the place.
bool goOn(TestHost& host, Place place) {
  if (host.display().title != host.phrase("platform.main_menu")) return false;
  switch (place) {
    case Place::Menu: return host.chooseByKeys(host.phrase("platform.games"));
    case Place::Table:
      if (!toArcheryTable(host)) return false;
      // Off the line that starts the game.
      host.press(actions::Down);
      host.tick();
      return true;
    case Place::TypedLine: pushSignInMenu(host); return true;
  }
  return false;
}

bool goTo(TestHost& host, Place place) {
  host.start();
  host.press(actions::Activate);
  host.tick();
  return goOn(host, place);
}

// A program at a place, brought back there after each key: back to the
// main menu and on again, or, where Back does not lead there, a new one.
class AtPlace {
 public:
  explicit AtPlace(Place place) : place_(place) {}
  TestHost* get() {
    if (host_ && comeBack()) return host_.get();
    host_ = std::make_unique<TestHost>();
    return goTo(*host_, place_) ? host_.get() : nullptr;
  }

 private:
  bool comeBack() {
    std::string const main = host_->phrase("platform.main_menu");
    for (int i = 0; i < 6 && host_->display().title != main; ++i) {
      host_->press(actions::Back);
      host_->tick(0.05, 2);
    }
    return goOn(*host_, place_);
  }
  Place place_;
  std::unique_ptr<TestHost> host_;
};

// Where a key left the program: the screen, its line, the typed line.
struct Outcome {
  std::string title;
  int selected = 0;
  int forms = 0;
  std::string line;
  bool operator==(Outcome const&) const = default;
};

void PrintTo(Outcome const& o, std::ostream* os) {
  *os << "\"" << o.title << "\" line " << o.selected << ", " << o.forms << " forms, typed \"" << o.line << "\"";
}

struct Played {
  Outcome outcome;
  int presses = 0;
};

// What the system tells: the keyboard's own figures, another keyboard's (a
// display left over in tmux, a remote X), or nothing.
enum class Figures { ToldRight, ToldWrong, NotTold };

char const* nameOf(Figures f) {
  return f == Figures::ToldRight ? "told right" : f == Figures::ToldWrong ? "told wrong" : "not told";
}

Told toldAs(Figures f, Cell hold) {
  if (f == Figures::NotTold) return nullptr;
  if (f == Figures::ToldRight) return told(hold);
  Cell const other = hold.delay == 660ms ? Cell{1000ms, 100ms} : Cell{660ms, 40ms};
  return told(other);
}

// One press of `key`, or a hold with the first delay and interval of
// `hold` as a link delivers it (a stall of `stall` inside), at `place` in a
// new program, the system telling `figures`.
Played play(AtPlace& place, KeyCase const& key, std::optional<Cell> hold, Figures figures = Figures::NotTold,
            Millis stall = 0ms, int seed = 0) {
  TestHost* host = place.get();
  if (!host) {
    ADD_FAILURE() << "no way there";
    return {};
  }
  FakeTerminal terminal(*host, hold ? toldAs(figures, *hold) : nullptr);
  // Menus only: longer frames keep the table quick.
  terminal.setFrame(20ms);
  int const before = pressesOf(*host, key.action);
  int const forms = terminal.formsShown();
  Millis length = 0ms;
  if (hold) {
    // The first repeat, then six more.
    length = hold->delay + 6 * hold->every + 1ms;
    terminal.holdOverALink(key.bytes, length, hold->every, hold->delay, stall, seed);
  } else {
    terminal.press(key.bytes);
  }
  // The copies' lateness, the stall and the silence that ends a hold.
  terminal.run(length + stall + 60ms + (hold ? hold->every : 0ms) +
               std::chrono::duration_cast<Millis>(KeyRepeats::kGapSlack + KeyRepeats::kStall));
  DisplaySnapshot const d = host->display();
  Outcome o{d.title, d.selected, terminal.formsShown() - forms, terminal.line() ? terminal.line()->text() : "<none>"};
  Played const played{o, pressesOf(*host, key.action) - before};
  if (terminal.line()) {
    terminal.press(kEscapeKey);  // cancels it
    terminal.run(300ms);
  }
  return played;
}

TEST(HeldKeyPlay, EveryHoldOverAJitteryLinkIsOnePressInEveryPlace) {
  Millis const stalls[] = {100ms, 200ms, 300ms};
  for (Place const where : {Place::Menu, Place::Table, Place::TypedLine}) {
    AtPlace place(where);
    for (KeyCase const& key : kKeys) {
      Played const once = play(place, key, std::nullopt);
      ASSERT_EQ(once.presses, 1) << key.name << " at " << nameOf(where);
      int seed = 0;
      for (Cell const& cell : allCells()) {
        for (Figures const figures : {Figures::ToldRight, Figures::ToldWrong, Figures::NotTold}) {
          ++seed;
          Millis const stall = stalls[seed % 3];
          std::string const what = std::string(key.name) + " held at " + nameOf(where) + ", first repeat after " +
                                   nameOf(cell) + ", " + nameOf(figures) + ", a stall of " +
                                   std::to_string(stall.count()) + " ms";
          Played const held = play(place, key, cell, figures, stall, seed);
          if (!showsAtOnce(cell)) {
            // A repeat a hand could tap is taps: a press a copy at most.
            EXPECT_LE(held.presses, 8) << what;
          } else if (figures == Figures::ToldRight) {
            // Once, whatever the link; an arrow keeps moving in a menu.
            EXPECT_EQ(held.presses, 1) << what;
            if (key.action != ORV_ACTION_DOWN) {
              EXPECT_EQ(held.outcome, once.outcome) << what;
            }
          } else {
            // Each play is a session's first hold: its first copies may be
            // presses until its stream shows itself, which nothing told
            // takes the wait of one copy for a stream quick to show itself.
            bool const slowToShow = KeyRepeats::showing(cell.every) > KeyRepeats::kTapWait;
            EXPECT_LE(held.presses, figures == Figures::ToldWrong || slowToShow ? mostUnbelieved(cell.every) : 2)
                << what;
          }
        }
      }
    }
  }
}

TEST(HeldKeyPlay, AFastHoldAndASlowHoldToldAreEachOnePress) {
  // Told by the system, which changes its settings between the two: a slow
  // repeat's copies come as a hand could tap them, but where the told
  // figures put them they are the hold's repeats: one press.
  TestHost host;
  if (!goTo(host, Place::Menu)) FAIL();
  host.press(actions::Back);
  host.tick();
  Told settings = told(Cell{600ms, 25ms});
  FakeTerminal terminal(host, settings);
  int const main = pressesOf(host, ORV_ACTION_DOWN);
  terminal.hold(kDownKey, 2000ms, 25ms, 600ms);
  terminal.run(2500ms);
  EXPECT_EQ(pressesOf(host, ORV_ACTION_DOWN) - main, 1);
  // The player slows the repeat down in the system's settings, then goes
  // back to "Play alone".
  *settings = shell::RepeatSettings{1000ms, 300ms, true};
  terminal.run(2s);
  terminal.press("\x1b[H");  // Home
  terminal.run(300ms);
  ASSERT_EQ(host.display().lines.at(host.display().selected), host.phrase("platform.games"));
  int const xs = pressesOf(host, ORV_ACTION_KEY_X);
  terminal.hold("x", 1000ms + 8 * 300ms, 300ms, 1000ms);
  terminal.run(1000ms + 9 * 300ms + 500ms);
  EXPECT_EQ(pressesOf(host, ORV_ACTION_KEY_X) - xs, 1);
}

constexpr char const* kXKey = "x";  // a key that commits and does nothing in a menu

// Taps by hand, as the terminal sends them.
std::vector<std::vector<Millis>> const kTaps = {{0ms, 300ms, 450ms},   {0ms, 400ms, 550ms},
                                                {0ms, 400ms, 600ms},   {0ms, 150ms, 300ms, 450ms},
                                                {0ms, 300ms, 600ms, 900ms, 1200ms, 1500ms}};
// Taps of a key that commits: each waits at most the longest wait to be
// told from a hold; three or more at a pace under it would be one.
std::vector<std::vector<Millis>> const kCommitTaps = {
    {0ms, 150ms}, {0ms, 400ms}, {0ms, 1000ms, 1700ms}, {0ms, 600ms, 1200ms, 1800ms}, {0ms, 2500ms, 2650ms}};

std::string nameOf(std::vector<Millis> const& taps) {
  std::string s = "taps at";
  for (Millis t : taps) s += " " + std::to_string(t.count());
  return s;
}

// The settings as the system tells them (right or wrong), learned from a
// hold, or not known at all.
struct Known {
  char const* name;
  std::optional<Cell> told;
  std::optional<Cell> heldAt;  // a hold first, at these figures
};
Known const kKnowns[] = {{"told 500/33", Cell{500ms, 33ms}, {}},
                         {"told 660/40, keys at 500/33", Cell{660ms, 40ms}, Cell{500ms, 33ms}},
                         {"told 250/33", Cell{250ms, 33ms}, {}},
                         {"told 1200/300, confirmed by a hold", Cell{1200ms, 300ms}, Cell{1200ms, 300ms}},
                         {"learned 1000/50", {}, Cell{1000ms, 50ms}},
                         {"learned 250/25", {}, Cell{250ms, 25ms}},
                         {"not known", {}, {}}};

TEST(HeldKeyPlay, EveryTapIsOneActionAndAnArrowsIsGivenAtOnce) {
  for (Known const& k : kKnowns) {
    for (bool const arrow : {true, false}) {
      for (auto const& taps : arrow ? kTaps : kCommitTaps) {
        SCOPED_TRACE(std::string(k.name) + ", " + (arrow ? "Down " : "x ") + nameOf(taps));
        TestHost host;
        if (!goTo(host, Place::Menu)) FAIL();
        FakeTerminal terminal(host, k.told ? told(k.told) : nullptr);
        char const* key = arrow ? kDownKey : kXKey;
        if (k.heldAt) {
          terminal.hold(key, 3000ms, k.heldAt->every, k.heldAt->delay);
          terminal.run(3500ms);
        }
        terminal.press("\x1b[H");  // Home, which ends any hold
        terminal.run(100ms);
        int const lines = static_cast<int>(host.display().lines.size());
        int const before = pressesOf(host, ORV_ACTION_KEY_X);
        std::size_t const acted = terminal.actedOn().size();
        Millis const start = terminal.now() + 5ms;
        for (Millis t : taps) terminal.press(key, start - terminal.now() + t);
        terminal.run(taps.back() + 1500ms);
        ASSERT_EQ(terminal.actedOn().size() - acted, taps.size());
        if (arrow && lines > static_cast<int>(taps.size())) {
          EXPECT_EQ(host.display().selected, static_cast<int>(taps.size())) << "one line a tap";
        }
        if (!arrow) {
          EXPECT_EQ(pressesOf(host, ORV_ACTION_KEY_X) - before, static_cast<int>(taps.size()));
        }
        // Acted on when it comes, but where the figures in force put a
        // first repeat, or nothing is known.
        for (std::size_t i = 0; i < taps.size(); ++i) {
          FakeTerminal::Given const g = terminal.actedOn()[acted + i];
          EXPECT_EQ(g.made, start + taps[i]) << i;
          Millis const gap = i == 0 ? 10s : taps[i] - taps[i - 1];
          std::optional<Cell> const shown = k.heldAt && showsAtOnce(*k.heldAt) ? k.heldAt : std::nullopt;
          // (A copy that comes while it waits holds it until that one is
          // judged: a bunch's reach more.)
          Millis const bound = mayWait(gap, k.told, shown) + inMillis(shell::KeyInput::kBunch) + 1ms + 5ms;
          EXPECT_LE(g.given - g.made, bound) << i;
        }
      }
    }
  }
}

TEST(HeldKeyPlay, AHenHopsInTheFrameAfterEachTap) {
  // A hop lasts 200 ms, and the hen takes no other meanwhile: taps that far
  // apart, none where the first delay told puts a first repeat (500 ms,
  // give or take a link's jitter). Nothing told, each tap may be a first
  // repeat, and waits as long as one is told from it.
  std::vector<std::vector<Millis>> const hops = {{0ms, 300ms, 700ms},
                                                 {0ms, 400ms, 1000ms},
                                                 {0ms, 250ms, 500ms, 750ms},
                                                 {0ms, 300ms, 600ms, 900ms, 1200ms, 1500ms}};
  for (auto const& taps : hops)
  for (bool const toldToo : {true, false}) {
    SCOPED_TRACE(nameOf(taps) + (toldToo ? ", told 500/33" : ", not told"));
    TestHost host;
    toMainMenu(host);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(toHensprint(host));
    FakeTerminal terminal(host, toldToo ? told(Cell{500ms, 33ms}) : nullptr);
    // A hen hops when the key is let go (a tree may send it back).
    auto const hopsHeard = [&] { return logged(host, "input: action " + std::to_string(actions::Up) + " up\n"); };
    Millis const start = terminal.now() + 5ms;
    for (Millis t : taps) terminal.press(kUpKey, start - terminal.now() + t);
    Millis const wait = std::max(toldToo ? 0ms : inMillis(KeyRepeats::kTapWait), inMillis(shell::KeyInput::kBunch) + 1ms);
    for (std::size_t i = 0; i < taps.size(); ++i) {
      terminal.run(start + taps[i] + wait - terminal.now());
      terminal.run(5ms);  // the frame after
      EXPECT_EQ(hopsHeard(), static_cast<int>(i + 1)) << "tap " << i;
    }
    EXPECT_NE(host.log().find("hen sprint: row 1,"), std::string::npos);
    EXPECT_EQ(host.log().find("hen sprint: caught"), std::string::npos);
  }
}

TEST(HeldKeyPlay, ASecondSpaceBeforeTheBowIsDrawnNeverShoots) {
  // Space, and Space again 900 ms later, before the draw ends (its sound
  // lasts a second at least): where that copy waits to be told from a
  // first repeat, it is acted on once the bow is drawn, as of when it was
  // made; where it does not, it comes while the bow is drawing.
  // (Told 900 ms, the second would be the first repeat of a hold let go
  // just after it: told figures make repeats.)
  for (std::optional<Cell> const settings : {std::optional<Cell>(), std::optional<Cell>(Cell{1000ms, 50ms}),
                                             std::optional<Cell>(Cell{500ms, 33ms})}) {
    SCOPED_TRACE(settings ? "told " + nameOf(*settings) : std::string("not known"));
    TestHost host;
    toMainMenu(host);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(toArcheryTable(host, true));
    FakeTerminal terminal(host, settings ? told(settings) : nullptr);
    terminal.press(kSpaceKey);
    terminal.press(kSpaceKey, 900ms);
    terminal.run(2500ms);
    EXPECT_TRUE(target(host).aiming) << "no shot";
    terminal.press(kSpaceKey);
    terminal.run(800ms);
    EXPECT_FALSE(target(host).aiming) << "a press once drawn shoots";
  }
}

TEST(HeldKeyPlay, AStreamFasterThanAHandIsAHoldEvenWithNoFirstDelay) {
  // Space every 30 ms from the start, for three seconds, at the first
  // arrow, nothing told: drawn once, no shot while it goes on, the shot
  // once it stops. (Told, its first two copies are where the figures put
  // no repeat, and no two copies before a third are a hold: a program may
  // send two. They act twice.)
  TestHost host;
  toMainMenu(host);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(toArcheryTable(host, true));
  FakeTerminal terminal(host);
  int const before = pressesOf(host, ORV_ACTION_SELECT);
  terminal.hold(kSpaceKey, 3s, 30ms, 30ms);
  terminal.run(2900ms);
  EXPECT_TRUE(target(host).aiming);
  EXPECT_EQ(pressesOf(host, ORV_ACTION_SELECT) - before, 1);
  terminal.run(600ms);
  EXPECT_FALSE(target(host).aiming) << "shot when it stopped";
}


// ---- What players do, however the figures are known -----------------------

// The keyboards played: the quickest common settings, X's default, and the
// slow ones of accessibility settings (one repeat a second; a first
// repeat after two seconds).
std::vector<Cell> const& keyboards() {
  static std::vector<Cell> const all =
      ORV_SANITIZED ? std::vector<Cell>{{500ms, 30ms}, {660ms, 1000ms}}
                    : std::vector<Cell>{{200ms, 30ms}, {500ms, 30ms}, {660ms, 40ms}, {660ms, 1000ms}, {2000ms, 500ms}};
  return all;
}

// One session of the program, in the games menu, with a keyboard and what
// the system tells of it: taps and holds as a link delivers them, and
// what the program made of each.
class Session {
 public:
  Session(Cell keyboard, Figures figures, int seed) : keyboard_(keyboard), seed_(seed) {
    Told const told = figures == Figures::NotTold ? nullptr : toldAs(figures, keyboard);
    if (told && *told) told_ = Cell{(*told)->delay, (*told)->interval};
    ok_ = goTo(host_, Place::Menu);
    terminal_ = std::make_unique<FakeTerminal>(host_, told);
    terminal_->setFrame(kFrame);
  }
  bool ok() const { return ok_; }
  TestHost& host() { return host_; }
  FakeTerminal& terminal() { return *terminal_; }

  // Taps of `bytes` made at `made` from now; each must be acted on once,
  // dated when it came and given within its bound (`extra`: what the key
  // reader adds, a lone Escape's wait).
  void taps(std::string const& bytes, std::vector<Millis> const& made, Millis extra = 0ms) {
    std::vector<Millis> const came = terminal_->overALink(bytes, made, ++seed_);
    std::size_t const before = terminal_->pressesGiven().size();
    terminal_->run(made.back() + 2500ms);
    check(came, before, extra);
  }

  // The key held for `length`, a stall inside, and tapped `after` its last
  // repeat came: how many presses the hold made. The tap must be one,
  // within its bound.
  int holdThenTap(std::string const& bytes, Millis length, Millis stall, Millis after,
                  std::optional<std::size_t> stallAt = std::nullopt) {
    std::vector<Millis> made;
    for (Millis at = 0ms; at < length; at = at == 0ms ? keyboard_.delay : at + keyboard_.every) made.push_back(at);
    std::vector<Millis> const came = terminal_->overALink(bytes, made, ++seed_, stall, stallAt);
    std::vector<Millis> const tap =
        terminal_->overALink(bytes, {came.back() + after - terminal_->now()}, ++seed_);
    std::size_t const before = terminal_->pressesGiven().size();
    terminal_->run(tap.back() - terminal_->now() + 2500ms);
    auto const& given = terminal_->pressesGiven();
    int presses = 0;
    for (std::size_t i = before; i < given.size(); ++i)
      if (given[i].made <= came.back()) ++presses;
    lastCopy_ = came.back();
    copies_ = static_cast<int>(made.size());
    // A hold quicker than a hand shows the keyboard, unless a stall held
    // back its first repeats.
    if (showsAtOnce(keyboard_) && made.size() > 8 && !stallAt) shown_ = keyboard_;
    check(tap, before + static_cast<std::size_t>(presses), 0ms);
    return presses;
  }
  // The copies of the latest hold; whether a hold has shown the keyboard.
  int copies() const { return copies_; }
  bool shown() const { return shown_.has_value(); }

  void rest(Millis length) { terminal_->run(length); }

 private:
  static constexpr Millis kFrame = 10ms;  // the terminal's own tick

  void check(std::vector<Millis> const& came, std::size_t from, Millis extra) {
    auto const& given = terminal_->pressesGiven();
    ASSERT_EQ(given.size() - from, came.size()) << "a tap merged or lost";
    // A tap that came while the one before it waited may be that stream's
    // next copy, and waits as long from itself.
    Millis before = -10s;
    Millis wait = 0ms;
    for (std::size_t i = 0; i < came.size(); ++i) {
      Millis const gap = i == 0 ? came[0] - lastCopy_ : came[i] - came[i - 1];
      Millis const own = mayWait(gap, told_, shown_);
      wait = came[i] <= before ? std::max(wait, own) : own;
      Millis const latest = std::max(came[i] + wait, before) + extra + kFrame + 1ms;
      before = latest - extra - kFrame - 1ms;
      EXPECT_EQ(given[from + i].made, came[i]) << "tap " << i;
      EXPECT_LE(given[from + i].given, latest) << "tap " << i << ", " << gap.count() << " ms after the copy before";
    }
    lastCopy_ = came.back();
  }

  TestHost host_;
  Cell keyboard_;
  std::optional<Cell> told_;
  std::optional<Cell> shown_;
  int seed_;
  bool ok_ = false;
  std::unique_ptr<FakeTerminal> terminal_;
  Millis lastCopy_ = -10s;
  int copies_ = 0;
};

std::vector<Millis> every(Millis apart, int count) {
  std::vector<Millis> v;
  for (int i = 0; i < count; ++i) v.push_back(apart * i);
  return v;
}

TEST(HeldKeyPlay, EveryTapIsActedOnWithinItsBoundAndEveryHoldOnce) {
  std::vector<Millis> const paces =
      ORV_SANITIZED ? std::vector<Millis>{300ms} : std::vector<Millis>{120ms, 200ms, 300ms, 600ms, 1500ms};
  int seed = 0;
  for (Cell const& keyboard : keyboards()) {
    for (Figures const figures : {Figures::ToldRight, Figures::ToldWrong, Figures::NotTold}) {
      std::string const what = "a keyboard at " + nameOf(keyboard) + ", " + nameOf(figures);
      SCOPED_TRACE(what);
      seed += 7;

      // Taps of a key that commits, at every pace, and at a player's own
      // uneven one.
      std::vector<std::vector<Millis>> rows;
      for (Millis const pace : paces) rows.push_back(every(pace, 5));
      rows.push_back({0ms, 300ms, 420ms, 1200ms, 1700ms, 1850ms, 3350ms});
      for (auto const& taps : rows) {
        SCOPED_TRACE(nameOf(taps));
        // Told, a tap at the told first delay after the one before is that
        // one's first repeat (the README's cost; the sessions test counts
        // them): rows with one are for the other figures.
        std::optional<Cell> const toldAs = figures == Figures::NotTold ? std::nullopt
                                          : figures == Figures::ToldRight ? std::optional(keyboard)
                                          : std::optional(keyboard.delay == 660ms ? Cell{1000ms, 100ms} : Cell{660ms, 40ms});
        bool atDelay = false;
        for (std::size_t i = 1; i < taps.size(); ++i)
          atDelay |= toldAs && std::chrono::abs(taps[i] - taps[i - 1] - toldAs->delay) <= inMillis(KeyRepeats::kLinkLate) + 10ms;
        if (atDelay) continue;
        Session s(keyboard, figures, seed);
        ASSERT_TRUE(s.ok());
        int const before = pressesOf(s.host(), ORV_ACTION_KEY_X);
        s.taps(kXKey, taps);
        EXPECT_EQ(pressesOf(s.host(), ORV_ACTION_KEY_X) - before, static_cast<int>(taps.size()));
      }

      // Escape three times, three menus deep: back three menus.
      for (Millis const pace : {250ms, 300ms}) {
        SCOPED_TRACE("Escape three times " + std::to_string(pace.count()) + " ms apart");
        Session s(keyboard, figures, seed);
        ASSERT_TRUE(s.ok());
        std::string const main = s.host().phrase("platform.main_menu");
        ASSERT_TRUE(s.host().chooseByKeys(s.host().phrase("platform.table_create")));
        ASSERT_TRUE(s.host().chooseByKeys(s.host().phrase("platform.category_skill")));
        s.taps(kEscapeKey, every(pace, 3), inMillis(shell::KeyInput::kEscapeWait));
        EXPECT_EQ(s.host().display().title, main);
      }

      // A fast typist's double letters, and a line opened, typed into and
      // ended in a breath.
      for (auto const& [word, pace] : {std::pair<std::string, Millis>{"coffee", 120ms}, {"sincerer", 120ms}, {"t", 150ms}}) {
        SCOPED_TRACE("\"" + word + "\" typed " + std::to_string(pace.count()) + " ms a key");
        Session s(keyboard, figures, seed);
        ASSERT_TRUE(s.ok());
        pushSignInMenu(s.host());
        std::vector<std::pair<Millis, std::string>> keys = {{0ms, kEnterKey}};
        for (char c : word) keys.push_back({keys.back().first + pace, std::string(1, c)});
        keys.push_back({keys.back().first + 120ms, kEnterKey});
        for (auto const& [at, k] : keys) s.terminal().overALink(k, {at}, ++seed);
        s.rest(keys.back().first + 2s);
        ASSERT_EQ(s.terminal().linesEnded().size(), 1u);
        EXPECT_EQ(s.terminal().linesEnded()[0], word);
      }

      // Holds of one to three and a half seconds, a stall inside each, and
      // a tap 200 ms after each hold's last repeat: one press a hold, one a
      // tap. Where the figures are another keyboard's or none, the hold
      // that shows the keyboard may act three times; those after it once,
      // twice where nothing is told and its stream is slower to show
      // itself than a copy waits. A slow repeat is taps.
      {
        Session s(keyboard, figures, seed);
        ASSERT_TRUE(s.ok());
        Millis const stalls[] = {100ms, 300ms, 200ms, 100ms};
        Millis const lengths[] = {2000ms, 3500ms, 1000ms, 3000ms};
        for (int h = 0; h < 4; ++h) {
          SCOPED_TRACE("hold " + std::to_string(h + 1) + " of " + std::to_string(lengths[h].count()) + " ms");
          bool const shownBefore = s.shown();
          int const presses = s.holdThenTap(kXKey, lengths[h], stalls[h], 200ms);
          bool const slowToShow = KeyRepeats::showing(keyboard.every) > KeyRepeats::kTapWait;
          if (!showsAtOnce(keyboard)) {
            EXPECT_LE(presses, s.copies());
          } else if (figures == Figures::ToldRight) {
            EXPECT_EQ(presses, 1);
          } else if (shownBefore && figures == Figures::NotTold) {
            // Once, and once more for the stall where the stream is slower
            // to show itself than a copy waits.
            EXPECT_LE(presses, slowToShow ? 2 : 1);
          } else if (figures == Figures::ToldWrong) {
            // What is told is believed: where it is another keyboard's,
            // copies off its figures are presses until they are more than a
            // hand can tap (the README's cost, a stall at the start taken
            // in).
            EXPECT_LE(presses, mostStalledAtItsStart(keyboard.every));
          } else {
            EXPECT_LE(presses, mostUnbelieved(keyboard.every));
          }
          s.rest(1000ms);
        }
      }

      // Where the repeats come faster than a hand, a stall that holds back
      // the first or second repeat brings it with the next ones, as it
      // would bring taps it held back: they are taps, and so are the
      // copies after them until the stream shows itself. Taps after each
      // hold are still each a press.
      if (showsAtOnce(keyboard)) {
        Session s(keyboard, figures, seed);
        ASSERT_TRUE(s.ok());
        for (std::size_t const repeat : {1, 2, 1, 2}) {
          for (Millis const stall : {100ms, 300ms}) {
            SCOPED_TRACE("a stall of " + std::to_string(stall.count()) + " ms from repeat " + std::to_string(repeat));
            int const presses = s.holdThenTap(kXKey, 2000ms, stall, 200ms, repeat);
            EXPECT_LE(presses, mostStalledAtItsStart(keyboard.every));
            s.rest(1000ms);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv::test
