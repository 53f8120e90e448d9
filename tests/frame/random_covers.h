#pragma once
// Random covers at random moments over a game that goes on, and the ledger
// that holds the game to its voice: every line the game queued is said
// exactly once, in order, never under a cover; a cover drops none of them
// (only the game's own calls do); and nothing a cover says is queued again
// as the game's. The stand-in game's test and the real games' tests share
// it. A failing seed is printed; ORV_COVER_SEED=<n> runs that seed alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "speech/speech.h"
#include "support/recording_output.h"

namespace orv::test {

// The seeds to run: first to last, or the one ORV_COVER_SEED names.
inline std::pair<int, int> coverSeeds(int first, int last) {
  if (char const* one = std::getenv("ORV_COVER_SEED")) first = last = std::atoi(one);
  return {first, last};
}

inline std::string seedTrace(int seed) {
  return "seed " + std::to_string(seed) + " (ORV_COVER_SEED=" + std::to_string(seed) + " replays it)";
}

// What the speech queue does with each text, checked as it happens.
class CoverLedger {
 public:
  // What the test is doing when a text is queued or dropped: the game
  // playing on (a frame), the player's move (a key to the game, an answer
  // to its question), putting up or taking down a cover, a key's answer
  // given over the game (help, the mixer, the radio's word, the key list),
  // or leaving the game at the end.
  enum class Phase { Game, Move, Cover, Answer, Done };

  explicit CoverLedger(Speech& speech) : speech(speech) {
    speech.watch = [this](Speech::Fate fate, Speech::Item const& item) {
      // A line no longer true, or past the bound of what a cover holds
      // (left to the history with a count), goes by the queue's own rule.
      if (fate == Speech::Fate::Dropped && (item.overtaken || item.leftToHistory)) {
        forgive(item.text);
        // Words past the bound on what waits are left to the history too.
        if (item.leftToHistory && words.contains(item.text)) wordsLeft.insert(item.text);
        return;
      }
      seen(fate, item.owner, item.text);
    };
  }
  ~CoverLedger() { speech.watch = nullptr; }
  CoverLedger(CoverLedger const&) = delete;
  CoverLedger& operator=(CoverLedger const&) = delete;

  // The game whose lines are kept in the ledger; what it queued before it
  // was named is taken in as it happened.
  void follow(Speech::Owner owner) {
    if (!games.insert(owner).second) return;
    std::vector<Event> const before = std::exchange(early, {});
    Phase const now = phase;
    for (Event const& e : before) {
      phase = e.phase;
      seen(e.fate, e.owner, e.text);
    }
    phase = now;
  }
  // The test's own covers are up, whether or not the queue knows it.
  std::function<bool()> coversUp;
  // Every game's owner is followed from its first line.
  void followGames() { allGames = true; }
  // Lines the host says for the game while it plays on behind a cover
  // (the clock's warning interrupts whatever covers the game).
  void allowUnderCover(std::string text) { mayInterrupt.insert(std::move(text)); }

  // Runs `fn` as a cover's doing: nothing of the game may be dropped
  // meanwhile, and what it queues for the cover is the cover's.
  template <class Fn>
  void asCover(Fn&& fn) {
    Phase const before = std::exchange(phase, Phase::Cover);
    coverTexts.clear();
    fn();
    settleReplaced();
    phase = before;
  }
  // Runs `fn` as a key's answer given over the game: none of it is the
  // game's.
  template <class Fn>
  void asAnswer(Fn&& fn) {
    Phase const before = std::exchange(phase, Phase::Answer);
    coverTexts.clear();
    fn();
    settleReplaced();
    phase = before;
  }
  // Runs `fn` as the player's move: what the game asks in answer to it may
  // interrupt the game's lines.
  template <class Fn>
  void asMove(Fn&& fn) {
    Phase const before = std::exchange(phase, Phase::Move);
    fn();
    phase = before;
  }
  void leave() { phase = Phase::Done; }

  // Another player's words, queued now: the ledger follows them apart.
  void theirs(std::string const& text) { words.emplace(text, 0); }
  // Another player's words not said to their end yet, nor left to the
  // history after their second start.
  std::vector<std::string> wordsUnsaid() const {
    std::vector<std::string> out;
    for (auto const& [text, times] : words)
      if (times == 0 && !wordsLeft.contains(text)) out.push_back(text);
    return out;
  }

