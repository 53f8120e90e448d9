/*
 * Builds the small world the hangman tests play in and drives it by hand. The constructor writes
 * phrases and word lists to disk, loads the language and connects storage and forms to the
 * context. The tests then push time forward with run() or untilWordOpen(), send keys with press(),
 * and read back the new speech with said(). Speech and table are advanced together, because the
 * table waits for silence before it draws a word. Forms are not shown but kept in a list, from
 * which answer() completes the latest.
 */
#include "table_fixture.h"

namespace orv::test {

namespace {

// Texts that show which arguments they were given.
constexpr char const* kPhrases =
    "language.plural = en\n"
    "platform.first = Top\n"
    "platform.last = Bottom\n"
    "platform.offline_me = Me\n"
    "hangman.accented = {letter}+{accent}\n"
    "hangman.accent_acute = acute\n"
    "hangman.accent_grave = grave\n"
    "hangman.accent_cedilla = cedilla\n"
    "hangman.accent_diaeresis = diaeresis\n"
    "hangman.start = start {words} {level} {errors}\n"
    "hangman.history_word = Word {n}\n"
    "hangman.word_start = word {n}/{of} length {length} errors {errors}\n"
    "hangman.chosen_by = by {name}\n"
    "hangman.seconds_for_word = {n} s\n"
    "hangman.good = good {letter} {n}\n"
    "hangman.bad = bad {letter}\n"
    "hangman.hint = hint {letter} {n}\n"
    "hangman.guess_wrong = wrong {word}\n"
    "hangman.won = won {word} {points}\n"
    "hangman.won_by = {name} won {word} {points}\n"
    "hangman.hanged = hanged {word}\n"
    "hangman.game_end = end {won}/{words} {points} average {average}\n"
    "hangman.game_end_online = end online {words}\n"
    "hangman.standing_line = {name} {points} {won}\n"
    "hangman.errors_left = left {n}\n"
    "hangman.by = {name}: {text}\n"
    "hangman.tried = tried {good} / {bad}\n"
    "hangman.resumed = resumed {n}/{of}\n"
    "hangman.local_too_many = too many {n}\n"
    "hangman.word_info = info {n}/{of}\n"
    "hangman.your_points = points {n} won {won}\n"
    "hangman.rules = rules {errors} {level} {words} {language}\n"
    "hangman.language_en = English\n"
    "hangman.language_fr = French\n"
    "hangman.turn_of = turn of {name}\n"
    "hangman.t_turn = turn {name}\n"
    "hangman.points_line = {name} {n}\n"
    "hangman.word_points = points: {list}\n"
    "hangman.seated = {n}: {names}\n"
    "hangman.choosing = {name} chooses\n"
    "hangman.choose_your_word = choose in {n}\n"
    "hangman.opt_errors = errors {value}\n"
    "hangman.opt_level = level {value}\n"
    "hangman.opt_words = words {value}\n"
    "hangman.opt_language = language {value}\n"
    "hangman.opt_mode = mode {value}\n"
    "hangman.opt_think = think {value}\n"
    "hangman.opt_round = round {value}\n"
    "hangman.words_n = {n} words\n"
    "hangman.seconds_n = {n} s\n"
    "hangman.level_1 = easiest\n"
    "hangman.mode_table_turns = turns\n";

}  // namespace

HangmanTableTest::HangmanTableTest() {
  std::string phrases = kPhrases;
  // Adds a name for each letter, "a" spoken as "A" and so on, so that expected texts show letters
  // in upper case.
  for (char c = 'a'; c <= 'z'; ++c)
    phrases += std::string("hangman.letter_") + c + " = " + static_cast<char>(c - 'a' + 'A') + "\n";
  writeFile(app / "Lang" / "en.txt", phrases);
  // The level 3 line has an empty word and is skipped on loading, which gives the tests a level
  // without words.
  writeFile(app / "Words" / "en.txt", "élève\t1\ngarçon\t2\n\t3\n");
  writeFile(app / "Words" / "fr.txt", "été\t1\n");
  lang.load("en");
  ctx.storage = &storage;
  // The callback keeps a pointer to the fixture, so it may only be called while the fixture lives.
  ctx.showForm = [this](std::string const& title, std::vector<FormField> fields,
                        std::function<void(bool, std::vector<FormField>)> done) {
    forms.push_back({title, std::move(fields), std::move(done)});
  };
}

// Speech goes first in each frame, so the table sees whether it has just fallen silent. The time
// is a sum of rounded steps: ten times 0.05 stays just below 0.5, so run(0.5) makes eleven frames.
// Tests should not depend on an exact frame count.
void HangmanTableTest::run(double seconds) {
  for (double t = 0; t < seconds; t += 0.05) {
    speech.update(0.05);
    table.update(ctx, 0.05);
  }
}

// Makes no frame if a word is already open, and gives up without failing after 60 s; the caller
// has to check the outcome.
void HangmanTableTest::untilWordOpen() {
  for (double t = 0; t < 60 && !table.playing(); t += 0.05) {
    speech.update(0.05);
    table.update(ctx, 0.05);
  }
}

// Not a plain getter: it drains the pending speech first and moves the mark, so a second call
// returns nothing. The std::min keeps the start within the list should it have become shorter.
std::vector<std::string> HangmanTableTest::said() {
  drain();
  auto const all = output.spoken();
  std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(heard, all.size())), all.end());
  heard = all.size();
  return fresh;
}

void HangmanTableTest::press(Action action, bool repeat) { table.input(ctx, Input{action, true, repeat}); }

// Fields and callback are copied out before the call, since a callback that shows another form
// would grow the list and could invalidate references into it. A failed assertion leaves only this
// helper, not the test.
void HangmanTableTest::answer(std::string const& text) {
  ASSERT_FALSE(forms.empty());
  auto fields = forms.back().fields;
  fields.at(0).value = text;
  auto done = forms.back().done;
  done(true, fields);
}

// The board starts hidden and without errors. No word_start event is queued, so the next flush
// narrates only what the test does.
void HangmanTableTest::onWord(std::string const& word, int allowed) {
  ASSERT_TRUE(table.game.load(
      {{"settings", {{"errors", allowed}}}, {"board", {{"word", word}, {"allowed", allowed}}}, {"word_number", 1}}));
}

}  // namespace orv::test
