// Random covers at random moments over online tables of the scripted game
// server, over a real WebSocket, Ann seated with the host's bots: whatever
// comes over the table (the pause menu, the leave question, help, the key
// list, a side view of the host with its mixer keys, the radio's typed line,
// a private message arriving, covers stacked), every line the table queued
// is said exactly once, in order, never under a cover, and no cover's line
// is said again; only the table itself may drop what it has not said yet
// (the player's move interrupts it, leaving stops it, a refused move is
// said at once over it, another player's stop of the game ends it). The
// server plays on meanwhile; now and then it refuses the player's move, or
// another player stops the game. A refusal is said once, in its turn, never
// under a cover; after a stop nothing the stop made stale is said, and the
// stop cuts no line of a cover. A second client in the casino talks at
// random meanwhile, in bursts of chat and private lines: no private line
// goes unsaid, none of theirs is lost to a cut, and the player's
// own answer (a key's, or the server's reply to the move) begins within a
// frame, whatever of theirs waits. A failing seed is printed and deals the
// same again: ORV_COVER_SEED=<n> runs that seed alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/api_instance.h"
#include "api/orv.h"
#include "base/lang.h"
#include "frame/context.h"
#include "frame/menu_screen.h"
#include "frame/online_table.h"
#include "frame/screen.h"
#include "games/archery/online.h"
#include "games/blackjack/online.h"
#include "games/hangman/online.h"
#include "games/poker/online.h"
#include "games/president/online.h"
#include "net/online_client.h"
#include "net/records.h"
#include "speech/speech.h"
#include "support/server/archery_script.h"
#include "support/server/blackjack_script.h"
#include "support/server/game_server.h"
#include "support/server/hangman_host.h"
#include "support/server/poker_dealer.h"
#include "support/server/president_dealer.h"
#include "support/server/server_link.h"
#include "support/server/server_player.h"
#include "support/server/table_seat.h"
#include "support/test_host.h"

namespace orv::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

enum class Kind { Pause, Question, KeyList, View };

struct Cover {
  Kind kind;
  Screen const* screen;  // the menu that covers the table, for the menus
};

// The host's side views that open at a table (leaderboard, messages,
// friends), by shortcut number, and the game view's.
constexpr int kSideViews[] = {0, 2, 4};
constexpr int kGameView = 1;

// The player's move: when a line with the opening of one of the phrases is
// heard, the action is pressed.
struct Move {
  std::vector<char const*> heard;
  int action;
  // Typed into the form the action asks for, when it asks for one.
  char const* typed = nullptr;
  // The key is held this long (core time) before it is let go.
  double held = 0;
};

struct Game {
  char const* name;
  TableSeat::Maker maker;
  int bots;
  // The player's moves in turn; the last one again whenever its line is
  // heard, or, with `leaveOn`, none more: the player leaves the table
  // through the pause menu once that line is heard.
  std::vector<Move> moves;
  char const* leaveOn = nullptr;
  // The server's side of a table, dealt by the seed.
  std::function<std::shared_ptr<TableGame>(unsigned seed)> dealer = nullptr;
  // Another player may stop the game ("<name>_stop" from somebody else at
  // the table), on some seeds.
  bool othersStop = false;
  // The server refuses a move now and then; its line is the table's (not
  // at archery, where it is the host's).
  bool refusals = true;
};

// The player at the table the test does not connect, who stops the game.
constexpr char const* kStopper = "bobby";

// Plays one table from its first message to its end with random covers,
// keeping the ledger: what the table queued (the history's lines recorded
// while the table ran or took the player's move), what was said to the end
// and whether a cover was up then.
class CoveredTable {
 public:
  // The host's lines are numbered apart for each table, so that words of an
  // earlier table that come late are never taken for this one's.
  CoveredTable(TestHost& host, TableSeat& seat, ServerPlayer& talker, unsigned seed)
      : host(host), seat(seat), talker(talker), rng(seed), hostLines(static_cast<int>(seed) * 1000) {
    // Everything before the table was said already.
    hearAll();
    current.reset();
    recorded = history().count;
    // A refusal is said at once and not recorded: the queue tells it.
    ctx().speech->watch = [this](Speech::Fate fate, Speech::Item const& item) {
      if (fate == Speech::Fate::Queued && item.text == refusal) refusalQueued(item.owner);
      if (fate == Speech::Fate::Queued && !stopLine.empty() && item.text == stopLine) stopQueued = true;
      // Other players' lines (comings and goings) come after the table's:
      // they keep no turn among its lines.
      if (fate == Speech::Fate::Queued && item.ofOthers()) othersLines.push_back(item.text);
      if (fate == Speech::Fate::Dropped && item.leftToHistory && !item.ofOthers()) leftByBound(item.text);
      watchAnswer(fate, item.owner, item.text);
    };
  }
  ~CoveredTable() { ctx().speech->watch = nullptr; }
  CoveredTable(CoveredTable const&) = delete;
  CoveredTable& operator=(CoveredTable const&) = delete;

