/*
 * Runs a hangman table where people share one board and act in turn, on listed words or on words
 * they choose for one another. A move or a departure enters through receive or leave, which change
 * the engine and the turn state and return the messages to send. The engine's news waits in
 * game.events; events drains it, crediting points on the way, and views then shows the resulting
 * state. begin must come first, because it creates the score entries that views looks up. Once
 * over is set, receive and leave return nothing.
 */
#include "support/server/hangman_host.h"

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "games/hangman/letters.h"
#include "games/hangman/words.h"
#include "net/fold_name.h"

namespace orv::test {

namespace {

TableMessage event(std::string const& to, nlohmann::json e) {
  return {to, {{"t", "hangman_event"}, {"e", std::move(e)}}};
}

TableMessage refusal(std::string const& to, char const* code) { return {to, {{"t", "account_error"}, {"code", code}}}; }

}  // namespace

// The parameter hides the member of the same name and is empty-handed after the move, so the seed
// is read through this->options. That works because options is declared before rng and is
// therefore initialised first.
HangmanHost::HangmanHost(Options options) : options(std::move(options)), rng(this->options.seed) {}

// Names match by their folded form, but scores is keyed by the exact seated spelling. Code that
// found a person through this match must go on with the name from people, not the one it was
// given.
bool HangmanHost::same(std::string const& a, std::string const& b) const {
  return net::foldName(a) == net::foldName(b);
}

// Checks run on the normalised word, letters first, so a text that fails both tests reports
// "letters". Lengths 4 and 14 pass; 3 and 15 give "length".
std::string HangmanHost::refusedWord(std::string const& text) const {
  std::u32string const n = hangman::normalise(text);
  if (n.empty() || std::any_of(n.begin(), n.end(), [](char32_t c) { return hangman::foldLetter(c) == 0; }))
    return "letters";
  if (n.size() < 4 || n.size() > 14) return "length";
  if (options.known.empty()) return {};
  auto const folded = [](std::u32string const& w) {
    std::u32string f;
    for (char32_t c : w) f += hangman::foldLetter(c);
    return f;
  };
  // Both sides are normalised and folded, so the test's list may spell a word differently from the
  // chooser and still match.
  bool const known = std::any_of(options.known.begin(), options.known.end(), [&](std::string const& k) {
    return folded(hangman::normalise(k)) == folded(n);
  });
  return known ? std::string() : "unknown";
}

// With seats A, B, C and chooser B, the person after A is C: step 1 lands on B and is skipped. The
// last step comes back to `name`, so a lone guesser gets the turn again. An unseated name counts
// as seat 0, which is why leave asks before it erases anybody.
std::string HangmanHost::after(std::string const& name) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < people.size(); ++i)
    if (same(people[i], name)) at = i;
  for (std::size_t step = 1; step <= people.size(); ++step) {
    std::string const& next = people[(at + step) % people.size()];
    if (chooser.empty() || !same(next, chooser)) return next;
  }
  return name;
}

void HangmanHost::start(Table& table) {
  if (nlohmann::json const o = table.options(); !o.empty()) {
    // Loaded settings stay in options, where begin picks them up. Without table options the
    // constructor's settings are used as given, mode included.
    options.settings.load(o);
    // The modes played here: turns round the table, or words the players choose.
    if (options.settings.mode != hangman::Chosen) options.settings.mode = hangman::TableTurns;
  }
  deliver(table, begin(table.players()));
}

std::vector<TableMessage> HangmanHost::begin(std::vector<std::string> const& players) {
  people = players;
  for (auto const& p : people) scores[p] = {};
  game.start(options.settings);
  std::vector<TableMessage> out;
  // The table before its first word: the people are seated, not joining.
  views(out);
  events(out, "");
  nextWord(out);
  return out;
}

