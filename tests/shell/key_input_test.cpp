// The terminal's bytes at the times they came: a held key told from presses
// by hand by its auto-repeat timing, and bracketed pastes kept whole.

#include "key_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/orv.h"
#include "key_actions.h"
#include "key_repeats.h"
#include "told_repeat.h"

namespace orv::shell {
namespace {

using namespace std::chrono_literals;
using Time = KeyInput::Time;
using Millis = std::chrono::milliseconds;

// Bytes at their time since the start.
using TimedBytes = std::vector<std::pair<Millis, std::string>>;

// A key held for `length`: the first repeat after `delay`, then one every
// `every`, as a terminal's auto-repeat sends them.
TimedBytes heldKey(std::string const& bytes, Millis from, Millis length, Millis delay = 500ms, Millis every = 33ms) {
  TimedBytes s{{from, bytes}};
  for (Millis at = from + delay; at < from + length; at += every) s.push_back({at, bytes});
  return s;
}

// The core's events for the script, fed and settled in 5 ms steps up to
// `until`, each with the step it came at.
struct TimedAction {
  Millis at;
  ActionEvent event;
};
std::vector<TimedAction> playTimed(TimedBytes const& script, Millis until) {
  KeyInput input;
  KeyActions actions;
  std::vector<TimedAction> heard;
  Time const start{};
  auto take = [&](std::vector<TermEvent> const& events, Millis at) {
    for (TermEvent const& e : events)
      if (e.type == TermEvent::Type::Key)
        for (ActionEvent const& a : actions.onKey(e.key)) heard.push_back({at, a});
  };
  std::size_t next = 0;
  for (Millis at = 0ms; at <= until; at += 5ms) {
    while (next < script.size() && script[next].first <= at) take(input.feed(script[next++].second, start + at), at);
    take(input.expire(start + at), at);
  }
  return heard;
}

std::vector<ActionEvent> actionsOf(std::vector<TimedAction> const& heard) {
  std::vector<ActionEvent> out;
  for (TimedAction const& h : heard) out.push_back(h.event);
  return out;
}

TEST(KeyInput, AHeldKeyIsOnePressItsRepeatsAndALateRelease) {
  std::vector<TimedAction> const heard = playTimed(heldKey(" ", 0ms, 3000ms), 3500ms);
  std::vector<ActionEvent> const got = actionsOf(heard);
  ASSERT_GE(got.size(), 4u);
  // The press, with its release made up at once, as for any press.
  EXPECT_EQ(got[0], (ActionEvent{ORV_ACTION_SELECT, true, false}));
  EXPECT_EQ(got[1], (ActionEvent{ORV_ACTION_SELECT, false, false}));
  // Every later byte is a repeat, the first one too; no release between.
  for (std::size_t i = 2; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], (ActionEvent{ORV_ACTION_SELECT, true, true})) << i;
  EXPECT_EQ(got.size(), 2 + heldKey(" ", 0ms, 3000ms).size() - 1 + 1);
  // Let go: a release flagged as a repeat, once the stream has been silent
  // longer than a link stalls it.
  EXPECT_EQ(got.back(), (ActionEvent{ORV_ACTION_SELECT, false, true}));
  Millis const lastRepeat = heldKey(" ", 0ms, 3000ms).back().first;
  // (the interval, the stall, and how far a link moves the copy after it)
  Millis const silence = 33ms + std::chrono::duration_cast<Millis>(KeyRepeats::kStall + KeyRepeats::kGapSlack);
  EXPECT_GT(heard.back().at, lastRepeat + silence);
  EXPECT_LE(heard.back().at, lastRepeat + silence + 10ms);
}

TEST(KeyInput, PressesByHandStayPresses) {
  struct Case {
    char const* name;
    TimedBytes script;
    int presses;
  };
  Case const cases[] = {
      {"one press", {{0ms, "\x1b[B"}}, 1},
      {"two presses 150 ms apart", {{0ms, "\x1b[B"}, {150ms, "\x1b[B"}}, 2},
      {"three presses 150 ms apart", {{0ms, "\x1b[B"}, {150ms, "\x1b[B"}, {300ms, "\x1b[B"}}, 3},
      {"two presses a second apart", {{0ms, "\x1b[B"}, {1000ms, "\x1b[B"}}, 2},
      {"two keys at once", {{0ms, "\x1b[B"}, {20ms, " "}}, 2},
  };
  for (Case const& c : cases) {
    std::vector<ActionEvent> const got = actionsOf(playTimed(c.script, 2000ms));
    int presses = 0;
    for (ActionEvent const& a : got) {
      EXPECT_FALSE(a.repeat) << c.name;
      presses += a.down ? 1 : 0;
    }
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_EQ(got.size(), 2u * c.presses) << c.name << ": each with its release";
  }
}

TEST(KeyInput, AnotherKeyEndsAHoldAndASecondHoldIsANewPress) {
  // Down held at 33 ms a copy, nothing told: its first repeat waits until
  // the stream shows itself.
  TimedBytes script = heldKey("\x1b[B", 0ms, 1000ms);
  script.push_back({1020ms, " "});
  TimedBytes const again = heldKey("\x1b[B", 2000ms, 1000ms);
  script.insert(script.end(), again.begin(), again.end());
  std::vector<ActionEvent> const got = actionsOf(playTimed(script, 4000ms));
  std::vector<ActionEvent> shape;  // repeats counted once
  for (ActionEvent const& a : got)
    if (shape.empty() || !(a == shape.back() && a.repeat && a.down)) shape.push_back(a);
  EXPECT_EQ(shape, (std::vector<ActionEvent>{{ORV_ACTION_DOWN, true, false},
                                             {ORV_ACTION_DOWN, false, false},
                                             {ORV_ACTION_DOWN, true, true},
                                             {ORV_ACTION_DOWN, false, true},  // the space ends the hold first
                                             {ORV_ACTION_SELECT, true, false},
                                             {ORV_ACTION_SELECT, false, false},
                                             {ORV_ACTION_DOWN, true, false},
                                             {ORV_ACTION_DOWN, false, false},
                                             {ORV_ACTION_DOWN, true, true},
                                             {ORV_ACTION_DOWN, false, true}}));
}

// Every key event the script gives, with the time it says it was made;
// where `told`, the system tells those figures.
std::vector<TermEvent> keysOf(TimedBytes const& script, Millis until,
                              std::optional<RepeatSettings> told = std::nullopt) {
  KeyInput input;
  if (told) input.setRepeatSource(toldRepeat(*told));
  std::vector<TermEvent> heard;
  std::size_t next = 0;
  for (Millis at = 0ms; at <= until; at += 5ms) {
    while (next < script.size() && script[next].first <= at)
      for (TermEvent const& e : input.feed(script[next++].second, Time{} + at)) heard.push_back(e);
    for (TermEvent const& e : input.expire(Time{} + at)) heard.push_back(e);
  }
  return heard;
}

int countOf(std::vector<TermEvent> const& events, KeyKind kind) {
  int n = 0;
  for (TermEvent const& e : events) n += e.type == TermEvent::Type::Key && e.key.kind == kind ? 1 : 0;
  return n;
}

TEST(KeyInput, AHeldKeyIsOnePressWhateverTheKeyAndTheRepeatRate) {
  struct Key {
    char const* name;
    std::string bytes;
  };
  // Escape repeats sooner than a lone ESC waits for a sequence.
  Key const keys[] = {{"escape", "\x1b"}, {"enter", "\r"}, {"space", " "}, {"down", "\x1b[B"}};
  for (Key const& key : keys) {
    for (Millis every : {25ms, 50ms, 150ms}) {
      for (Millis delay : {250ms, 500ms, 600ms}) {
        TimedBytes const hold = heldKey(key.bytes, 0ms, 2000ms, delay, every);
        std::vector<TermEvent> const got = keysOf(hold, 2600ms);
        std::string const what = std::string(key.name) + " every " + std::to_string(every.count()) + " ms after " +
                                 std::to_string(delay.count());
        ASSERT_FALSE(got.empty()) << what;
        // Nothing told: a stream a hand could tap is taps, every copy a
        // press; one that shows itself within the wait is one press, one
        // slower to show itself acts until it has: its press, its first
        // repeat, and the gaps n a stream needs to be no n taps' however
        // late the link makes each (n gaps + 2 lateness < n taps).
        if (every >= KeyRepeats::kQuickestTap) {
          EXPECT_EQ(countOf(got, KeyKind::Press), static_cast<int>(hold.size())) << what;
          continue;
        }
        int const presses = countOf(got, KeyKind::Press);
        auto const gaps = 2 * KeyRepeats::kLinkLate / (KeyRepeats::kQuickestTap - every) + 1;
        EXPECT_LE(presses, KeyRepeats::showing(every) <= KeyRepeats::kTapWait ? 1 : 2 + static_cast<int>(gaps)) << what;
        EXPECT_EQ(countOf(got, KeyKind::Repeat), static_cast<int>(hold.size()) - presses) << what;
        ASSERT_EQ(countOf(got, KeyKind::Release), 1) << what;
        EXPECT_EQ(got.front().key.kind, KeyKind::Press) << what;
        EXPECT_EQ(got.front().key.mods, 0u) << what << ": no Alt+Escape";
        EXPECT_EQ(got.front().at, Time{}) << what << ": the press is dated when it came";
        // Let go half an interval after the last repeat, however late that
        // was told.
        EXPECT_EQ(got.back().key.kind, KeyKind::Release) << what;
        EXPECT_EQ(got.back().at, Time{} + hold.back().first + Time::duration(every) / 2) << what;
      }
    }
  }
}

TEST(KeyInput, TwoCopiesAHandMayHaveTappedAreTwoPressesAndAStreamTooSoonIsAHold) {
  // Enter twice 40 ms apart: taps at a hand's quickest, the first late by
  // the link's most, come so; two presses, the second dated when it came.
  // A third and a fourth 40 ms apart: three gaps of 40 are shorter than
  // three taps a link can bring, the stream's repeat.
  std::vector<TermEvent> const typed = keysOf({{0ms, "\r"}, {40ms, "\r"}}, 1000ms);
  ASSERT_EQ(countOf(typed, KeyKind::Press), 2);
  EXPECT_EQ(typed[1].at, Time{} + 40ms);
  std::vector<TermEvent> const held = keysOf({{0ms, "\r"}, {40ms, "\r"}, {80ms, "\r"}, {120ms, "\r"}}, 1000ms);
  EXPECT_EQ(countOf(held, KeyKind::Press), 3);
  EXPECT_EQ(countOf(held, KeyKind::Repeat), 1);
}

TEST(KeyInput, TapsGoingOnAfterAStallsBunchArePresses) {
  // Taps every 300 ms on a keyboard told 1366/803; a stall gives two of
  // them in one read. The taps after it come far sooner than a stream's
  // next copy could: each is pressed.
  TimedBytes script{{0ms, "\r"}, {300ms, "\r"}, {600ms, "\r"}, {1300ms, "\r\r"}};
  for (Millis at = 1550ms; at <= 3350ms; at += 300ms) script.push_back({at, "\r"});
  std::vector<TermEvent> const got = keysOf(script, 5000ms, RepeatSettings{1366ms, 803ms, true});
  // Three taps, the two of the bunch (nowhere the figures put a repeat),
  // and seven after it: each acts once.
  EXPECT_EQ(countOf(got, KeyKind::Press), 3 + 2 + 7);
  EXPECT_EQ(countOf(got, KeyKind::Repeat), 0);
}

TEST(KeyInput, TheLinksJitterAtItsEdges) {
  // Copies a millisecond inside and outside each bound a link's lateness
  // is read with (two copies closer than taps come, a copy's lateness about
  // a told first delay, the shortest first delay less a copy's lateness,
  // and kTapWait 150): how many presses they make, and how long the last
  // waits.
  auto const hold = [](Millis first) { return std::vector<Millis>{0ms, first, first + 33ms, first + 66ms, first + 99ms}; };
  std::optional<RepeatSettings> const told = RepeatSettings{500ms, 33ms, true};
  Millis const closer = std::chrono::duration_cast<Millis>(KeyRepeats::kCloserThanTaps);
  Millis const late = std::chrono::duration_cast<Millis>(KeyRepeats::kLinkLate);
  Millis const loaded = std::chrono::duration_cast<Millis>(KeyRepeats::kHoldSlack);
  Millis const shortest = std::chrono::duration_cast<Millis>(KeyRepeats::kShortestDelay - KeyRepeats::kLinkLate);
  struct Row {
    char const* what;
    std::string key;
    std::optional<RepeatSettings> told;
    std::vector<Millis> copies;
    int presses;
    std::optional<Millis> lastWaits;  // the last copy's press, after it came
  };
  Row const rows[] = {
      // Two copies closer than taps come are a hold, after a copy before
      // them: the first its first repeat. Without one, a program's two,
      // which wait for a third.
      {"a first repeat, and a copy closer than taps", "\x1b[B", {}, {0ms, 500ms, 500ms + closer - 1ms}, 1, {}},
      {"an arrow's copy closer than taps after a first press", "\x1b[B", {}, {0ms, closer - 1ms}, 2, 151ms},
      {"an arrow's copy as close as taps come: a tap", "\x1b[B", {}, {0ms, closer}, 2, 0ms},
      {"told 500/33, the first repeat a copy's lateness early", "\r", told, hold(500ms - late), 1, {}},
      // A loaded machine may send a hold's press as late as it makes a
      // copy: a copy that far before the first delay is its first repeat
      // where the next comes within the interval after it (the copies
      // after it, closer than taps, a hold of it).
      {"told 500/33, the first repeat a loaded machine's lateness early", "\r", told, hold(500ms - loaded), 1, {}},
      {"told 500/33, a copy a millisecond earlier: a tap, then a hold", "\r", told, hold(499ms - loaded), 2, {}},
      // ... and else a tap, which waits the interval and a lateness for
      // that next copy.
      {"told 500/33, a copy off the first delay and nothing after it: a tap", "\r", told, {0ms, 1000ms, 1500ms - loaded},
       3, 33ms + late + 1ms},
      // Its first repeat alone as late, and the next on time: one hold.
      {"told 500/33, the first repeat a loaded machine's lateness late", "\r", told,
       {0ms, 500ms + loaded, 533ms + loaded / 2, 566ms, 599ms}, 1, {}},
      // Its press 34 ms late and its first repeat 31 (3 ms before the first
      // delay after the press), the next 4: 23 ms after it.
      {"told 1200/50, a first repeat late, the next on time", "\r", RepeatSettings{1200ms, 50ms, true},
       {0ms, 1197ms, 1220ms, 1270ms, 1320ms}, 1, {}},
      // A stall holds the next back past that wait: the copy acts, and the
      // stall's bunch goes on with the hold.
      {"told 250/30, a stall past the wait after a copy off the first delay", "\r", RepeatSettings{250ms, 30ms, true},
       {0ms, 250ms - loaded, 400ms, 403ms, 406ms, 430ms, 460ms}, 2, {}},
      // Two read together (a program's, or a stall's) start no first
      // delay: a copy as far off it after them is a press at once.
      {"told 250/30, a copy off the first delay after two read together", "\r", RepeatSettings{250ms, 30ms, true},
       {0ms, 0ms, 250ms - loaded}, 3, 0ms},
      // Told a slow repeat, the copy acts at once (a wait of its interval
      // would hold a tap too long), and the hold goes on if the next comes
      // where the interval after it puts one.
      {"told 660/1000, the first repeat a loaded machine's lateness early", "\r", RepeatSettings{660ms, 1000ms, true},
       {0ms, 660ms - loaded, 1660ms - loaded, 2660ms - loaded}, 2, {}},
      {"told 500/33, the first repeat a copy's lateness late", "\r", told, hold(500ms + late), 1, {}},
      {"told 500/33, a copy a millisecond later than a loaded machine's lateness: a tap, then a hold", "\r", told,
       hold(501ms + loaded), 2, {}},
      // Told a repeat a hand could tap, the next copy may come as late as a
      // busy machine makes one (measured: 44 ms at 660/1000 under load 46).
      {"told 660/1000, the second repeat a loaded link's lateness late", "\r", RepeatSettings{660ms, 1000ms, true},
       {0ms, 660ms, 1660ms + loaded}, 1, {}},
      {"told 660/1000, a copy a millisecond later: a tap", "\r", RepeatSettings{660ms, 1000ms, true},
       {0ms, 660ms, 1661ms + loaded}, 2, {}},
      // Nothing told: a copy where a first repeat may come waits, and one
      // that comes while it waits may be the stream's next, and waits as
      // long from itself.
      {"not told, a copy sooner than a first delay after a press", "\r", {}, {0ms, shortest - 1ms}, 2, 0ms},
      {"not told, a copy at the shortest first delay", "\r", {}, {0ms, shortest}, 2, 151ms},
      {"not told, a copy while one waits", "\r", {}, {0ms, 1000ms, 1070ms}, 3, 151ms},
      // A 20 ms stream, each copy late by 0-25 ms: two come 2 ms apart, one
      // bunch, a read no stall brought (what came before was 38 ms
      // earlier), and no hand's.
      {"not told, a quick stream's copies bunched by the link's lateness", "\r", {},
       {0ms, 725ms, 763ms, 765ms, 779ms, 823ms}, 1, {}},
      // Not told, a 50 ms stream shown by its copies: its first repeat a
      // lateness late, the next on time, then one on time and one a
      // lateness late. Its mean gap is short by the first's lateness over
      // the gaps since, and the late copy is still its own.
      {"not told, a hold's copy a lateness late after its mean fell short", "\r", {},
       {0ms, 1225ms, 1250ms, 1300ms, 1350ms, 1400ms, 1450ms, 1500ms, 1550ms, 1625ms}, 1, {}},
      {"not told, a copy a millisecond later: a tap", "\r", {},
       {0ms, 1225ms, 1250ms, 1300ms, 1350ms, 1400ms, 1450ms, 1500ms, 1550ms, 1626ms}, 2, 0ms},
      // A 600/50 hold whose first two repeats a stall brought together:
      // they and the next are taps until the stream shows itself (the
      // README's cost), and its mean gap counts from the copy after them,
      // as the last of them came as late as the stall made it.
      {"not told, a late copy in a hold a stall began", "\r", {},
       {0ms, 700ms, 700ms, 710ms, 750ms, 800ms, 850ms, 900ms, 950ms, 1000ms, 1050ms, 1125ms}, 4, {}},
      // Told 500/33, a stall in a hold after a repeat 25 ms late lets go
      // of eight copies in reads 3 ms apart: the last of them made by when
      // the last came, though not by when the first did.
      {"told 500/33, a stall's bunch over reads a few ms apart", "\r", told,
       {0ms, 500ms, 533ms, 566ms, 624ms, 850ms, 853ms, 856ms, 859ms, 862ms, 865ms, 868ms, 871ms, 896ms, 929ms}, 1, {}},
      // Told 250/30, a hold whose press a stall held back: its copies are
      // off the figures, each a press (the README's cost), until one shows
      // them a stream; a lone copy later than the interval and a lateness
      // after its last is no copy of it, but a tap.
      {"told 250/30, a stream's next a lateness late after a hold a stall began", "\x1b", RepeatSettings{250ms, 30ms, true},
       {0ms, 1000ms, 1038ms, 1079ms, 1115ms, 1170ms}, 5, {}},
      {"told 250/30, a copy a millisecond later: a tap", "\x1b", RepeatSettings{250ms, 30ms, true},
       {0ms, 1000ms, 1038ms, 1079ms, 1115ms, 1171ms}, 6, {}},
      // Told 1103/71, a hold whose press a stall held back (its copies
      // presses), its last copy alone 85 ms after the one before, as late
      // as a hold's last may come, and a tap 29 ms after it: the two are no
      // proof of a quicker stream than told. A millisecond sooner, the
      // last copy is a stream's, and the tap its next.
      {"told 1103/71, a tap just after a hold's last copy that came late", "\r", RepeatSettings{1103ms, 71ms, true},
       {0ms, 871ms, 929ms, 1014ms, 1043ms}, 5, {}},
      {"told 1103/71, the same a millisecond sooner: a stream", "\r", RepeatSettings{1103ms, 71ms, true},
       {0ms, 871ms, 929ms, 1013ms, 1042ms}, 4, {}},
      // Told 491/51, a hold whose press a stall held back, and a second
      // stall bringing seven copies together before its stream showed
      // itself: those before the bunch still count, so the stream shows at
      // the copy after it (each before, a press: the README's cost).
      {"told 491/51, a stall's bunch in a stream not yet shown", "\r", RepeatSettings{491ms, 51ms, true},
       {0ms, 1348ms, 1667ms, 1710ms, 1756ms, 1816ms, 1857ms, 2271ms, 2271ms, 2271ms, 2271ms, 2271ms, 2271ms, 2271ms,
        2283ms, 2331ms, 2388ms, 2432ms, 2469ms, 2525ms},
       14, {}},
      // Not told, a 30 ms hold that shows a first delay of 166 ms (its press
      // came late), then a 250/30 hold whose first two repeats come 5 ms
      // apart, one bunch, and the next each a link's lateness late: the
      // bunch waits for the stream, whatever the first hold showed.
      {"not told, a bunch at a first delay the hold before did not show", "\r", {},
       {0ms,    166ms,  196ms,  226ms,  256ms,  286ms,  316ms,  346ms,  376ms,  406ms,  436ms,
        466ms,  2000ms, 2260ms, 2265ms, 2297ms, 2335ms, 2374ms, 2388ms, 2426ms, 2467ms, 2476ms},
       2, {}},
      // Told, a copy off the figures is a press at once: one 60 ms before
      // the first repeat would come, then one 230 ms after it.
      {"told 1700/90, a copy early for the first delay, the next late", "\r", RepeatSettings{1700ms, 90ms, true},
       {0ms, 1640ms, 1870ms}, 3, 0ms},
      // A hold of a 436/758 repeat told as 396/736: its copies are off the
      // figures, each a press, and a tap 439 ms after its last is one more.
      {"told 396/736, a tap after a hold the figures misread", "\r", RepeatSettings{396ms, 736ms, true},
       {0ms, 489ms, 1222ms, 2000ms, 2738ms, 3177ms}, 6, {}},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.what);
    KeyInput input;
    input.setRepeatSource(toldRepeat(row.told));
    std::vector<Millis> given;
    auto take = [&](std::vector<TermEvent> const& events, Millis now) {
      for (TermEvent const& e : events)
        if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press) given.push_back(now);
    };
    std::size_t next = 0;
    for (Millis now = 0ms; now <= row.copies.back() + 1000ms; now += 1ms) {
      for (; next < row.copies.size() && row.copies[next] == now; ++next) take(input.feed(row.key, Time{} + now), now);
      take(input.expire(Time{} + now), now);
    }
    ASSERT_EQ(static_cast<int>(given.size()), row.presses);
    if (row.lastWaits) {
      // (Every key waits a bunch's reach for copies read just after it.)
      Millis const bunch = KeyInput::kBunch + 1ms;
      EXPECT_EQ(given.back() - row.copies.back(), std::max(*row.lastWaits, bunch));
    }
  }
}