  // The game's screen is pushed over the top screen, as the lobby's table
  // menu does when the table's first message is queued, then played.
  void play(Game const& game) {
    Context& c = ctx();
    if (game.refusals) {
      net::Reply reply;
      reply.kind = "account_error";
      reply.code = "not_your_turn";
      refusal = tableErrorText(c, reply, game.name);
    }
    stopper = game.othersStop && roll(2) == 0;
    stopLine = c.lang->format(std::string(game.name) + ".stopped_by", {Arg("name", kStopper)});
    c.push(game.maker(c, c.screens.empty() ? nullptr : c.screens.back().get()));
    seat.screen = c.screens.back().get();
    tableOwner = seat.screen->voice(c).owner();
    tableMoment();
    int const maxSteps = 4000;
    for (int step = 0; step < maxSteps && seat.screenShown(); ++step) {
      coverOrMove(game);
      frame(roll(3) == 0);
    }
    ASSERT_FALSE(seat.screenShown()) << "the table did not end in " << maxSteps << " steps";
    while (!open.empty()) close();
    // What is left is said; the server's last messages may still come.
    ASSERT_TRUE(seat.server.waitFor(
        [&] {
          hearAll();
          return !current && ctx().speech->idle();
        },
        10s, [&] { frame(false); }));
  }

  // The checks of the ledger.
  void check() const {
    for (Said const& s : said)
      if (inLedger(s.text)) {
        EXPECT_FALSE(s.covered) << "\"" << s.text << "\" said under a cover";
      }
    Walk const w = walk();
    if (!w.fault.empty()) {
      ADD_FAILURE() << w.fault;
      return;
    }
    for (std::size_t i = w.due; i < ledger.size(); ++i)
      EXPECT_TRUE(ledger[i].mayDrop) << "\"" << ledger[i].text << "\" never said";
    for (std::string const& line : coverLines) {
      if (menuTitles.contains(line)) continue;
      auto const times = std::count_if(said.begin(), said.end(), [&](Said const& s) { return s.text == line; });
      auto const queued = std::count(coverLines.begin(), coverLines.end(), line) +
                          std::count_if(ledger.begin(), ledger.end(), [&](Line const& l) { return l.text == line; });
      EXPECT_LE(times, queued) << "\"" << line << "\" of a cover said again";
    }
    // Once the stop was said, nothing the table queued before it is.
    if (stopAt && stopSaid)
      for (std::size_t i = *stopSaid + 1; i < said.size(); ++i) {
        std::string const& text = said[i].text;
        bool const stale = std::any_of(ledger.begin(), ledger.begin() + static_cast<long>(*stopAt),
                                       [&](Line const& l) { return l.text == text; });
        bool const after = std::any_of(ledger.begin() + static_cast<long>(*stopAt) + 1, ledger.end(),
                                       [&](Line const& l) { return l.text == text; });
        EXPECT_FALSE(stale && !after) << "\"" << text << "\" said after \"" << stopLine << "\"";
      }
    for (std::string const& line : cutByStop) ADD_FAILURE() << "\"" << line << "\" of a cover cut by the stop";
    // Another player's words are the host's: whatever comes over the table
    // or the table says, each is said to its end once, a cut one again
    // (cut twice, once speech has paused). (Words that came once the table
    // was gone are the lobby's business.)
    bool const leftNote = std::any_of(said.begin(), said.end(), [&](Said const& s) {
      return s.text.find(leftToHistory) != std::string::npos;
    });
    // Words never begun may have gone with a flood past the bound of other
    // players' lines, which a note counts.
    bool const skippedNote = std::any_of(said.begin(), said.end(), [&](Said const& s) {
      return s.text.find(othersSkipped) != std::string::npos;
    });
    for (std::string const& words : toldRecorded) {
      auto const times =
          std::count_if(said.begin(), said.end(), [&](Said const& s) { return s.text.ends_with(": " + words); });
      bool const left = times == 0 && ((leftNote && begunTimes(words) == 2) || (skippedNote && begunTimes(words) == 0));
      EXPECT_TRUE(times == 1 || left) << "\"" << words << "\" from another player said " << times << " times";
    }
    for (std::string const& late : lateAnswers) ADD_FAILURE() << late;
  }

