// The order of what is said on a busy server, against generated evenings:
// people come and go every 0.2 to 5 s, chat at a human pace and in bursts,
// send private lines and invitations, a table the player sits at talks and
// is left, a turn's warning comes and the move overtakes it, and the player
// plays briskly, opening covers and side views over the game. Whatever the
// evening, the player's own answers come within a frame of the reply and
// ahead of every note and other person's line, in the order of the moves;
// one note at most in each quiet stretch; every line for the player that
// goes unsaid is counted; what a cover holds stays within the bound; and
// nothing of a left table nor an overtaken warning is said. The table is
// paced as the online games pace theirs: the server gives the player the
// turn after its moves, and the game announces it once its own lines are
// said; the casino's news at the table is queued on the table's account, as
// the table's screen lends it. The turn is said within a frame of the
// game's last line of its own, whatever news is said or waits. At the
// table others' lines, people's words included, keep to their share: in no
// minute are more than OthersNews::kTableShare seconds of them heard, as
// the evening's screen reader says them (its start and rate drawn; half
// the readers report each line's end, the others cannot, and the queue
// paces them by its estimate); people's words are said in the order they came; every line of others'
// dropped (but by the silence key, leaving, or being no longer true) is
// counted, and the count told once.
// Nothing of others begins in the frame of the player's key, nor while a
// request of the player's awaits its reply (a second at most), the key
// that starts a table's game awaiting its first message among them; then
// nothing of others comes between the lines of the game's opening. The
// silence key and leaving a game drop lines, those for the player counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "speech/speech.h"
#include "support/temp_dir.h"

namespace {

using orv::OthersNews;
using orv::ReaderPace;
using orv::Speech;

constexpr double kFrame = 0.05;
constexpr double kEvening = 120;  // seconds of each generated evening

bool isNote(Speech::Item const& item) { return item.note(); }

// The evening's screen reader: it takes a while to start, then says each
// text at its rate, and reports the end; one that cannot report is heard
// for as long as the queue estimates. It tells when a text stops being
// heard: said to its end, or stopped.
class Reader : public orv::SpeechOutput {
 public:
  bool reports = false;
  double start = 0;
  double rate = 18;  // characters a second

  std::function<void(double at)> over;

  // Time passes to `now`: a text said by then is reported.
  void reach(double now) {
    if (!saying || saying->ends > now) return;
    double const ends = saying->ends;
    std::function<void()> const done = std::move(saying->done);
    saying.reset();
    over(ends);
    done();
  }

  bool speak(std::string const& text, std::function<void()> done) override {
    if (!reports) return false;
    saying = Saying{std::move(done), *clock + start + static_cast<double>(orv::utf8::graphemes(text)) / rate};
    return true;
  }
  void stop() override {
    saying.reset();
    over(*clock);
  }
  void caption(std::string const&) override {}
  int line(std::string const&) override { return 0; }
  void lineQuietly(std::string const&) override {}

  double const* clock = nullptr;

 private:
  struct Saying {
    std::function<void()> done;
    double ends;
  };
  std::optional<Saying> saying;
};

// What a paced table waits for before it announces the turn given.
enum class Pacer {
  OwnLines,    // its own lines said, as the games do
  WholeVoice,  // the whole voice quiet: others' news holds the turn
};

class Evening {
 public:
  Evening(std::uint32_t seed, orv::test::TempDir& dir, Pacer pacer = Pacer::OwnLines)
      : random(seed), dir(dir), pacer(pacer) {
    reader.clock = &elapsed;
    reader.over = [this](double at) { overHeard(at); };
    reader.reports = roll(2) == 0;
    reader.start = gap(0, 0.3);
    reader.rate = gap(ReaderPace::kSlowestRate, 25);
    speech.others.othersDroppedText = [](std::size_t n) { return std::to_string(n) + " of others skipped"; };
    speech.others.toMeDroppedText = [](std::size_t n) { return std::to_string(n) + " for you in the history"; };
    speech.heldDroppedText = [](std::size_t n) { return std::to_string(n) + " earlier in the history"; };
    speech.others.crowdText = [](std::size_t came, std::size_t left) {
      return std::to_string(came) + " came, " + std::to_string(left) + " left";
    };
    speech.watch = [this](Speech::Fate fate, Speech::Item const& item) { watched(fate, item); };
  }
  // The speech, going last, stops the reader: what it heard is gone by then.
  ~Evening() { reader.over = [](double) {}; }
  Evening(Evening const&) = delete;
  Evening& operator=(Evening const&) = delete;