// The presses each hold of Enter makes: its copies at `hold` from each
// start, read on to 3.5 s after it.
std::vector<int> pressesOfHolds(KeyInput& input, std::vector<Millis> const& hold, std::vector<Millis> const& starts) {
  std::vector<int> presses;
  for (Millis const from : starts) {
    presses.push_back(0);
    std::size_t next = 0;
    for (Millis now = from; now <= from + 3500ms; now += 1ms) {
      std::vector<TermEvent> got;
      for (; next < hold.size() && from + hold[next] == now; ++next) got = input.feed("\r", Time{} + now);
      for (TermEvent const& e : input.expire(Time{} + now)) got.push_back(e);
      for (TermEvent const& e : got) presses.back() += e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press;
    }
  }
  return presses;
}

TEST(KeyInput, AHoldQuickerThanAHandActsUntilItsStreamShowsOnFiguresToldWrong) {
  // A 660/30 repeat the system tells as 250/100 or 500/90: what is told is
  // believed, so a hold's copies, where the figures put no repeat, are
  // presses until they are more than a hand can have tapped, each as late
  // as a link makes it (the README's bound: n gaps of the stream shorter
  // than n taps' less two lateness, and two more). Every hold alike: taps
  // never change what is told.
  std::vector<Millis> hold{0ms};
  for (Millis at = 660ms; at < 2000ms; at += 30ms) hold.push_back(at);
  int const most = 1 + static_cast<int>(2 * KeyRepeats::kLinkLate / (KeyRepeats::kQuickestTap - 30ms)) + 2;
  for (RepeatSettings const told : {RepeatSettings{250ms, 100ms, true}, RepeatSettings{500ms, 90ms, true}}) {
    SCOPED_TRACE("told " + std::to_string(told.delay.count()) + "/" + std::to_string(told.interval.count()));
    KeyInput input;
    input.setRepeatSource(toldRepeat(told));
    auto const presses = pressesOfHolds(input, hold, {0ms, 4000ms, 8000ms});
    EXPECT_EQ(presses[1], presses[0]);
    EXPECT_EQ(presses[2], presses[0]);
    EXPECT_LE(presses[0], most);
    EXPECT_GE(presses[0], 1);
  }
}