 private:
  struct Said {
    std::string text;
    bool covered;
  };
  struct Line {
    std::string text;
    // Queued before the player's move and not said yet: the move's answer
    // interrupts the table, which may drop its own lines.
    bool mayDrop = false;
    // Not said yet when another player stopped the game: never said.
    bool stale = false;
  };

  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  int begunTimes(std::string const& words) const {
    int times = 0;
    for (auto const& [text, n] : begun)
      if (text.ends_with(": " + words)) times += n;
    return times;
  }
  // The first line of the player's own answer, while the table is not
  // covered, begins in the frame after it was queued at the latest: none of
  // another player's lines is said before it.
  void watchAnswer(Speech::Fate fate, Speech::Owner owner, std::string const& text) {
    Speech const& speech = *ctx().speech;
    if (fate == Speech::Fate::Queued && owner == tableOwner && !answer && speech.answers(owner) &&
        !speech.covered(owner)) {
      answer = Answer{text, frames};
    } else if (answer && text == answer->text && fate != Speech::Fate::Queued) {
      answer.reset();
    }
  }
  void checkAnswer() {
    // A cover that came since keeps it, rightly.
    if (answer && ctx().speech->covered(tableOwner)) answer.reset();
    if (!answer || frames <= answer->frame + 1 || !current || !isWords(current->text)) return;
    lateAnswers.push_back("\"" + answer->text + "\" waits behind \"" + current->text + "\"");
    answer.reset();
  }
  bool isOthers(std::string const& line) {
    auto const found = std::find(othersLines.begin(), othersLines.end(), line);
    if (found == othersLines.end()) return false;
    othersLines.erase(found);
    return true;
  }
  // Another player's line, in the casino's chat or private.
  static bool isWords(std::string const& text) {
    return text.find(": " + std::string(kWords) + " #") != std::string::npos;
  }
  History const& history() const { return host.handle()->context->speech->history; }
  Context& ctx() const { return *host.handle()->context; }
  bool tableOnTop() const { return !ctx().screens.empty() && ctx().screens.back().get() == seat.screen; }
  bool inView() const {
    return std::any_of(open.begin(), open.end(), [](Cover const& c) { return c.kind == Kind::View; });
  }
  std::string hostLine(std::string const& text) { return text + " #" + std::to_string(++hostLines); }
  // What another player says privately, numbered as the host's lines.
  static constexpr char const* kWords = "hi";
  // The host speaks at once, over whatever is said.
  void hostSays(std::string const& text) {
    coverLines.push_back(hostLine(text));
    orv_say(host.handle(), coverLines.back().c_str());
  }
  // A menu was pushed over the table by a key.
  void menu(Kind kind, int action) {
    Screen const* before = ctx().screens.back().get();
    host.press(action);
    Screen const* top = ctx().screens.back().get();
    if (top != before && top != seat.screen) {
      open.push_back({kind, top});
    } else if (kind == Kind::Question) {
      // Once the game is over the table key leaves without a question: the
      // player's own stop, which drops what the table had to say.
      left = true;
      mayDropUnsaid();
    }
  }