// Opens the next word, or ends the game when the word count is reached, nobody is seated or the
// engine has no word to give. In chosen mode it stops at "choosing"; the word itself starts in
// receive once the chooser has sent one.
void HangmanHost::nextWord(std::vector<TableMessage>& out) {
  if (game.word_number >= game.settings.words || people.empty()) return finish(out);
  if (game.settings.mode == hangman::Chosen) {
    phase = "choosing";
    // The running count wraps round the seats: with three people, counts 0, 1, 2 pick seats 0, 1,
    // 2 and count 3 picks seat 0 again.
    chooser = people[choosers++ % people.size()];
    toAct.clear();
    for (auto const& p : people)
      out.push_back(same(p, chooser) ? event(p, {{"t", "choose"}, {"seconds", 60}})
                                     : event(p, {{"t", "choosing"}, {"player", chooser}}));
    return views(out);
  }
  hangman::Words list;
  // Levels count from 1 and the array from 0, so level 1 fills entry 0.
  list.levels[static_cast<std::size_t>(game.settings.level - 1)] = options.words;
  if (!game.nextWord(list, rng)) return finish(out);
  phase = "playing";
  // toAct still names whoever closed the last word, so if B finished it, C opens this one. The
  // very first word goes to the first seat.
  toAct = toAct.empty() ? people.front() : after(toAct);
  events(out, "");
  out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", toAct}}}}));
  views(out);
}

std::vector<TableMessage> HangmanHost::receive(std::string const& from, nlohmann::json const& m) {
  std::vector<TableMessage> out;
  if (over) return out;
  std::string const t = jsonText(m, "t");
  if (t == "hangman_act") {
    std::string const move = jsonText(m, "move"), text = jsonText(m, "text");
    if (move == "choose") {
      if (paused || phase != "choosing" || !same(from, chooser)) return {refusal(from, "not_your_turn")};
      if (std::string const why = refusedWord(text); !why.empty())
        return {event(from, {{"t", "word_refused"}, {"why", why}, {"word", text}})};
      hangman::Words chosen;
      // A list holding just this word leaves the engine nothing else to draw, so the ordinary
      // nextWord starts the chosen one.
      chosen.levels[static_cast<std::size_t>(game.settings.level - 1)] = {text};
      if (!game.nextWord(chosen, rng)) {
        finish(out);
        return out;
      }
      // The engine knows nothing of choosers, so the name is added while word_start is still
      // queued; after events has run it would be too late.
      for (auto& e : game.events)
        if (jsonText(e, "t") == "word_start") e["chooser"] = chooser;
      phase = "playing";
      toAct = after(chooser);
      events(out, "");
      out.push_back(event(chooser, {{"t", "your_word"}, {"word", text}}));
      out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", toAct}}}}));
      views(out);
      return out;
    }
    if (paused || phase != "playing" || !same(from, toAct)) return {refusal(from, "not_your_turn")};
    if (move == "letter") {
      game.letter(text);
    } else if (move == "word") {
      game.word(text);
    } else if (move == "hint") {
      game.hint(rng);
    } else {
      return {refusal(from, "invalid_move")};
    }
    // Must run before toAct moves on, as it credits points to the mover. toAct is passed rather
    // than `from` because it has the seated spelling that scores is keyed by.
    events(out, toAct);
    if (game.board.closed()) {
      nlohmann::json results = nlohmann::json::array();
      for (auto const& p : people) results.push_back({{"name", p}, {"points", scores[p].points}});
      out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "word_end"}, {"results", results}}}}));
      // toAct is left on the person who closed the board; nextWord does the advancing, and doing
      // it here too would skip a seat.
      nextWord(out);
    } else {
      toAct = after(toAct);
      out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", toAct}}}}));
      views(out);
    }
  } else if (t == "hangman_stop") {
    over = true;
    out.push_back(toAll({{"t", "hangman_end"}, {"stopped", true}, {"by", from}}));
  } else if (t == "hangman_pause") {
    // The same message pauses and resumes. A pause refuses moves and word choices, while stopping,
    // saving and leaving still work.
    paused = !paused;
    out.push_back(toAll({{"t", "hangman_paused"}, {"paused", paused}, {"by", from}}));
    views(out);
  } else if (t == "save_game") {
    // Saving closes the table without standings: people get the saved notice, then an end that is
    // not marked as stopped.
    over = true;
    out.push_back(toAll({{"t", "hangman_saved"}, {"by", from}}));
    out.push_back(toAll({{"t", "hangman_end"}, {"stopped", false}}));
  }
  return out;
}