TEST(KeyInput, EvenTapsSlowerThanAHandsRepeatStayTapsWhereTheSystemTellsIt) {
  // Told 500/33: a tap, a pause, then twenty taps as even as a keyboard's
  // copies (each off the pace by 0 or 20 ms) at a pace no quicker than a
  // hand's. Such a run is no reason to doubt what the system told: every
  // tap acts, and so do taps after it at another pace.
  for (Millis const pace : {700ms, 1000ms}) {
    SCOPED_TRACE("taps every " + std::to_string(pace.count()) + " ms");
    TimedBytes taps{{500ms, "\r"}};
    Millis const off[] = {0ms, 20ms, -20ms};
    for (int k = 0; k < 20; ++k) taps.push_back({2000ms + pace * k + off[k % 3], "\r"});
    Millis const after = taps.back().first + 3000ms;
    for (int k = 0; k < 4; ++k) taps.push_back({after + 450ms * k, "\r"});
    auto const keys = keysOf(taps, taps.back().first + 3000ms, RepeatSettings{500ms, 33ms, true});
    EXPECT_EQ(countOf(keys, KeyKind::Press), static_cast<int>(taps.size()));
  }
}

TEST(KeyInput, ARepeatAHandCouldTapNothingToldActsOnEveryCopy) {
  // Over ssh or tmux with no display, a keyboard repeating every 100 to
  // 200 ms after half a second: its copies are as a hand taps them, so
  // each is a press, in every hold alike; nothing is taken from them.
  for (Millis const every : {100ms, 150ms, 200ms}) {
    SCOPED_TRACE("a repeat every " + std::to_string(every.count()) + " ms");
    std::vector<Millis> hold{0ms};
    for (Millis at = 500ms; at < 2000ms; at += every) hold.push_back(at);
    KeyInput input;
    std::vector<int> const presses = pressesOfHolds(input, hold, {0ms, 5000ms, 10000ms});
    for (int p : presses) EXPECT_EQ(p, static_cast<int>(hold.size()));
    EXPECT_EQ(input.learned(), std::nullopt);
  }
}