  // The messages the history recorded since the last look.
  Strings recordedSince() {
    History const& h = history();
    auto const fresh = static_cast<std::size_t>(std::min<std::int64_t>(h.count - recorded, h.entries.size()));
    recorded = h.count;
    Strings out;
    for (auto e = h.entries.end() - static_cast<long>(fresh); e != h.entries.end(); ++e)
      if (e->level == 3) out.push_back(e->text);
    return out;
  }
  void tableMoment() {
    // Once the player has left, the table says nothing more for certain.
    for (std::string& line : recordedSince())
      if (!isTold(line) && !isOthers(line)) {
        if (line == stopLine && !stopAt) {
          // Another player's stop ends the table: what it had not said goes.
          for (std::size_t i = walk().due; i < ledger.size(); ++i) ledger[i].stale = true;
          mayDropUnsaid();
          stopAt = ledger.size();
          stoppedNow = true;
        }
        bool mayDrop = left;
        if (auto const gone = std::find(boundLeft.begin(), boundLeft.end(), line); gone != boundLeft.end()) {
          boundLeft.erase(gone);
          mayDrop = true;
        }
        ledger.push_back({std::move(line), mayDrop});
      }
  }
  // Past the bound of what a cover holds, the oldest of the table's lines go
  // to the history. The server's players move in real time, so a slower
  // machine, with more of their moves between two frames, passes it sooner.
  void leftByBound(std::string const& text) {
    for (std::size_t i = walk().due; i < ledger.size(); ++i)
      if (ledger[i].text == text && !ledger[i].mayDrop) {
        ledger[i].mayDrop = true;
        return;
      }
    // Not recorded yet: it is, later in this frame.
    boundLeft.push_back(text);
  }
  // A refusal is said at once over the table's lines, which it drops; under
  // a cover it waits behind them. Its turn in the ledger is when it came.
  void refusalQueued(Speech::Owner owner) {
    // The same words of the lobby, once the table is gone, are not the table's.
    if (owner != tableOwner) return;
    History const& h = history();
    // The table's own line of the same words, said and recorded, is taken
    // from the history.
    if (h.count > recorded && h.entries.back().text == refusal) return;
    tableMoment();
    if (!ctx().speech->covered(owner)) mayDropUnsaid();
    ledger.push_back({refusal, left});
    // The move refused is made again when the turn is offered again.
    if (std::exchange(refuseArmed, false) && advanced) --moved;
  }
  void coverMoment() {
    for (std::string& line : recordedSince())
      if (!isTold(line) && !isOthers(line)) coverLines.push_back(std::move(line));
  }
  // Another player's words, kept apart from the table's lines.
  bool isTold(std::string const& line) {
    auto const words =
        std::find_if(told.begin(), told.end(), [&](std::string const& w) { return line.ends_with(": " + w); });
    // Another player's words sent to an earlier table may come late: they
    // are no line of this table's, and that table counted them.
    if (words == told.end()) return line.find(": " + std::string(kWords) + " #") != std::string::npos;
    toldRecorded.push_back(*words);
    return true;
  }

  // Follows the host's calls: what began, and what was cut.
  void hearAll() {
    auto const calls = host.calls();
    for (; seen < calls.size(); ++seen) {
      HostCall const& c = calls[seen];
      if (c.what == "speak") {
        current = Said{c.texts.at(0), !open.empty()};
        token = c.token;
        if (isWords(current->text)) ++begun[current->text];
      } else if (c.what == "stop_speech") {
        if (current) cut.push_back(current->text);
        current.reset();
      }
    }
  }

  // The text being said is said to its end, as a reader reports it, then
  // a frame of the test's clock runs. While the table waits for the server,
  // real time passes too.
  void frame(bool wait, double dt = 0) {
    hearAll();
    if (current) {
      said.push_back({current->text, current->covered || !open.empty()});
      orv_speech_done(host.handle(), token);
      current.reset();
    }
    if (wait || ctx().speech->idle()) std::this_thread::sleep_for(1ms);
    cut.clear();
    stoppedNow = false;
    ++frames;
    host.tick(dt > 0 ? dt : 0.01 * (1 + roll(5)));
    tableMoment();
    hearAll();
    checkAnswer();
    // A cover's line (no line of the table's, no other player's words)
    // begun in this frame and cut as the stop came.
    if (stoppedNow && !open.empty())
      for (std::string const& line : cut)
        if (!inLedger(line) && line.find(": " + std::string(kWords) + " #") == std::string::npos)
          cutByStop.push_back(line);
    if (stopAt && !stopSaid)
      for (std::size_t i = 0; i < said.size(); ++i)
        if (said[i].text == stopLine) stopSaid = i;
  }