  // The first fault seen, empty when none.
  std::string run() {
    double nextComing = gap(0.2, 5), nextChat = gap(2, 10), nextBurst = gap(10, 60), nextPrivate = gap(5, 30),
           nextInvite = gap(10, 40), nextMove = gap(0.3, 3), nextNarration = gap(0.5, 4), nextCover = gap(2, 15),
           nextTable = gap(1, 6), nextLeave = gap(15, 50), nextTurn = gap(3, 10), nextGiven = gap(1, 8),
           nextRequest = gap(2, 15), nextSilence = gap(10, 40), nextStopAll = gap(20, 60), nextSeat = gap(3, 20);
    std::optional<double> replyAt;
    std::optional<double> coverEnds;
    std::optional<double> warnAt;
    for (; now < kEvening && fault.empty(); now += kFrame) {
      // As the table's screen does: the voice on top (a cover's, when one
      // is up) is lent to the table while the casino's events are said;
      // the casino's news itself is the host's, and no cover keeps it.
      Speech::Voice const top = coverEnds ? coverVoice : game;
      std::optional<Speech::Lend> lend;
      if (atTable) lend.emplace(speech, top.owner(), game.owner());
      if (atTable && now >= nextSeat) {
        // Someone sits down at the player's own table: the table's line.
        int const id = table;
        top.sayWhile("seat " + std::to_string(id) + ": Eve sits down " + std::to_string(n++),
                     [this, id] { return atTable && table == id; });
        nextSeat = now + gap(3, 20);
      }
      if (now >= nextComing) {
        host.sayComing("P" + std::to_string(n++) + (roll(2) ? " came" : " left"), roll(2));
        nextComing = now + gap(0.2, 5);
      }
      if (now >= nextChat) {
        host.sayTheirs("Someone: a word at a human pace " + std::to_string(n++), false);
        nextChat = now + gap(2, 10);
      }
      if (now >= nextBurst) {
        for (int i = 0, lines = 10 + roll(40); i < lines; ++i)
          host.sayTheirs("Someone: a burst line " + std::to_string(n++), false);
        nextBurst = now + gap(10, 60);
      }
      if (now >= nextPrivate) {
        host.sayTheirs("Bob, privately: " + std::to_string(n++), true, true);
        nextPrivate = now + gap(5, 30);
      }
      if (now >= nextInvite) {
        // Half of them to the player, half to others.
        bool const mine = roll(2);
        host.sayOthers(std::string(mine ? "You are invited " : "Cy is invited ") + std::to_string(n++), mine);
        nextInvite = now + gap(10, 40);
      }
      if (atTable && now >= nextTable) {
        int const id = table;
        host.sayTheirs("table " + std::to_string(id) + ": Bob says " + std::to_string(n++), false, false,
                       [this, id] { return atTable && table == id; });
        nextTable = now + gap(1, 6);
      }
      if (now >= nextLeave) {
        // The player leaves the table, and soon sits at another, mostly
        // starting its game with a key: the key is owed the game's first
        // message, which comes in a while, now and then after a second.
        atTable = !atTable;
        openingAt.reset();
        pushed = false;
        if (atTable) ++table;
        if (atTable && roll(3) != 0) {
          speech.others.keyed();
          keyFrame = true;
          speech.others.owe(OthersNews::Request::Opening);
          openingOwed = elapsed;
          openingAt = now + gap(0.02, 1.5);
        }
        nextLeave = now + gap(5, 40);
      }
      if (now >= nextTurn && !warnAt) {
        // A turn begins: its warning comes in a while, unless the move is made.
        ++turn;
        turnRunning = true;
        warnAt = now + gap(0, 3);
        nextTurn = now + gap(3, 10);
      }
      if (warnAt && now >= *warnAt) {
        int const t = turn;
        speech.as(orv::Speech::Owner::host())
            .sayNowWhile("warning of turn " + std::to_string(t), [this, t] { return turnRunning && turn == t; });
        warnAt.reset();
      }
      lend.reset();
      if (pushed) {
        // The table's screen reads the game's first message: its opening,
        // all at once, and the key that started it has its answer.
        pushed = false;
        for (int i = 0, lines = 2 + roll(4); i < lines; ++i)
          game.say("opening " + std::to_string(table) + "." + std::to_string(i));
        speech.others.replied(OthersNews::Request::Opening);
        openingOwed.reset();
        openingFrom = elapsed;
        coveredInOpening = coverEnds.has_value();
      }
      if (!replyAt && now >= nextRequest) {
        // A request of the player's, the start's awaited or not: its reply
        // comes, late or not.
        speech.others.owe(OthersNews::Request::Move);
        moveOwed = elapsed;
        replyAt = now + gap(0.05, 1.5);
      }
      if (replyAt && now >= *replyAt) {
        Speech::Answer const own(speech, game.owner(), true);
        game.say("reply " + std::to_string(n++));
        speech.others.replied(OthersNews::Request::Move);
        moveOwed.reset();
        replyAt.reset();
        nextRequest = now + gap(2, 15);
      }
      if (now >= nextSilence) {
        Dropping const asked(dropping);
        Dropping const silenced(silencing);
        speech.silence();
        nextSilence = now + gap(10, 40);
      }
      if (now >= nextStopAll) {
        // Leaving a game, and back at the table at once.
        Dropping const asked(dropping);
        speech.stopAll();
        // Back at the table, it tells the turn again.
        prompted = false;
        nextStopAll = now + gap(20, 60);
      }
      if (!given && now >= nextGiven) {
        // The server's moves, then the player's turn.
        for (int i = 0, lines = roll(4); i < lines; ++i) game.say("bot plays " + std::to_string(n++));
        given = true;
        prompted = false;
        ++givenTurn;
        if (roll(2) == 0) {
          // Paced by a step queued after its lines, as the local tables
          // pace theirs; dropped (leaving a game), the table asks again.
          int const t = givenTurn;
          game.then([this, t] { announce(t); });
        }
      }
      if (given && !prompted && (pacer == Pacer::OwnLines ? game.idle() : speech.idle())) announce(givenTurn);
      if (now >= nextNarration) {
        game.say("the game tells " + std::to_string(n++));
        if (roll(3) == 0) game.sound(dir / "cards.ogg", std::nullopt, 1.0f, 1.0f, orv::Bus::Effects);
        nextNarration = now + gap(0.5, 4);
      }
      if (!coverEnds && now >= nextCover) {
        coveredInOpening = true;
        cover = speech.cover(game.owner());
        // An answer not yet begun (behind a step a cover released) is the
        // new cover's to hold.
        due.reset();
        coverEnds = now + gap(1, 40);
      }
      if (coverEnds && now >= *coverEnds) {
        cover.close();
        coverEnds.reset();
        nextCover = now + gap(2, 15);
      }
      if (answerAt && now >= *answerAt) {
        // The player plays on: each turn told is answered in a while.
        answerAt.reset();
        nextMove = now;
      }
      if (now >= nextMove) {
        // The move: its answer is the server's reply, in this frame.
        turnRunning = false;
        if (given) nextGiven = now + gap(0.5, 8);
        given = false;
        warnAt.reset();
        move(coverEnds.has_value());
        nextMove = now + gap(0.3, 3);
      }
      double dt = kFrame;
      if (openingAt && now >= *openingAt) {
        // The game's first message came: its screen is pushed, and loads its
        // sounds before the next frame, which takes that much longer.
        openingAt.reset();
        pushed = true;
        speech.others.answerNextFrame();
        dt += roll(2) ? gap(0, 3) : 0;
      }
      frame(coverEnds.has_value(), dt);
    }
    // The evening ends: the cover goes, a last line of the game, and
    // everything is said.
    cover.close();
    given = false;
    pushed = false;
    game.say("the game's last word");
    for (int i = 0; i < 20000 && !speech.idle() && fault.empty(); ++i) frame();
    if (fault.empty() && !speech.idle()) fault = "the voice never fell quiet";
    if (fault.empty() && toMeDropped > toMeTold + speech.others.skippedToMeUntold())
      fault = std::to_string(toMeDropped) + " lines for the player dropped, " + std::to_string(toMeTold) +
              " counted";
    checkShare();
    std::size_t const untold = speech.others.skippedUntold() - speech.others.skippedToMeUntold();
    if (fault.empty() && othersDropped != othersTold + untold + othersSilenced)
      fault = std::to_string(othersDropped) + " lines of others dropped, " + std::to_string(othersTold) + " told, " +
              std::to_string(untold) + " still to tell, " + std::to_string(othersSilenced) + " silenced";
    return fault;
  }