// Taps and holds around each other: each tap is one press, and a hold
// quicker than a hand one, whatever came before or after it; told 500/33
// or not told. `hold`: a part is a hold.
TEST(KeyInput, TapsAroundHoldsAreEachAPress) {
  struct Part {
    std::vector<Millis> copies;
    bool hold = false;
  };
  auto hold = [](Millis from, Millis length) {
    Part p{{from}, true};
    for (Millis at = from + 500ms; at < from + length; at += 33ms) p.copies.push_back(at);
    return p;
  };
  struct Case {
    char const* what;
    std::vector<Part> parts;
  };
  std::vector<Case> cases;
  cases.push_back({"a tap 330 ms after a hold, then a hold", {hold(0ms, 1750ms), {{2050ms}}, hold(4000ms, 2000ms)}});
  {
    // Hensprint's hops: Up, a wait for a car, then taps every 300 ms.
    Case c{"Up, then nineteen taps 300 ms apart", {{{0ms}}, {{1200ms}}}};
    for (int k = 1; k <= 19; ++k) c.parts.push_back({{Millis(1200 + 300 * k + (k % 2 ? 12 : -12))}});
    cases.push_back(c);
  }
  {
    // (Told 500/33, a tap at the told first delay after a press is that
    // press's first repeat, as the README says: not told only.)
    Case c{"twelve taps 500 ms apart, each at a first delay", {{{0ms}}}};
    for (int k = 1; k <= 12; ++k) c.parts.push_back({{Millis(500 * k)}});
    c.parts.push_back(hold(7000ms, 1500ms));
    cases.push_back(c);
  }
  for (std::optional<RepeatSettings> const told : {std::optional<RepeatSettings>(), std::optional(RepeatSettings{500ms, 33ms, true})}) {
    for (Case const& c : cases) {
      if (told && std::string(c.what).starts_with("twelve")) continue;
      SCOPED_TRACE(std::string(c.what) + (told ? ", told" : ", not told"));
      KeyInput input;
      input.setRepeatSource(toldRepeat(told));
      std::vector<Millis> presses;
      auto take = [&](std::vector<TermEvent> const& events) {
        for (TermEvent const& e : events)
          if (e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press)
            presses.push_back(std::chrono::duration_cast<Millis>(e.at - Time{}));
      };
      std::vector<Millis> copies;
      for (Part const& p : c.parts) copies.insert(copies.end(), p.copies.begin(), p.copies.end());
      std::size_t next = 0;
      for (Millis now = 0ms; now <= copies.back() + 3000ms; now += 1ms) {
        for (; next < copies.size() && copies[next] == now; ++next) take(input.feed("\r", Time{} + now));
        take(input.expire(Time{} + now));
      }
      for (std::size_t i = 0; i < c.parts.size(); ++i) {
        Part const& p = c.parts[i];
        auto const made = std::count_if(presses.begin(), presses.end(),
                                        [&](Millis at) { return at >= p.copies.front() && at <= p.copies.back(); });
        EXPECT_EQ(made, 1) << "part " << i;
      }
    }
  }
}