  std::size_t queuedCount() const { return entries.size(); }
  // Lines queued before `mark` (a queuedCount()) that are still pending.
  std::vector<std::string> unsaidBefore(std::size_t mark) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < mark && i < entries.size(); ++i)
      if (entries[i].state == State::Pending) out.push_back(entries[i].text);
    return out;
  }
  // The game's lines said, in order.
  std::vector<std::string> said;
  // Each fault as it was met, with the text it concerns.
  std::vector<std::string> faults;

 private:
  enum class State { Pending, Said, Dropped };
  struct Entry {
    std::string text;
    State state = State::Pending;
  };

  void forgive(std::string const& text) {
    auto const at = std::find_if(entries.begin(), entries.end(),
                                 [&text](Entry const& e) { return e.state == State::Pending && e.text == text; });
    if (at != entries.end()) at->state = State::Dropped;
  }

  bool coveredNow() const {
    return (coversUp && coversUp()) ||
           std::any_of(games.begin(), games.end(), [this](Speech::Owner o) { return speech.covered(o); });
  }

  void seen(Speech::Fate fate, Speech::Owner owner, std::string const& text) {
    if (phase == Phase::Done) return;
    if (allGames && owner.game()) games.insert(owner);
    if (!games.contains(owner) && owner.made()) early.push_back({fate, owner, text, phase});
    if (!games.contains(owner)) {
      other(fate, owner, text);
      return;
    }
    switch (fate) {
      case Speech::Fate::Queued:
        hostAnswer = false;
        if (phase == Phase::Answer) faults.push_back("an answer queued as the game's: " + text);
        if (phase == Phase::Cover && coverTexts.contains(text))
          faults.push_back("a cover's line queued as the game's: " + text);
        entries.push_back({text});
        break;
      case Speech::Fate::Begun:
        if (coveredNow()) faults.push_back("begun under a cover: " + text);
        break;
      case Speech::Fate::Said: {
        if (coveredNow()) faults.push_back("said under a cover: " + text);
        auto const at = std::find_if(entries.begin(), entries.end(),
                                     [&text](Entry const& e) { return e.state == State::Pending && e.text == text; });
        if (at == entries.end()) {
          faults.push_back("said again: " + text);
          break;
        }
        auto const earlier =
            std::find_if(entries.begin(), at, [](Entry const& e) { return e.state == State::Pending; });
        if (earlier != at) faults.push_back("said before \"" + earlier->text + "\", queued earlier: " + text);
        at->state = State::Said;
        said.push_back(text);
        break;
      }
      case Speech::Fate::Dropped: {
        // Only the game's own calls drop its lines (its stop may drop what
        // a cover keeps, made stale by its move); a cover drops none, unless
        // it says the very line in the game's place (help over an
        // introduction that says the same).
        if (phase == Phase::Cover || phase == Phase::Answer) replaced.push_back(text);
        auto const at = std::find_if(entries.begin(), entries.end(),
                                     [&text](Entry const& e) { return e.state == State::Pending && e.text == text; });
        if (at != entries.end()) at->state = State::Dropped;
        break;
      }
    }
  }

  // A line of the game a cover dropped is a fault unless the cover said
  // it in its place.
  void settleReplaced() {
    for (std::string const& text : std::exchange(replaced, {}))
      if (!coverTexts.contains(text)) faults.push_back("dropped by a cover: " + text);
  }

  // A text of the host or of a cover. One the host queued while the game
  // played is the game's news in another voice: a cover holds it too.
  // A screen the game put up of itself (a question, its end), not in answer
  // to a key, speaks after what the game said before it.
  void other(Speech::Fate fate, Speech::Owner owner, std::string const& text) {
    if (owner == Speech::Owner::program()) return;
    if (fate == Speech::Fate::Queued) hostAnswer = mayInterrupt.contains(text);
    // The host's lines are no game's to drop: only another of the host's
    // own answers (the clock's warning) or a cover's replaces them.
    if (fate == Speech::Fate::Dropped && owner == Speech::Owner::host() && !hostAnswer && !words.contains(text) &&
        (phase == Phase::Game || phase == Phase::Move))
      faults.push_back("the host's line dropped by the game: " + text);
    if (auto const w = words.find(text); w != words.end()) {
      // Another player's words: said to their end once, whatever the game
      // or a cover does; one cut begins again, never lost to cuts.
      if (fate == Speech::Fate::Begun) ++wordsBegun[text];
      if (fate == Speech::Fate::Dropped) faults.push_back("another player's words dropped: " + text);
      if (fate == Speech::Fate::Dropped) wordsLeft.insert(text);
      if (fate == Speech::Fate::Said && ++w->second > 1) faults.push_back("another player's words said again: " + text);
      return;
    }
    if (owner.made() && phase == Phase::Game && fate == Speech::Fate::Queued && !answered.contains(owner) &&
        !mayInterrupt.contains(text))
      asked.try_emplace(owner, entries.size());
    if (auto const at = asked.find(owner); at != asked.end() && fate == Speech::Fate::Begun) {
      for (std::size_t i = 0; i < at->second; ++i)
        if (entries[i].state == State::Pending)
          faults.push_back("\"" + text + "\" before the game's " + entries[i].text);
      asked.erase(at);
      answered.insert(owner);
    }
    switch (fate) {
      case Speech::Fate::Queued:
        if (phase == Phase::Cover || phase == Phase::Answer) coverTexts.insert(text);
        if ((phase == Phase::Game || phase == Phase::Move) && owner == Speech::Owner::host() &&
            !mayInterrupt.contains(text))
          hostAtPlay.push_back(text);
        break;
      case Speech::Fate::Begun: {
        auto const at = std::find(hostAtPlay.begin(), hostAtPlay.end(), text);
        if (at == hostAtPlay.end()) break;
        hostAtPlay.erase(at);
        if (owner == Speech::Owner::host() && coveredNow())
          faults.push_back("said by the host for the game under a cover: " + text);
        break;
      }
      case Speech::Fate::Said:
      case Speech::Fate::Dropped:
        break;
    }
  }

  struct Event {
    Speech::Fate fate;
    Speech::Owner owner;
    std::string text;
    Phase phase;
  };

  Speech& speech;
  Phase phase = Phase::Game;
  bool allGames = false;
  std::vector<Event> early;  // of screens not followed (yet)
  std::set<Speech::Owner> games;
  std::set<std::string> mayInterrupt;
  std::set<std::string> coverTexts;  // queued by the cover being put up or taken down
  std::vector<std::string> replaced;  // the game's lines the cover being put up dropped
  std::map<std::string, int> words;   // another player's, and how often said to their end
  std::map<std::string, int> wordsBegun;
  std::set<std::string> wordsLeft;  // cut twice, left to the history
  bool hostAnswer = false;            // the last text queued is the host's own answer over the game
  std::deque<std::string> hostAtPlay;
  // Screens of the game's own: how many of its lines came before each.
  std::map<Speech::Owner, std::size_t> asked;
  std::set<Speech::Owner> answered;
  std::vector<Entry> entries;
};