 private:
  double gap(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  void announce(int t) {
    if (!given || prompted || givenTurn != t) return;
    game.sayTurn("your turn " + std::to_string(t), [this, t] { return given && givenTurn == t; });
    prompted = true;
  }

  void move(bool covered) {
    speech.others.keyed();
    keyFrame = true;
    game.interrupt();
    std::string const answer = "answer " + std::to_string(++moves);
    Speech::Answer const own(speech, game.owner(), true);
    game.say(answer);
    if (!covered) due = Due{answer, frames};
  }

  // The turn given is said within a frame of the last line of the game's
  // own (or of the host's, or of the player's answers): frames in which
  // nothing but others' news is said or waits ahead of it are counted.
  void checkTurn(bool covered) {
    if (!given || turnBegun == givenTurn || covered) {
      unsaidFrames = 0;
      return;
    }
    std::string const text = "your turn " + std::to_string(givenTurn);
    auto const own = [&text](Speech::Item const& item) {
      return item.kind != Speech::Item::Kind::None && item.kind != Speech::Item::Kind::Callback &&
             !item.ofOthers() && item.text != text;
    };
    // A step of the game's waiting (its pacing) is its own, unless others'
    // line being said holds it.
    auto const step = [](Speech::Item const& item) {
      return item.kind == Speech::Item::Kind::Callback && !item.ofOthers();
    };
    bool const ownAhead = own(speech.beingSaid()) ||
                          std::any_of(speech.queued().begin(), speech.queued().end(), own) ||
                          (!speech.beingSaid().ofOthers() &&
                           std::any_of(speech.queued().begin(), speech.queued().end(), step));
    unsaidFrames = ownAhead ? 0 : unsaidFrames + 1;
    if (unsaidFrames > 1)
      fail("\"" + text + "\" unsaid " + std::to_string(unsaidFrames) + " frames after the game's last line, \"" +
           speech.beingSaid().text + "\" being said");
  }

  void frame(bool covered = false, double dt = kFrame) {
    // The table's screen comes with the game's first message.
    if (atTable && !openingAt && now < kEvening) speech.others.playing();
    elapsed += dt;
    reader.reach(elapsed);
    speech.update(dt);
    keyFrame = false;
    ++frames;
    // The answer is under way a frame after its reply: begun, or what is
    // said is the game's own with nothing of others ahead of it.
    if (due && frames > due->frame + 1) {
      if (!begunAnswers.empty() && begunAnswers.back() == due->text) {
        due.reset();
      } else {
        Speech::Item const& now = speech.beingSaid();
        if (now.kind != Speech::Item::Kind::None && (now.ofOthers() || now.owner != game.owner()) &&
            now.owner != Speech::Owner::host())
          fail("\"" + now.text + "\" said while \"" + due->text + "\" waits");
        if (now.ofOthers()) fail("\"" + now.text + "\" of others said while \"" + due->text + "\" waits");
        for (auto const& item : speech.queued()) {
          if (item.text == due->text) break;
          if (item.ofOthers()) fail("\"" + item.text + "\" of others waits ahead of \"" + due->text + "\"");
        }
        // A line of the game's ahead of it (its card's sound, a line the
        // interrupt left to end) is the answer's own business.
        if (frames > due->frame + 200) fail("\"" + due->text + "\" never said");
      }
    }
    checkTurn(covered);
    double held = 0;
    for (auto const& item : speech.keptFor(game.owner()))
      if (item.kind == Speech::Item::Kind::Text && !item.ofOthers()) held += Speech::heardSeconds(item.text);
    if (held > Speech::kOthersSeconds) fail("a held backlog of " + std::to_string(held) + " s");
  }

  void watched(Speech::Fate fate, Speech::Item const& item) {
    // The text before it was over, if the reader did not tell.
    if (fate == Speech::Fate::Begun) overHeard(elapsed);
    if (fate == Speech::Fate::Dropped && item.toMe && !isNote(item)) ++toMeDropped;
    // Every other line of others' dropped, but for the player's asking
    // (the silence key, leaving) or for being no longer true, is counted.
    if (fate == Speech::Fate::Dropped && item.ofOthers() && !item.toMe && !isNote(item) && !item.overtaken &&
        !dropping)
      othersDropped += item.came + item.left > 0 ? item.came + item.left : 1;
    // A note is told once its count was heard, cut or not.
    bool const heard = fate == Speech::Fate::Said ||
                       (fate == Speech::Fate::Dropped && item.elapsed >= OthersNews::kNoteHeard);
    if (isNote(item) && heard) {
      toMeTold += item.toMeDropped;
      othersTold += item.othersDropped;
    }
    // The silence key takes a note of others' lines unheard with it.
    if (isNote(item) && fate == Speech::Fate::Dropped && !heard && silencing && item.toMeDropped == 0)
      othersSilenced += item.othersDropped;
    if (fate == Speech::Fate::Dropped && item.theirs() && !item.leftToHistory && !item.overtaken && !dropping)
      fail("\"" + item.text + "\" of people's words lost, not left to the history by the bound");
    if (fate == Speech::Fate::Said && item.text.starts_with("your turn ") && !answerAt)
      answerAt = now + gap(0.2, 2.5);
    // The player silenced the turn's line, or the answer: it was theirs to
    // stop.
    if (fate == Speech::Fate::Dropped && silencing && item.text.starts_with("your turn "))
      turnBegun = std::stoi(item.text.substr(10));
    if (fate == Speech::Fate::Dropped && dropping && due && item.text == due->text) due.reset();
    if (fate != Speech::Fate::Begun) return;
    if (item.came + item.left > 0 && speech.others.atTable() && item.cuts == 0) {
      // At a table the crowd is a sum of more than three, half a minute
      // at least after the last.
      if (static_cast<std::ptrdiff_t>(item.came + item.left) <= OthersNews::kCrowdLines)
        fail("\"" + item.text + "\" said at the table: a sum is of more than three");
      if (lastSum && elapsed - *lastSum < OthersNews::kTableCrowdSpacing - 1e-6)
        fail("\"" + item.text + "\" at the table " + std::to_string(elapsed - *lastSum) + " s after the last sum");
      lastSum = elapsed;
    }
    if (item.ofOthers() && keyFrame) fail("\"" + item.text + "\" of others begun in the frame of a key");
    if (item.ofOthers() && pushed) fail("\"" + item.text + "\" of others begun before the game's first lines");
    for (auto const& owed : {openingOwed, moveOwed})
      if (item.ofOthers() && owed && elapsed - *owed < OthersNews::kOwedSeconds - 1e-9)
        fail("\"" + item.text + "\" of others begun while a request awaits its reply");
    // Nothing of others comes between the lines of a game's opening (a
    // cover over it lets the game fall quiet, which ends the opening).
    auto const opening = [](Speech::Item const& i) { return i.text.starts_with("opening "); };
    if (item.ofOthers() && !coveredInOpening && elapsed - openingFrom < OthersNews::kOpeningMost &&
        std::any_of(speech.queued().begin(), speech.queued().end(), opening))
      fail("\"" + item.text + "\" of others begun in the game's opening");
    if (item.ofOthers() && !item.toMe && item.toMeDropped == 0)
      othersHeard.push_back({item.order, elapsed, -1, speech.others.atTable(), item.text});
    if (isNote(item)) {
      if (notedThisStretch) fail("two notes in one quiet stretch: \"" + item.text + "\"");
      notedThisStretch = true;
      if (due) fail("the note \"" + item.text + "\" before \"" + due->text + "\"");
    } else if (!item.ofOthers()) {
      notedThisStretch = false;
    }
    if (item.theirs()) {
      // People's words are said in the order they came (those for the
      // player apart, as the share holds none of them).
      std::uint64_t& last = item.toMe ? lastToMeWords : lastWords;
      if (item.order < last) fail("\"" + item.text + "\" said after newer words");
      last = std::max(last, item.order);
    }
    if (item.text.starts_with("your turn ")) turnBegun = std::stoi(item.text.substr(10));
    if (item.text.starts_with("answer ")) {
      int const k = std::stoi(item.text.substr(7));
      if (k < lastAnswer) fail("\"" + item.text + "\" after answer " + std::to_string(lastAnswer));
      lastAnswer = k;
      begunAnswers.push_back(item.text);
      if (due && due->text == item.text) due.reset();
    }
    if (item.text.starts_with("table ") && (!atTable || std::stoi(item.text.substr(6)) != table))
      fail("\"" + item.text + "\" of a table left");
    if (item.text.starts_with("warning of turn ") && (!turnRunning || std::stoi(item.text.substr(16)) != turn))
      fail("\"" + item.text + "\" after its move");
    if (item.ofOthers() && !isNote(item) && due && item.text != due->text)
      fail("\"" + item.text + "\" of others begun before \"" + due->text + "\"");
  }

  // The line of others' the reader was saying stopped being heard.
  void overHeard(double at) {
    if (othersHeard.empty() || othersHeard.back().ends >= 0) return;
    Heard& line = othersHeard.back();
    line.ends = reader.reports ? at : std::min(at, line.began + Speech::heardSeconds(line.text));
  }

  // Every minute whose last line of others' began at the table: what of
  // others' was heard in it (the minutes to check begin where a line
  // begins or end where one ends).
  void checkShare() {
    overHeard(elapsed);
    std::vector<double> starts;
    for (Heard const& line : othersHeard) {
      starts.push_back(line.began);
      starts.push_back(line.ends - OthersNews::kShareWindow);
    }
    for (double const from : starts) {
      double const to = from + OthersNews::kShareWindow;
      double total = 0;
      Heard const* last = nullptr;
      // One after another: the first heard into the minute, and on.
      auto line = std::lower_bound(othersHeard.begin(), othersHeard.end(), from,
                                   [](Heard const& h, double at) { return h.ends <= at; });
      for (; line != othersHeard.end() && line->began <= to; ++line) {
        total += std::max(0.0, std::min(line->ends, to) - std::max(line->began, from));
        if (line->began >= from - 1e-9) last = &*line;
      }
      if (last && last->atTable && total > OthersNews::kTableShare + 1e-6) {
        fail(std::to_string(total) + " s of others' lines heard in the minute from " + std::to_string(from) +
             " s, the last \"" + last->text + "\" (reader " + (reader.reports ? "reporting" : "estimated") +
             ", " + std::to_string(reader.rate) + " a second after " + std::to_string(reader.start) + " s)");
        return;
      }
    }
  }

  void fail(std::string const& what) {
    if (fault.empty()) {
      fault = "at " + std::to_string(now) + " s: " + what;
    }
  }

  struct Due {
    std::string text;
    long frame;
  };

  std::mt19937 random;
  orv::test::TempDir& dir;
  Pacer pacer;
  orv::AudioEngine engine;
  Reader reader;
  // The player asked for lines to go (the silence key, leaving a game).
  struct Dropping {
    explicit Dropping(bool& flag) : flag(flag) { flag = true; }
    ~Dropping() { flag = false; }
    bool& flag;
  };
  bool dropping = false;
  bool silencing = false;
  std::optional<double> answerAt;
  std::optional<double> lastSum;
  Speech speech{engine, reader};
  Speech::Voice const host = speech.as(Speech::Owner::host());
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
  Speech::Voice const coverVoice = speech.as(Speech::Owner::make());
  Speech::Cover cover;
  double now = 0;
  double elapsed = 0;  // the queue's time
  bool keyFrame = false;
  // Requests of the player's awaiting their answers: since when.
  std::optional<double> openingOwed;
  std::optional<double> moveOwed;
  // The game's first message, awaited since the start key; then its
  // opening, queued at `openingFrom`.
  std::optional<double> openingAt;
  bool pushed = false;  // the table's screen is up, its first message not yet read
  double openingFrom = -OthersNews::kOpeningMost;
  bool coveredInOpening = false;
  // Others' lines the share holds, as heard: from when to when (-1: not
  // over yet), begun at a table or not.
  struct Heard {
    std::uint64_t order;
    double began;
    double ends;
    bool atTable;
    std::string text;
  };
  std::vector<Heard> othersHeard;
  long frames = 0;
  int n = 0;
  int moves = 0;
  int lastAnswer = 0;
  int table = 1;
  bool atTable = true;
  int turn = 0;
  bool turnRunning = false;
  // The server's turn for the player, given and announced.
  bool given = false;
  bool prompted = false;
  int givenTurn = 0;
  int turnBegun = 0;
  int unsaidFrames = 0;
  bool notedThisStretch = false;
  std::size_t toMeDropped = 0;
  std::size_t othersDropped = 0;
  std::size_t othersTold = 0;
  std::size_t othersSilenced = 0;
  std::uint64_t lastWords = 0;
  std::uint64_t lastToMeWords = 0;
  std::size_t toMeTold = 0;
  std::optional<Due> due;
  std::vector<std::string> begunAnswers;
  std::string fault;
};

TEST(BusyServerGenerator, TheOrderOfWhatIsSaidHoldsOnEveryEvening) {
  orv::test::TempDir dir;
  orv::paths::configure(dir.path(), dir / "data", "en");
  int const seeds = ORV_SANITIZED ? 100 : 2000;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::string const fault = Evening(static_cast<std::uint32_t>(seed), dir).run();
    ASSERT_TRUE(fault.empty()) << "seed " << seed << ": " << fault;
  }
}

// The generator sees a table that waits for the whole voice to fall quiet
// before it announces the turn: the casino's news then holds it.
TEST(BusyServerGenerator, ATableHeldByOthersNewsIsCaught) {
  orv::test::TempDir dir;
  orv::paths::configure(dir.path(), dir / "data", "en");
  bool caught = false;
  for (int seed = 1; seed <= 200 && !caught; ++seed)
    caught = Evening(static_cast<std::uint32_t>(seed), dir, Pacer::WholeVoice).run().find("unsaid") != std::string::npos;
  EXPECT_TRUE(caught);
}

}  // namespace