TEST(KeyInput, APressIsDatedWhenItCameHoweverLongItWaited) {
  // The latency test's beats: Space every 600 ms, nothing told: each where
  // a first repeat may come, so each waits to be told from one.
  TimedBytes beats;
  for (int i = 0; i < 8; ++i) beats.push_back({Millis(600 * i), " "});
  std::vector<TermEvent> const got = keysOf(beats, 6000ms);
  ASSERT_EQ(got.size(), beats.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].key.kind, KeyKind::Press) << i;
    EXPECT_EQ(got[i].at, Time{} + beats[i].first) << i;
  }
}

TEST(KeyInput, ALateReadIsNoLetGoAndALaterPressIsAPress) {
  KeyInput input;
  Time const t{};
  std::vector<TermEvent> got;
  auto feed = [&](std::string const& bytes, Millis at) {
    for (TermEvent const& e : input.feed(bytes, t + at)) got.push_back(e);
    for (TermEvent const& e : input.expire(t + at + KeyInput::kBunch + 1ms)) got.push_back(e);
  };
  // A hold every 30 ms; the loop stalls 90 ms and reads three repeats at
  // once, and was not there to see the time pass meanwhile.
  feed(" ", 0ms);
  for (Millis at = 500ms; at <= 620ms; at += 30ms) feed(" ", at);
  feed("   ", 710ms);
  for (Millis at = 740ms; at <= 800ms; at += 30ms) feed(" ", at);
  EXPECT_EQ(countOf(got, KeyKind::Press), 1);
  EXPECT_EQ(countOf(got, KeyKind::Release), 0) << "still held";
  EXPECT_EQ(countOf(got, KeyKind::Repeat), 5 + 3 + 3);
  // Alone 250 ms after the stream, a copy was pressed after the key was
  // let go: a stall brings all it held back at once.
  feed(" ", 1050ms);
  EXPECT_EQ(countOf(got, KeyKind::Release), 1);
  EXPECT_EQ(countOf(got, KeyKind::Press), 2);
}