// Says the text being spoken to the end, as a screen reader reports it, one
// frame at a time: a text that was cut is never reported.
class ReportingReader {
 public:
  explicit ReportingReader(RecordingOutput& output) : output(output) { output.reports = true; }
  void reset() {
    output.calls.clear();
    output.completions.clear();
    completed = 0;
  }
  // Reports the text being said, if any, as said to its end.
  void finishCurrent() {
    auto const last = std::find_if(output.calls.rbegin(), output.calls.rend(),
                                   [](std::string const& c) { return c.starts_with("speak:") || c == "stop"; });
    if (last != output.calls.rend() && *last != "stop" && completed < output.completions.size()) {
      completed = output.completions.size();
      output.completions.back()();
      lastSaid = last->substr(6);
      ++saidCount;
    }
  }
  std::string lastSaid;
  std::size_t saidCount = 0;

 private:
  RecordingOutput& output;
  std::size_t completed = 0;
};

// The covers a host puts over a game, opened and closed at random: the pause
// menu, the stop question, help, the key list, a side view (read by the
// host), the radio's typed line given up, the mixer keys inside a view, and
// any of them stacked.
class Coverer {
 public:
  enum class Kind { Pause, Question, KeyList, SideView };

  // `game` is the screen of the game; `question` the key of its stop
  // question.
  Coverer(Context& ctx, std::mt19937& rng, CoverLedger& ledger, Screen const* game, Action question = actions::TableKey)
      : ctx(ctx), rng(rng), ledger(ledger), game(game), question(question) {
    ledger.coversUp = [this] { return anyOpen(); };
  }
  ~Coverer() { ledger.coversUp = nullptr; }
  Coverer(Coverer const&) = delete;
  Coverer& operator=(Coverer const&) = delete;

  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool anyOpen() const { return !open.empty(); }
  bool inView() const { return std::find(open.begin(), open.end(), Kind::SideView) != open.end(); }
  bool gameOnTop() const { return !ctx.screens.empty() && ctx.screens.back().get() == game; }