  void close() {
    Cover const cover = open.back();
    open.pop_back();
    // A menu the table's end took away is gone already.
    if (cover.kind != Kind::View && ctx().screens.back().get() != cover.screen) return;
    switch (cover.kind) {
      case Kind::Pause:
        orv_display_choose(host.handle(), 0);  // resume
        break;
      case Kind::Question:
        orv_display_choose(host.handle(), 1);  // no, stay
        break;
      case Kind::KeyList:
        host.press(ORV_ACTION_BACK);
        break;
      case Kind::View: {
        // Back over a menu once the table is on its way out, the menu is
        // named by its title, which the history then records; the menu says
        // that title unrecorded whenever it opens, so the recorded count of
        // a title tells nothing of how often it may be said.
        auto const* menu = dynamic_cast<MenuScreen const*>(ctx().screens.back().get());
        if (menu && menu->titleFn) menuTitles.insert(menu->titleFn());
        orv_view_entered(host.handle(), kGameView);
        break;
      }
    }
    coverMoment();
  }

  // A line heard since the last move with the opening of one of the phrases.
  bool heardSinceMove(std::vector<char const*> const& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](char const* key) {
      std::string const opening = seat.opening(key);
      return std::any_of(said.begin() + static_cast<long>(movedAt), said.end(),
                         [&](Said const& line) { return line.text.find(opening) != std::string::npos; });
    });
  }

  // The player's next move, once its line has been heard; after the last
  // one of a game the player leaves, the leave.
  void move(Game const& game) {
    bool const last = moved + 1 >= game.moves.size();
    if (moved >= game.moves.size()) {
      if (!game.leaveOn || left || !heardSinceMove({game.leaveOn})) return;
      left = true;
      // Leaving stops the table, which drops what it had to say.
      mayDropUnsaid();
      host.press(ORV_ACTION_BACK);
      host.press(ORV_ACTION_LAST);
      host.press(ORV_ACTION_ACTIVATE);
      tableMoment();
      return;
    }
    Move const& m = game.moves[moved];
    if (!heardSinceMove(m.heard)) return;
    movedAt = said.size();
    advanced = !last || game.leaveOn;
    if (advanced) ++moved;
    // The move's answer interrupts the table, which may drop its own lines.
    mayDropUnsaid();
    std::size_t const forms = host.callsOf("show_form").size();
    if (m.held > 0) {
      host.down(m.action);
      for (double t = 0; t < m.held; t += 0.05) frame(false, 0.05);
      // The shot too interrupts the table.
      mayDropUnsaid();
      host.up(m.action);
    } else {
      host.press(m.action);
    }
    if (m.typed) {
      auto const asked = host.callsOf("show_form");
      // Another player's stop that reached the table first ends the game:
      // a letter asks for nothing then.
      if (asked.size() == forms && stopQueued) {
        tableMoment();
        return;
      }
      ASSERT_EQ(asked.size(), forms + 1) << "the move asks for a word";
      char const* texts[] = {m.typed};
      int numbers[] = {0};
      orv_form_done(host.handle(), asked.back().token, 1, texts, numbers);
    }
    tableMoment();
  }

  // What the table queued and has not said yet may be dropped by the table.
  void mayDropUnsaid() {
    for (std::size_t i = walk().due; i < ledger.size(); ++i) ledger[i].mayDrop = true;
  }

  bool inLedger(std::string const& text) const {
    return std::any_of(ledger.begin(), ledger.end(), [&](Line const& l) { return l.text == text; });
  }

  // What was said, walked along the ledger: the next line due, and the
  // first fault (empty when there is none).
  struct Walk {
    std::size_t due = 0;
    std::string fault;
  };
  Walk walk() const {
    Walk w;
    // What the table said when a cover went (where the player is).
    Strings restated = coverLines;
    for (Said const& s : said) {
      if (!inLedger(s.text)) continue;
      std::size_t next = w.due;
      while (next < ledger.size() && ledger[next].text != s.text && ledger[next].mayDrop) ++next;
      if (next < ledger.size() && ledger[next].text == s.text) {
        if (ledger[next].stale) {
          w.fault = "\"" + s.text + "\" said though the game was stopped before it";
          return w;
        }
        w.due = next + 1;
        continue;
      }
      if (auto const again = std::find(restated.begin(), restated.end(), s.text); again != restated.end()) {
        restated.erase(again);
        continue;
      }
      w.fault = next == ledger.size() ? "\"" + s.text + "\" said again, after every line of the table"
                                      : "\"" + s.text + "\" said where \"" + ledger[next].text + "\" (line " +
                                            std::to_string(next + 1) + " of " + std::to_string(ledger.size()) +
                                            ") was due";
      return w;
    }
    return w;
  }

  void coverOrMove(Game const& game) {
    bool const view = inView();
    bool const onTop = tableOnTop();
    // The other client talks in the casino's chat, in bursts, now and then
    // with a private line among them.
    if (roll(40) == 0) {
      for (int i = 1 + roll(12); i > 0; --i) talker.send({{"t", "say"}, {"text", hostLine(kWords)}});
      if (roll(3) == 0) {
        told.push_back(hostLine(kWords));
        talker.send({{"t", "tell"}, {"name", "Ann"}, {"text", told.back()}});
      }
    }
    // Now and then the server refuses the player's next move.
    if (!refusal.empty() && !refuseArmed && roll(40) == 0) {
      refuseArmed = true;
      seat.server.refuseNext(std::string(game.name) + "_act", "not_your_turn");
    }
    // Another player stops the game, mostly under a cover.
    if (stopper && !stopSent && roll(open.empty() ? 400 : 25) == 0) {
      stopSent = true;
      seat.server.playAs(kStopper, {{"t", std::string(game.name) + "_stop"}});
    }
    // Mostly the table plays on: now and then something comes over it,
    // sometimes more on top, and goes in a few frames.
    if (open.empty() ? roll(30) != 0 : roll(3) != 0) {
      if (open.empty() && onTop) move(game);
      return;
    }
    switch (roll(open.empty() ? 9 : 12)) {
      case 0:
        if (onTop && !view) menu(Kind::Pause, ORV_ACTION_BACK);
        break;
      case 1:
        if (onTop && !view) menu(Kind::Question, ORV_ACTION_TABLE_KEY);
        break;
      case 2:
        // The help covers the table until it has been said; in a view it
        // is the view's.
        if (onTop || view) host.press(ORV_ACTION_HELP);
        break;
      case 3:
        if (open.empty() || open.back().kind != Kind::KeyList) menu(Kind::KeyList, ORV_ACTION_SHORTCUTS);
        break;
      case 4:
      case 5:
        if (!view) {
          int const number = kSideViews[roll(3)];
          orv_view_entered(host.handle(), number);
          // The host reads the view's name and line over what the core queued.
          hostSays("View " + std::to_string(number));
          open.push_back({Kind::View, nullptr});
        }
        break;
      case 6:
        // The radio's typed line, cancelled: the host's word over the table.
        hostSays("No station chosen.");
        break;
      case 7:
        // A private message from another player arrives, whatever is up.
        told.push_back(hostLine(kWords));
        talker.send({{"t", "tell"}, {"name", "Ann"}, {"text", told.back()}});
        break;
      case 8:
        if (view) host.press(roll(2) == 0 ? ORV_ACTION_NEXT_CHANNEL : ORV_ACTION_VOLUME_UP);
        break;
      default:
        close();
        break;
    }
    coverMoment();
  }

  TestHost& host;
  TableSeat& seat;
  ServerPlayer& talker;
  std::mt19937 rng;
  struct Answer {
    std::string text;
    int frame;
  };
  std::optional<Answer> answer;  // the player's own answer, queued and not begun
  int frames = 0;
  std::map<std::string, int> begun;  // another player's lines, by how often begun
  Strings lateAnswers;
  Strings othersLines;  // queued as other players' lines, not yet recorded
  Strings boundLeft;  // the table's lines a cover's bound left to the history, not yet recorded
  std::string const leftToHistory = " for you left in the history";
  std::string const othersSkipped = " of other players skipped.";
  std::size_t seen = 0;
  std::int64_t recorded = 0;
  std::optional<Said> current;
  void* token = nullptr;
  std::vector<Cover> open;
  int hostLines = 0;
  std::size_t movedAt = 0;  // lines said before the last move
  std::size_t moved = 0;    // moves made, up to the last, which repeats
  std::string refusal;      // the refused move's line; empty: not the table's
  Speech::Owner tableOwner = Speech::Owner::host();
  std::string stopLine;     // the table's line of another player's stop
  bool refuseArmed = false;  // the server refuses the next move
  bool advanced = false;     // the last move was not the one that repeats
  bool stopper = false;     // another player stops the game on this seed
  bool stopSent = false;
  bool stopQueued = false;  // the table has taken the other player's stop
  bool stoppedNow = false;  // the stop's line was recorded in this frame
  std::optional<std::size_t> stopAt;  // the stop's line in the ledger
  std::optional<std::size_t> stopSaid;  // and among what was said
  Strings cut;                         // lines cut in this frame
  Strings cutByStop;

 public:
  bool left = false;  // the player left the table

  std::vector<Line> ledger;  // the table's lines, in the order queued
  Strings told;              // another player's private words sent
  Strings toldRecorded;      // those queued to be said
  Strings coverLines;  // the lines recorded for covers and the host
  std::set<std::string> menuTitles;  // menus' titles said back from a side view
  std::vector<Said> said;
};