TEST(KeyInput, LearnsTheTerminalsRepeatRate) {
  KeyInput input;
  Time const t{};
  std::vector<TermEvent> got;
  auto feed = [&](std::string const& bytes, Millis at) {
    for (TermEvent const& e : input.feed(bytes, t + at)) got.push_back(e);
    for (TermEvent const& e : input.expire(t + at + KeyInput::kBunch + 1ms)) got.push_back(e);
  };
  // A hold repeating every 25 ms teaches the figures...
  for (TimedBytes::value_type const& b : heldKey("\x1b[B", 0ms, 1000ms, 500ms, 25ms)) feed(b.second, b.first);
  for (TermEvent const& e : input.expire(t + 1500ms)) got.push_back(e);
  EXPECT_EQ(input.learned(), (RepeatSettings{500ms, 25ms, true}));
  // ...so that presses by hand 300 and then 150 ms apart, away from that
  // first delay, are acted on at once, and a copy at it waits for the
  // stream that shows the next hold.
  got.clear();
  for (Millis at : {2000ms, 2300ms, 2450ms}) {
    feed("\x1b[B", at);
    EXPECT_EQ(countOf(got, KeyKind::Press), at == 2000ms ? 1 : at == 2300ms ? 2 : 3);
  }
  EXPECT_EQ(countOf(got, KeyKind::Repeat), 0);
  for (Millis at = 2950ms; at <= 3050ms; at += 25ms) feed("\x1b[B", at);
  EXPECT_EQ(countOf(got, KeyKind::Press), 3);
  EXPECT_EQ(countOf(got, KeyKind::Repeat), 5);
}

