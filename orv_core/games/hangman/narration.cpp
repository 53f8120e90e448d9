// The narration of the table: every event of the local engine or of the game
// server, spoken with its sounds from the "Hangman" folder and a part of the
// spoken history at each new word.

#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "games/hangman/letter_name.h"
#include "games/hangman/letters.h"
#include "games/hangman/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

std::filesystem::path hangmanSound(std::string const& name) { return paths::sound("Hangman/" + name); }

// Plays in its turn in the speech queue.
void queueSound(Speech::Voice voice, std::string const& name) {
  voice.sound(hangmanSound(name), std::nullopt, 1.0f, 1.0f, Bus::Effects);
}

// Plays now, over whatever the queue plays.
void playNow(Context& ctx, std::string const& name) {
  if (ctx.audio) ctx.audio->playOnce(hangmanSound(name), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
}

int randomIn(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

long long number(nlohmann::json const& e, char const* key, long long fallback) {
  return jsonNumber<long long>(e, key, fallback);
}

// The spoken name of the first character of a text; empty for none (a
// code point 0 is never spoken).
std::string firstLetterName(Context& ctx, std::string const& text) {
  std::u32string const chars = hangman::decode(text);
  if (chars.empty() || chars[0] == 0) return {};
  return hangmanLetterName(ctx, chars[0]);
}

}  // namespace

void HangmanTable::flush(Context& ctx) {
  while (!game.events.empty()) {
    nlohmann::json const event = std::move(game.events.front());
    game.events.pop_front();
    say(ctx, event);
  }
}

void HangmanTable::errorSounds(Context& ctx, bool withBad) {
  if (withBad) queueSound(voice(ctx), "bad_" + std::to_string(randomIn(rng, 1, 4)));
  queueSound(voice(ctx), "part_" + std::to_string(randomIn(rng, 1, 4)));
  // The first groan of a table is random; the next ones cycle through all three.
  groan = groan == 0 ? randomIn(rng, 1, 3) : groan % 3 + 1;
  Context* const c = &ctx;
  voice(ctx).then([c, name = "groan_" + std::to_string(groan)] { playNow(*c, name); });
  queueSound(voice(ctx), "rope_" + std::to_string(randomIn(rng, 1, 6)));
}

// One event as the narration reads it, with what several handlers ask of
// it: who acted and whether it was the player.
struct HangmanEvent {
  using Handler = void (HangmanEvent::*)();

  HangmanTable& table;
  Context& ctx;
  nlohmann::json const& e;
  Lang const& lang;
  Speech::Voice speech;
  std::string player;
  bool me;
  bool other;  // another player at a server's table

  std::string errorsLine() const {
    return lang.format("hangman.errors_left", {Arg("n", number(e, "errors_left", 0))});
  }
  std::string attributed(std::string line) const {
    return other ? lang.format("hangman.by", {Arg("name", player), Arg("text", std::move(line))}) : line;
  }
  std::string letterName() const { return firstLetterName(ctx, jsonText(e, "letter")); }
  // A word's verdict, its points, the game's end: told once decided.
  void result(std::string const& text) const { table.decided.say(speech, text); }
  // A guess's verdict or a word's end, kept to be told again back from a
  // cover (the errors left are told there apart).
  std::string const& verdict(std::string const& text) const { return table.lastResult = text; }
  void ended(std::string const& text) const { result(verdict(text)); }
  void loseSound() const { queueSound(speech, "lose_" + std::to_string(randomIn(table.rng, 1, 3))); }

  void gameStart();
  void wordStart();
  void good();
  void bad();
  void repeat();
  void hint();
  void hintRefused();
  void guess();
  void won();
  void hanged();
  void gameEnd();
  void turn();
  void turnPassed();
  void choose();
  void choosing();
  void chosen();
  void chosenRandom();
  void yourWord();
  void wordRefused();
  void notALetter();
  void progress();
  void raceLost();
  void timeUp();
  void wordEnd();
};

namespace {

std::unordered_map<std::string_view, HangmanEvent::Handler> const kHangmanHandlers{
    {"game_start", &HangmanEvent::gameStart},
    {"word_start", &HangmanEvent::wordStart},
    {"good", &HangmanEvent::good},
    {"bad", &HangmanEvent::bad},
    {"repeat", &HangmanEvent::repeat},
    {"hint", &HangmanEvent::hint},
    {"hint_refused", &HangmanEvent::hintRefused},
    {"guess", &HangmanEvent::guess},
    {"won", &HangmanEvent::won},
    {"hanged", &HangmanEvent::hanged},
    {"game_end", &HangmanEvent::gameEnd},
    {"turn", &HangmanEvent::turn},
    {"turn_passed", &HangmanEvent::turnPassed},
    {"choose", &HangmanEvent::choose},
    {"choosing", &HangmanEvent::choosing},
    {"chosen", &HangmanEvent::chosen},
    {"chosen_random", &HangmanEvent::chosenRandom},
    {"your_word", &HangmanEvent::yourWord},
    {"word_refused", &HangmanEvent::wordRefused},
    {"not_a_letter", &HangmanEvent::notALetter},
    {"progress", &HangmanEvent::progress},
    {"race_lost", &HangmanEvent::raceLost},
    {"time_up", &HangmanEvent::timeUp},
    {"word_end", &HangmanEvent::wordEnd},
};

}  // namespace

void HangmanTable::say(Context& ctx, nlohmann::json const& e) {
  auto const handler = kHangmanHandlers.find(jsonText(e, "t"));
  if (handler == kHangmanHandlers.end()) return;
  std::string player = jsonText(e, "player");
  bool const me = isMe(player);
  bool const other = online && !player.empty() && !me;
  // What the server told after the player's turn that ends it for certain:
  // a newer turn, the turn passed, the player's own guess decided, the word
  // or the game over. The table's view that names whose turn it is comes
  // after the turn's event, so it cannot tell.
  static std::set<std::string> const ends{"turn", "turn_passed", "won",      "hanged",  "time_up",
                                          "race_lost", "word_start", "game_end", "word_end"};
  static std::set<std::string> const moves{"good", "bad", "guess"};
  std::string const type = jsonText(e, "t");
  if (ends.contains(type) || (me && moves.contains(type))) ++turnsTold;
  HangmanEvent heard{*this, ctx, e, *ctx.lang, voice(ctx), std::move(player), me, other};
  (heard.*handler->second)();
}

void HangmanEvent::gameStart() {
  speech.say(lang.format("hangman.start", {Arg("words", number(e, "words", 1)), Arg("level", number(e, "level", 1)),
                                           Arg("errors", number(e, "errors", 6))}));
}

void HangmanEvent::wordStart() {
  long long const n = number(e, "n", 1);
  speech.history().part(lang.format("hangman.history_word", {Arg("n", n)}));
  queueSound(speech, "start");
  table.cursor = 0;
  std::string line = lang.format("hangman.word_start", {Arg("n", n), Arg("of", number(e, "of", 1)),
                                                        Arg("length", number(e, "length", 0)),
                                                        Arg("errors", number(e, "errors", 6))});
  std::string const by = jsonText(e, "chooser");
  if (!by.empty())
    line += " " + (table.isMe(by) ? lang.get("hangman.you_chose") : lang.format("hangman.chosen_by", {Arg("name", by)}));
  if (jsonMember(e, "seconds"))
    line += " " + lang.format("hangman.seconds_for_word", {Arg("n", number(e, "seconds", 0))});
  speech.say(line);
}

void HangmanEvent::good() {
  queueSound(speech, "good");
  std::string const written = jsonText(e, "written");
  std::string const name = written.empty() ? letterName() : firstLetterName(ctx, written);
  speech.say(verdict(attributed(lang.format("hangman.good", {Arg("letter", name), Arg("n", number(e, "count", 1))}))) +
             " " + errorsLine());
}

void HangmanEvent::bad() {
  table.errorSounds(ctx, true);
  speech.say(verdict(attributed(lang.format("hangman.bad", {Arg("letter", letterName())}))) + " " + errorsLine());
}

void HangmanEvent::repeat() {
  table.clock = table.clock % 2 + 1;
  playNow(ctx, "clock_" + std::to_string(table.clock));
}

void HangmanEvent::hint() {
  queueSound(speech, "good");
  table.errorSounds(ctx, false);
  speech.say(
      verdict(attributed(lang.format("hangman.hint", {Arg("letter", letterName()), Arg("n", number(e, "count", 1))}))) +
      " " + errorsLine());
}

void HangmanEvent::hintRefused() {
  bool const nothing = table.game.board.hidden() == 0 || jsonFlag(e, "found", false);
  speech.sayNow(lang.get(nothing ? "hangman.hint_nothing" : "hangman.hint_refused"));
}

void HangmanEvent::guess() {
  if (jsonFlag(e, "right", false)) return;  // the "won" that follows speaks
  table.errorSounds(ctx, true);
  speech.say(verdict(attributed(lang.format("hangman.guess_wrong", {Arg("word", jsonText(e, "word"))}))) + " " +
             errorsLine());
}

void HangmanEvent::won() {
  queueSound(speech, "win");
  std::string const word = jsonText(e, "word");
  Arg const points("points", number(e, "points", 0));
  ended(other ? lang.format("hangman.won_by", {Arg("name", player), Arg("word", word), points})
                   : lang.format("hangman.won", {Arg("word", word), points}));
}

void HangmanEvent::hanged() {
  Context* const c = &ctx;
  speech.then([c] { playNow(*c, "yell"); });
  queueSound(speech, "rope_" + std::to_string(randomIn(table.rng, 1, 6)));
  loseSound();
  queueSound(speech, "crash");
  ended(lang.format("hangman.hanged", {Arg("word", jsonText(e, "word"))}));
}

// A server's game ends with the standings; a local one with the player's
// figures and the high score.
void HangmanEvent::gameEnd() {
  if (auto const* standings = jsonMember(e, "standings")) {
    queueSound(speech, "win");
    result(lang.format("hangman.game_end_online", {Arg("words", number(e, "words", 0))}));
    if (!standings->is_array()) return;
    for (auto const& s : *standings)
      result(lang.format("hangman.standing_line", {Arg("name", jsonText(s, "name")),
                                                       Arg("points", number(s, "points", 0)),
                                                       Arg("won", number(s, "won", 0))}));
    return;
  }
  long long const average = number(e, "average", 0);
  result(lang.format("hangman.game_end", {Arg("won", number(e, "won", 0)), Arg("words", number(e, "words", 0)),
                                              Arg("points", number(e, "points", 0)), Arg("average", average)}));
  // The scores on this computer are those of games played on it.
  if (!table.online && ctx.storage) {
    if (ctx.storage->submitScore("hangman", average)) result(lang.get("common.new_high_score"));
    ctx.storage->save();
  }
}

void HangmanEvent::turn() {
  if (!me) {
    speech.say(lang.format("hangman.t_turn", {Arg("name", player)}));
    return;
  }
  HangmanTable* const t = &table;
  speech.sayWhile(lang.get("hangman.t_your_turn"), [t, told = table.turnsTold, token = std::weak_ptr<int>(table.alive)] {
    return !token.expired() && told == t->turnsTold;
  });
}

void HangmanEvent::turnPassed() {
  if (jsonText(e, "why") == "absent") {
    speech.say(lang.format("hangman.turn_passed_absent", {Arg("name", player)}));
  } else {
    speech.say(me ? lang.get("hangman.turn_passed_time_you")
                  : lang.format("hangman.turn_passed_time", {Arg("name", player)}));
  }
}

void HangmanEvent::choose() {
  queueSound(speech, "start");
  speech.say(lang.format("hangman.choose_your_word", {Arg("n", number(e, "seconds", 60))}));
}

void HangmanEvent::choosing() { speech.say(lang.format("hangman.choosing", {Arg("name", player)})); }

void HangmanEvent::chosen() {
  if (!me) speech.say(lang.format("hangman.chosen", {Arg("name", player)}));
}

void HangmanEvent::chosenRandom() {
  speech.say(me ? lang.get("hangman.chosen_random_you") : lang.format("hangman.chosen_random", {Arg("name", player)}));
}

void HangmanEvent::yourWord() { speech.say(lang.format("hangman.your_word", {Arg("word", jsonText(e, "word"))})); }

// The chooser is asked again, the reason before the form's title.
void HangmanEvent::wordRefused() {
  std::string const why = jsonText(e, "why");
  table.askChoose(ctx, why == "unknown"  ? lang.format("hangman.word_refused_unknown", {Arg("word", jsonText(e, "word"))})
                       : why == "length" ? lang.get("hangman.word_refused_length")
                                         : lang.get("hangman.letters_only"));
}

void HangmanEvent::notALetter() { speech.sayNow(lang.get("hangman.letters_only")); }

void HangmanEvent::progress() {
  result(lang.format(jsonText(e, "result") == "won" ? "hangman.progress_won" : "hangman.progress_hanged",
                         {Arg("name", player)}));
}

void HangmanEvent::raceLost() {
  loseSound();
  ended(lang.format("hangman.race_lost", {Arg("name", player), Arg("word", jsonText(e, "word"))}));
}

void HangmanEvent::timeUp() {
  loseSound();
  ended(lang.format("hangman.time_up", {Arg("word", jsonText(e, "word"))}));
}

void HangmanEvent::wordEnd() {
  std::string list;
  if (auto const* results = jsonMember(e, "results"); results && results->is_array()) {
    for (auto const& r : *results) {
      if (!list.empty()) list += "; ";
      list += lang.format("hangman.points_line", {Arg("name", jsonText(r, "name")), Arg("n", number(r, "points", 0))});
    }
  }
  result(lang.format("hangman.word_points", {Arg("list", list)}));
}

}  // namespace orv