// Seats Ann at a new table of the game with the host's bots, then plays
// it seed after seed, starting the table again for each.
void playSeeds(Game const& game, int seeds) {
  GameServer server;
  int seed = 0;
  server.playGame(game.name, [&] { return game.dealer(static_cast<unsigned>(seed)); });
  TestHost host({.speech = SpeechMode::Later});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  server.addAccount("Cy", "secret");
  ServerPlayer talker(server);
  ASSERT_TRUE(talker.signIn("Cy", "secret"));
  int first = 1;
  int last = seeds;
  if (char const* one = std::getenv("ORV_COVER_SEED")) first = last = std::atoi(one);
  for (seed = first; seed <= last; ++seed) {
    SCOPED_TRACE(std::string(game.name) + ", seed " + std::to_string(seed) + " (ORV_COVER_SEED=" +
                 std::to_string(seed) + " replays it)");
    net::OnlineClient& online = seat.online();
    if (seed == first) {
      // Speech is reported as it is said until the table begins.
      ASSERT_TRUE(server.waitFor(
          [&] {
            host.finishSpeech();
            return host.display().title == seat.phrase("platform.main_menu");
          },
          10s, [&] { seat.pump(); }));
      server.addAccount("Ann", "secret");
      online.connect("en");
      ASSERT_TRUE(seat.until([&] { return online.status == net::Status::Connected; }));
      online.login("Ann", "secret", false);
      ASSERT_TRUE(seat.until([&] { return online.loggedIn; }));
    }
    if (!online.atTable) {
      online.createTable(game.name, 8, false);
      ASSERT_TRUE(seat.until([&] { return online.atTable; }));
      for (int i = 1; i <= game.bots; ++i) {
        online.addBot();
        ASSERT_TRUE(seat.until([&] { return online.table.players.size() == static_cast<std::size_t>(1 + i); }));
      }
    }
    online.startTable();
    ASSERT_TRUE(seat.until([&] {
      host.finishSpeech();
      return !online.gameEvents.empty();
    }));
    host.finishSpeech();
    CoveredTable table(host, seat, talker, static_cast<unsigned>(seed));
    table.play(game);
    table.check();
    if (table.left) {
      ASSERT_TRUE(seat.until([&] { return !online.atTable; }));
    }
    if (std::getenv("ORV_COVER_LOG")) std::cerr << host.log();
    if (::testing::Test::HasFailure()) break;
  }
}