TEST(KeyInput, WhereTheTerminalReportsReleasesKeysComeAsTheySay) {
  KeyInput input;
  Time const t{};
  input.feed("\x1b[?15u", t);  // the kitty flags, with event types
  ASSERT_TRUE(input.releasesReported());
  for (Millis at : {0ms, 40ms, 80ms}) {
    auto const got = input.feed("\x1b[32u", t + at);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].key.kind, KeyKind::Press) << "passed on at once, untimed";
  }
  EXPECT_FALSE(input.due());
}

TEST(KeyInput, APasteIsOneEventHoweverItArrives) {
  KeyInput input;
  Time const t{};
  // Its start mark, then byte by byte, the end mark cut up, slower than a
  // lone Escape waits.
  std::vector<TermEvent> got = input.feed("\x1b[200~", t);
  std::string const bytes = "a\r\nq\r\x1b[201~";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Time const at = t + Millis(200 * (i + 1));
    for (auto const& e : input.expire(at)) got.push_back(e);
    for (auto const& e : input.feed(bytes.substr(i, 1), at)) got.push_back(e);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, TermEvent::Type::Paste);
  EXPECT_EQ(got[0].text, "a\r\nq\r");
  // A paste whose end never comes ends a second after its last byte.
  input.feed("\x1b[200~zz", t + 10s);
  EXPECT_EQ(input.due(), t + 11s);
  EXPECT_TRUE(input.expire(t + 10s + 900ms).empty());
  auto const cut = input.expire(t + 11s);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, "zz");
  // Keys go on as keys after it.
  input.feed("x", t + 12s);
  auto const after = input.expire(t + 12s + KeyInput::kBunch + 1ms);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].key.code, U'x');
}


class Told : public RepeatSource {
 public:
  explicit Told(std::optional<RepeatSettings>& settings, int& asked) : settings_(settings), asked_(asked) {}
  std::optional<RepeatSettings> read() override {
    ++asked_;
    return settings_;
  }

 private:
  std::optional<RepeatSettings>& settings_;
  int& asked_;
};