std::vector<TableMessage> HangmanHost::leave(std::string const& name) {
  std::vector<TableMessage> out;
  auto const gone = std::find_if(people.begin(), people.end(), [&](std::string const& p) { return same(p, name); });
  if (over || gone == people.end()) return out;
  bool const turn = phase == "playing" && same(toAct, name);
  bool const choosing = phase == "choosing" && same(chooser, name);
  // Worked out while the leaver is still seated. If C of A, B, C leaves, this gives A; after the
  // erase C would not be found and the answer would be B.
  std::string const next = turn ? after(name) : std::string();
  std::string const who = *gone;  // as seated
  people.erase(gone);
  if (people.empty()) {
    over = true;
    return out;
  }
  // A chosen word needs somebody to guess it.
  if (game.settings.mode == hangman::Chosen && people.size() < 2) {
    finish(out);
    return out;
  }
  if (turn) {
    toAct = next;
    out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "turn_passed"}, {"player", who}, {"why", "absent"}}}}));
    out.push_back(toAll({{"t", "hangman_event"}, {"e", {{"t", "turn"}, {"player", toAct}}}}));
  } else if (choosing) {
    // nextWord sends the views itself, or finishes the game, so returning here avoids a second
    // set.
    nextWord(out);
    return out;
  }
  views(out);
  return out;
}

// Empties the engine's queue into messages for the whole table. `player` is the seated name of the
// mover, or empty when the news comes from nobody's move; then no points are credited and no name
// is added.
void HangmanHost::events(std::vector<TableMessage>& out, std::string const& player) {
  while (!game.events.empty()) {
    nlohmann::json e = std::move(game.events.front());
    game.events.pop_front();
    std::string const t = jsonText(e, "t");
    // The table's end has standings; the engine's own form is for one player.
    if (t == "game_end") continue;
    if (t == "won" && !player.empty()) {
      scores[player].points += jsonInteger<std::int64_t>(e, "points", 0);
      ++scores[player].won;
    }
    if (!player.empty() && t != "word_start" && t != "game_start") e["player"] = player;
    out.push_back(toAll({{"t", "hangman_event"}, {"e", e}}));
  }
}

void HangmanHost::views(std::vector<TableMessage>& out) const {
  nlohmann::json players = nlohmann::json::array();
  for (auto const& p : people) {
    // at() throws for a name without an entry, so anybody in people must have been given one by
    // begin.
    auto const& s = scores.at(p);
    players.push_back({{"name", p}, {"points", s.points}, {"won", s.won}});
  }
  // Seat numbers are positions in people, so "you" can shift down when somebody leaves.
  for (std::size_t i = 0; i < people.size(); ++i) {
    nlohmann::json view = {{"settings", game.settings.save()},
                           {"word_number", game.word_number},
                           {"phase", phase},
                           {"to_act", toAct},
                           {"chooser", chooser},
                           {"paused", paused},
                           {"players", players},
                           {"you", static_cast<int>(i)}};
    // Before the first word there is no board to show, and the member is left out.
    if (!game.board.word.empty()) view["board"] = game.board.save();
    out.push_back({people[i], {{"t", "hangman_view"}, {"view", view}}});
  }
}

void HangmanHost::finish(std::vector<TableMessage>& out) {
  over = true;
  // An empty list makes the engine close its own game; the events this queues are cleared because
  // the table's standings replace them.
  game.nextWord(hangman::Words{}, rng);  // records the engine's end, dropped below
  game.events.clear();
  nlohmann::json standings = nlohmann::json::array();
  for (auto const& p : people) standings.push_back({{"name", p}, {"points", scores[p].points}, {"won", scores[p].won}});
  out.push_back(toAll(
      {{"t", "hangman_event"}, {"e", {{"t", "game_end"}, {"words", game.word_number}, {"standings", standings}}}}));
  // No earlier results are kept here: "best" repeats this game's points, and "week" and "all" are
  // fixed at 1.
  for (auto const& p : people)
    out.push_back(
        {p,
         {{"t", "hangman_place"}, {"score", scores[p].points}, {"best", scores[p].points}, {"week", 1}, {"all", 1}}});
  out.push_back(toAll({{"t", "hangman_end"}, {"stopped", false}}));
}

}  // namespace orv::test