#if ORV_SANITIZED || !defined(NDEBUG)
constexpr int kSeeds = 2;
#else
constexpr int kSeeds = 6;
#endif

TEST(OnlineCovers, PresidentWithTwoBots) {
  playSeeds({"president", makePresidentOnline, 2,
             {{{"president.your_turn_open", "president.your_turn_beat"}, ORV_ACTION_PRESIDENT_LAY}}, nullptr,
             [](unsigned seed) {
               return std::make_shared<PresidentDealer>(
                   PresidentDealer::Options{.seats = 3, .rounds = 1, .seed = seed});
             },
             true},
            kSeeds);
}

TEST(OnlineCovers, PokerWithABot) {
  playSeeds({"poker", makePokerOnline, 1,
             {{{"poker.your_turn_check", "poker.your_turn_call"}, ORV_ACTION_POKER_CHECK_CALL}}, nullptr,
             [](unsigned seed) {
               auto dealer = std::make_shared<PokerDealer>(poker::Settings{}, 1, seed);
               dealer->mostHands = 2;
               return dealer;
             },
             true},
            kSeeds);
}

// The server's script plays one hand: the bet, a hit, the stand; the player
// leaves when the next hand opens.
TEST(OnlineCovers, BlackjackAloneUntilThePlayerLeaves) {
  playSeeds({"blackjack", makeBlackjackOnline, 0,
             {{{"blackjack.online_round"}, ORV_ACTION_ACTIVATE},
              {{"blackjack.your_turn"}, ORV_ACTION_SELECT},
              {{"blackjack.your_turn"}, ORV_ACTION_ACTIVATE}},
             "blackjack.online_round",
             [](unsigned) { return std::make_shared<BlackjackScript>(BlackjackScript::oneHand("Ann")); },
             // The script's hand follows the player's moves one by one: a
             // refusal of none makes the table offer the move again, and
             // the script refuses the move it did not expect, on and on.
             false, false},
            kSeeds);
}