TEST(KeyInput, TheSystemsSettingsAreAskedAgainNowAndThen) {
  std::optional<RepeatSettings> settings = RepeatSettings{1200ms, 30ms, true};
  int asked = 0;
  KeyInput input;
  input.setRepeatSource(std::make_unique<Told>(settings, asked));
  Time const t{};
  // Down goes by the figures told at once.
  auto presses = [&](Millis from, Millis gap) {
    std::vector<TermEvent> got = input.feed("\x1b[B", t + from);
    for (TermEvent const& e : input.feed("\x1b[B", t + from + gap)) got.push_back(e);
    for (TermEvent const& e : input.expire(t + from + gap + KeyInput::kBunch + 1ms)) got.push_back(e);
    return countOf(got, KeyKind::Press);
  };
  // At the first delay told, a copy waits to be told from a first repeat;
  // elsewhere it is a press at once.
  EXPECT_EQ(presses(0ms, 1200ms), 1);
  EXPECT_EQ(asked, 1);
  input.expire(t + 3s);
  EXPECT_EQ(presses(4s, 500ms), 2);
  EXPECT_EQ(asked, 2) << "asked again after a while";
  // Changed meanwhile: followed at the next ask.
  settings = RepeatSettings{500ms, 30ms, true};
  EXPECT_EQ(presses(7s, 1200ms), 2);
  EXPECT_EQ(presses(10s, 500ms), 1);
  // Auto-repeat off: every copy is a press, but one faster than a hand.
  settings = RepeatSettings{0ms, 0ms, false};
  input.expire(t + 12s);
  EXPECT_EQ(presses(13s, 500ms), 2);
  std::vector<TermEvent> const fast = keysOf(heldKey("x", 0ms, 1000ms, 30ms, 30ms), 1500ms);
  EXPECT_EQ(countOf(fast, KeyKind::Press), 1) << "a stream faster than a hand";
}


TEST(KeyInput, CopiesAStallBringsTogetherAreTapsUntilAStreamShowsAHold) {
  // Enter, then two copies in one late read 625 ms after it and one more
  // 25 ms later: a hold whose first repeats a stall brought, or taps a
  // stall held back; nothing tells them apart, so they are taps. Where a
  // stream quicker than a hand goes on after them, they were its repeats.
  TimedBytes bunch{{0ms, "\r"}, {625ms, "\r\r"}, {650ms, "\r"}};
  std::vector<TermEvent> const taps = keysOf(bunch, 2000ms);
  EXPECT_EQ(countOf(taps, KeyKind::Press), 4);
  for (Millis at = 680ms; at <= 1200ms; at += 30ms) bunch.push_back({at, "\r"});
  std::vector<TermEvent> const held = keysOf(bunch, 2000ms);
  EXPECT_EQ(countOf(held, KeyKind::Press), 1);
  EXPECT_EQ(countOf(held, KeyKind::Repeat), static_cast<int>(bunch.size()));
}

TEST(KeyInput, EscapesCopiesAreReadAsEntersAre) {
  // The same copy times, as one read or several, told or not: Escape's
  // ESC, which also starts other keys' sequences, makes the presses,
  // repeats and releases Enter makes, each dated the same.
  std::vector<std::vector<Millis>> const holds = {
      {0ms, 250ms, 280ms},                                        // let go just after the first delay
      {0ms, 500ms, 510ms, 510ms, 510ms, 533ms, 566ms, 599ms},     // a stall's bunch
      {0ms, 1200ms, 1250ms, 1300ms, 1350ms, 1400ms, 1450ms},      // a long first delay
      {0ms, 300ms, 340ms, 700ms, 700ms, 1000ms},                  // taps, two in one read
  };
  for (std::optional<RepeatSettings> const told : {std::optional<RepeatSettings>(), std::optional(RepeatSettings{250ms, 30ms, true})}) {
    for (auto const& copies : holds) {
      auto const events = [&](std::string const& key) {
        TimedBytes script;
        for (Millis const at : copies) {
          if (!script.empty() && script.back().first == at) {
            script.back().second += key;
          } else {
            script.push_back({at, key});
          }
        }
        std::vector<std::pair<KeyKind, Time>> got;
        for (TermEvent const& e : keysOf(script, copies.back() + 2000ms, told))
          if (e.type == TermEvent::Type::Key) got.push_back({e.key.kind, e.at});
        return got;
      };
      EXPECT_EQ(events("\x1b"), events("\r")) << copies.size() << " copies, " << (told ? "told" : "not told");
    }
  }
}

TEST(KeyInput, ATapStillWaitingIsPressedWhenTheKeysGoOutOfSight) {
  // Nothing told, a tap a second after another waits to be told from a
  // first repeat; the focus goes (or the program stops, or the input ends)
  // before that: it is pressed, dated when it came, and nothing waits.
  for (std::string const key : {"\r", "\x1b"}) {
    KeyInput input;
    input.feed(key, Time{});
    input.expire(Time{} + 200ms);
    std::vector<TermEvent> got = input.feed(key, Time{} + 1000ms);
    for (TermEvent const& e : input.expire(Time{} + 1060ms)) got.push_back(e);
    ASSERT_EQ(countOf(got, KeyKind::Press), 0) << "it waits";
    got = input.letGo(Time{} + 1070ms);
    ASSERT_EQ(countOf(got, KeyKind::Press), 1);
    EXPECT_EQ(got.front().at, Time{} + 1000ms);
    EXPECT_EQ(input.due(), std::nullopt);
    EXPECT_EQ(input.inHand(), std::nullopt);
  }
}

}  // namespace
}  // namespace orv::shell