  // One random cover put up or taken down; false when the roll chose none
  // that fits the moment.
  bool act() {
    bool const view = inView();
    switch (roll(9)) {
      case 0:
        if (!gameOnTop() || view) return false;
        return asks(actions::Back, Kind::Pause);
      case 1:
        if (!gameOnTop() || view) return false;
        return asks(question, Kind::Question);
      case 2:
        // The help covers the game until it has been said; in a view it is
        // the view's.
        if (!view && !gameOnTop()) return false;
        ledger.asAnswer([this] { key(actions::Help); });
        return true;
      case 3:
      {
        // Pressed again over its list, the key starts it again in its place.
        std::size_t const depth = ctx.screens.size();
        ledger.asAnswer([this] { key(actions::Shortcuts); });
        if (ctx.screens.size() > depth) open.push_back(Kind::KeyList);
        return true;
      }
      case 4:
        if (view) return false;
        ctx.viewEntered(true, hostLine("Leaderboard"));
        // The host reads the view's current line over its name.
        ctx.speech->as(Speech::Owner::host()).sayNow(hostLine("1. Ann, 40 points"));
        open.push_back(Kind::SideView);
        return true;
      case 5:
        // The radio's typed line, given up: the host's word over the game.
        ledger.asAnswer([this] { ctx.speech->as(Speech::Owner::host()).sayNow(hostLine("No station chosen.")); });
        return true;
      case 6:
        if (!view) return false;
        ledger.asAnswer([this] { key(roll(2) == 0 ? actions::NextChannel : actions::VolumeUp); });
        return true;
      default:
        if (open.empty()) return false;
        close();
        return true;
    }
  }

  // Takes down the newest cover.
  void close() {
    Kind const kind = open.back();
    open.pop_back();
    switch (kind) {
      case Kind::Pause:
        chooseOnTop(0);
        break;
      case Kind::Question:
        chooseOnTop(1);
        break;
      case Kind::KeyList:
        key(actions::Back);
        break;
      case Kind::SideView:
        ctx.viewEntered(false, hostLine("Game"));
        break;
    }
  }
  void closeAll() {
    while (!open.empty()) close();
  }
  // The game view's key while the game view is shown.
  void gameView() { ctx.viewEntered(false, hostLine("Game")); }
  // A key pressed and let go.
  void key(Action action) {
    ctx.input(Input{action, true, false});
    ctx.input(Input{action, false, false});
  }

  // The host's lines, each told apart by its number: said once at most.
  static bool isHostLine(std::string const& text) { return text.find(" #") != std::string::npos; }

 private:
  // A key that puts a menu over the game (a game may answer it otherwise
  // at some moments: then nothing covers it).
  bool asks(Action action, Kind kind) {
    key(action);
    if (gameOnTop() || !dynamic_cast<MenuScreen*>(ctx.screens.back().get())) return false;
    open.push_back(kind);
    return true;
  }
  std::string hostLine(std::string const& text) { return text + " #" + std::to_string(++lines); }
  void chooseOnTop(int line) {
    auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
    ASSERT_NE(menu, nullptr) << "a menu of ours is on top";
    menu->choose(ctx, line);
  }

  Context& ctx;
  std::mt19937& rng;
  CoverLedger& ledger;
  Screen const* game;
  Action question;
  std::vector<Kind> open;
  int lines = 0;
};

}  // namespace orv::test