// A word of four letters, found letter by letter.
TEST(OnlineCovers, HangmanAloneToTheEnd) {
  std::vector<Move> letters;
  for (char const* letter : {"L", "u", "n", "e"})
    letters.push_back({{"hangman.t_your_turn"}, ORV_ACTION_HANGMAN_LETTER, letter});
  playSeeds({"hangman", makeHangmanOnline, 0, letters, nullptr,
             [](unsigned) {
               HangmanHost::Options options;
               options.settings.words = 1;
               options.words = {"lune"};
               return std::make_shared<HangmanHost>(options);
             },
             // The table says the turn when the server gives it, not again
             // after a refused letter: the player here waits for a prompt.
             true, false},
            kSeeds);
}

// Three arrows, each drawn, aimed a moment and let go.
TEST(OnlineCovers, ArcheryWithABot) {
  playSeeds({"archery", makeArcheryOnline, 1, {{{"archery.online_your_arrow"}, ORV_ACTION_ACTIVATE, nullptr, 1.5}},
             nullptr,
             [](unsigned) {
               return std::make_shared<ArcheryScript>(
                   ArcheryScript::Options{.points = {10, 8, 6}, .requirement = 15});
             },
             false, false},
            kSeeds);
}

// A move the server refuses while the pause menu is up: the refusal waits
// for the menu, is said once after it, and the turn is offered again.
TEST(OnlineCovers, ARefusedMoveUnderThePauseMenuIsSaidAfterIt) {
  GameServer server;
  server.playGame("poker", [] { return std::make_shared<PokerDealer>(poker::Settings{}, 1); });
  TestHost host({.speech = SpeechMode::AtOnce});
  ServerLink link(host, server);
  host.start();
  TableSeat seat(host, server);
  ASSERT_TRUE(seat.sitDown("Ann", "poker", makePokerOnline, 1));
  auto const myTurn = [&](std::size_t from) {
    return seat.saidSince(from, seat.opening("poker.your_turn_check")) ||
           seat.saidSince(from, seat.opening("poker.your_turn_call"));
  };
  ASSERT_TRUE(seat.until([&] { return myTurn(0); }));
  Context& ctx = seat.context();
  net::Reply reply;
  reply.kind = "account_error";
  reply.code = "not_your_turn";
  std::string const refusal = tableErrorText(ctx, reply, "poker");

  std::size_t const acts = server.received("poker_act").size();
  server.refuseNext("poker_act", "not_your_turn");
  host.press(ORV_ACTION_POKER_CHECK_CALL);
  host.press(ORV_ACTION_BACK);
  ASSERT_NE(ctx.screens.back().get(), seat.screen) << "the pause menu is up";
  ASSERT_TRUE(seat.until([&] { return server.received("poker_act").size() > acts && ctx.speech->willSay(refusal); }));
  for (int i = 0; i < 20; ++i) seat.pump();
  Strings const before = host.textsOf("speak");
  EXPECT_EQ(std::count(before.begin(), before.end(), refusal), 0) << "said under the pause menu";

  std::size_t const closed = seat.spokenSoFar();
  orv_display_choose(host.handle(), 0);  // resume
  ASSERT_TRUE(seat.until([&] { return myTurn(closed); }));
  Strings const after = host.textsOf("speak");
  EXPECT_EQ(std::count(after.begin(), after.end(), refusal), 1);
  auto const said = std::find(after.begin() + static_cast<long>(closed), after.end(), refusal);
  EXPECT_TRUE(said != after.end()) << "the refusal is said after the menu";
}

}  // namespace
}  // namespace orv::test
