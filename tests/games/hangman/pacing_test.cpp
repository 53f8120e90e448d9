// The local game's flow: a new game, word after word while speech is idle,
// the quiet save after every word, the save command, resuming, stopping, and
// the cases where no word can be drawn.

#include <algorithm>

#include "api/orv.h"
#include "table_fixture.h"

#include "frame/menu_screen.h"
#include "frame/saved_games.h"

namespace orv::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Returns a copy, so it has to be called again after each step that may save. Reading a missing
// "saved" member of a non-const json yields null, which the tests use to tell "nothing was ever
// written" from a list emptied later; note that empty() is true for both.
json savedList(Storage& storage) { return storage.game("hangman")["saved"]; }

// Calls table.update without speech.update, so the start text stays unfinished however much table
// time passes. Only said(), which drains the output, ends the narration and lets the silence
// before the first word begin.
TEST_F(HangmanTableTest, ANewGameDrawsWordsOnlyWhileSpeechIsIdle) {
  table.start(ctx, IGame::Mode::New);
  EXPECT_EQ(table.game.word_number, 0);
  EXPECT_EQ(speech.history.entries.back().text, "start 5 1 6");
  // However long the narration lasts, no word comes before it has ended.
  for (int i = 0; i < 100; ++i) table.update(ctx, 1.0);
  EXPECT_EQ(table.game.word_number, 0);
  EXPECT_EQ(said(), Strings{"start 5 1 6"});
  // The silence is counted in table time: 0.3 s is still short of 0.5 s, and the second 0.3 s
  // brings it to 0.6 s. The extra 0.01 s frame leaves room for the draw to happen in the frame
  // after the wait has run out.
  table.update(ctx, 0.3);
  EXPECT_EQ(table.game.word_number, 0) << "0.5 s of silence first";
  table.update(ctx, 0.3);
  table.update(ctx, 0.01);
  EXPECT_EQ(table.game.word_number, 1);
  EXPECT_EQ(said(), Strings{"word 1/5 length 5 errors 6"});
  EXPECT_EQ(table.game.board.word, U"\u00E9l\u00E8ve");
  EXPECT_EQ(speech.history.entries.back().text, "word 1/5 length 5 errors 6");
  EXPECT_TRUE(table.playing());
}

// Guards against a key that restarts the wait: the reply to the letter key is itself speech, and a
// word is drawn only in silence. If each press spoke again, a player pressing twice a second would
// hold the word back for good.
TEST_F(HangmanTableTest, AskingForTheWordAgainAndAgainDoesNotHoldItBack) {
  table.start(ctx, IGame::Mode::New);
  said();
  // Enter twice a second from the start: told to wait, never over itself,
  // and the first word comes as it would have without a key.
  double waited = 0;
  // The bound of 10 s keeps a table that never draws from hanging the test. As waited grows by 0.5
  // after each press, the limit of 2.0 below allows at most four presses before the word.
  for (; waited < 10 && !table.playing(); waited += 0.5) {
    press(ORV_ACTION_HANGMAN_LETTER);
    run(0.5);
  }
  EXPECT_TRUE(table.playing()) << "no word after " << waited << " s";
  EXPECT_LE(waited, 2.0);
  Strings const heard = said();
  // Several presses fall into the same gap, yet the reply is spoken once; the later ones are
  // swallowed until a word has opened.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "hangman.between_words"), 1);
  EXPECT_EQ(heard.back(), "word 1/5 length 5 errors 6");

  // Between two words alike: the next one comes.
  table.game.word("eleve");
  // Solving the word only queues events in the game; flush turns them into speech. The second wait
  // therefore begins with the narration of the win and gets a longer bound than the first.
  table.flush(ctx);
  for (waited = 0; waited < 20 && table.game.word_number < 2; waited += 0.5) {
    press(ORV_ACTION_HANGMAN_LETTER);
    run(0.5);
  }
  EXPECT_EQ(table.game.word_number, 2) << "no second word after " << waited << " s";
}

// Plays a whole game of five words. The level 1 list holds only "élève", so the same word comes
// back every time, and "eleve" without accents solves it.
TEST_F(HangmanTableTest, EveryClosedWordIsSavedAndTheEndForgetsTheRecord) {
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  // Null, not merely empty: the "saved" member has not been written at this point.
  EXPECT_TRUE(savedList(storage).is_null()) << "nothing saved before the first word ends";
  table.game.word("eleve");
  table.flush(ctx);
  untilWordOpen();
  ASSERT_EQ(table.game.word_number, 2);
  ASSERT_EQ(savedList(storage).size(), 1u) << "saved quietly before the next word";
  // The table is already at word 2 while the record says word 1 with a won board. This shows that
  // the save was made between the two words, before the draw.
  EXPECT_EQ(savedList(storage)[0]["table"]["game"]["word_number"], 1);
  EXPECT_EQ(savedList(storage)[0]["table"]["game"]["board"]["won"], true);
  EXPECT_EQ(stored()["lastSlot"], table.saveSlot);
  // Closes words 2 to 5. After the fifth no further word opens, so that last untilWordOpen() runs
  // to its 60 s limit and the end of the game is narrated meanwhile.
  for (int n = 2; n <= 5; ++n) {
    table.game.word("eleve");
    table.flush(ctx);
    untilWordOpen();
  }
  run(30);
  EXPECT_TRUE(table.done);
  EXPECT_TRUE(savedList(storage).empty());
  EXPECT_FALSE(stored().contains("lastSlot"));
  auto const words = said();
  ASSERT_GE(words.size(), 2u);
  // Five equal wins of 55 points make 275, and 275 / 5 gives the average of 55. The high score
  // line comes after the end text, hence the look at the last two entries.
  EXPECT_EQ(words[words.size() - 2], "end 5/5 275 average 55");
  EXPECT_EQ(words.back(), "common.new_high_score");
}

// Two kinds of bad input behave differently. A number that is not allowed is replaced (3 words
// become 5) while the valid 8 errors are kept; a member of the wrong type makes the whole object
// ignored, which leaves the defaults 5, 1 and 6.
TEST_F(HangmanTableTest, StoredOptionsAreClampedAndMalformedOnesIgnored) {
  stored()["options"] = {{"words", 3}, {"errors", 8}};
  table.start(ctx, IGame::Mode::New);
  EXPECT_EQ(said(), Strings{"start 5 1 8"});
  HangmanTable second(false);
  stored()["options"] = {{"words", "ten"}};
  second.start(ctx, IGame::Mode::New);
  EXPECT_EQ(said(), Strings{"start 5 1 6"});
}

// Saving by command in the middle of a word stores the board as it stands, including the letter
// already tried, and then closes the table without deleting the record, unlike a finished or
// stopped game.
TEST_F(HangmanTableTest, TheSaveCommandKeepsTheRecordAndEnds) {
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  table.game.letter("l");
  table.flush(ctx);
  said();
  press(ORV_ACTION_SAVE);
  EXPECT_EQ(said(), Strings{"hangman.local_saved"});
  ASSERT_EQ(savedList(storage).size(), 1u);
  EXPECT_EQ(savedList(storage)[0]["table"]["game"]["board"]["tried"], "l");
  // The store was empty, so the new record gets id 1, and lastSlot points to it.
  EXPECT_EQ(stored()["lastSlot"], 1);
  press(ORV_ACTION_RIGHT);
  EXPECT_EQ(said(), Strings{}) << "no key works once over";
  // The table is over at once but done only after some more frames, so the frames have to run
  // before done is checked.
  run(1);
  EXPECT_TRUE(table.done);
  EXPECT_EQ(savedList(storage).size(), 1u);
}

// With 50 records stored, a game without a slot of its own cannot be added. The command then
// reports the limit and leaves the game running with saveSlot still 0, so nothing of the current
// game is lost.
TEST_F(HangmanTableTest, TheSaveCommandWithAFullStoreGoesOn) {
  for (int id = 1; id <= 50; ++id) localSavedList(ctx, "hangman").push_back({{"id", id}, {"table", json::object()}});
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  said();
  press(ORV_ACTION_SAVE);
  EXPECT_EQ(said(), Strings{"too many 50"});
  EXPECT_FALSE(table.over);
  EXPECT_EQ(table.saveSlot, 0);
}

// A record waiting under "open" takes precedence over Mode::New: start() resumes it, removes the
// member and adopts its slot number.
TEST_F(HangmanTableTest, ResumingASavedGame) {
  HangmanTable old(false);
  // This table only serves to build a snapshot through load and save. The word has six positions
  // but "shown" has four flags; the two missing ones count as hidden, so only the ç is read out.
  // One error out of the default six gives "left 5".
  old.game.load({{"settings", {{"words", 10}, {"level", 2}}},
                 {"board", {{"word", "garçon"}, {"shown", {false, false, false, true}}, {"tried", "z"}, {"errors", 1}}},
                 {"word_number", 4},
                 {"used", {"garçon"}}});
  stored()["open"] = {{"slot", 7}, {"table", {{"game", old.game.save()}}}};
  table.start(ctx, IGame::Mode::New);
  EXPECT_FALSE(stored().contains("open"));
  EXPECT_EQ(table.saveSlot, 7);
  EXPECT_EQ(said(), (Strings{"resumed 4/10", "hangman.blank, hangman.blank, hangman.blank, C+cedilla, hangman.blank, "
                                              "hangman.blank. left 5"}));
  EXPECT_DOUBLE_EQ(table.wait, 0.3);
  EXPECT_TRUE(table.playing());

  HangmanTable early(false);
  // No board and no settings are given, so the default of five words applies. Word number 0 is
  // spoken as 1, and as no word is open, no board text follows.
  stored()["open"] = {{"slot", 8}, {"table", {{"game", {{"word_number", 0}}}}}};
  early.start(ctx, IGame::Mode::New);
  EXPECT_EQ(said(), Strings{"resumed 1/5"}) << "no word open, nothing more";
}

// The word is a number instead of a string, which makes the game refuse the snapshot. The refusal
// has to leave "open", the slot and the stored record as they were, so that the player's data
// survives.
TEST_F(HangmanTableTest, AnUnreadableSnapshotIsRefusedBeforeAnythingIsTouched) {
  json const record{{"id", 3}, {"when", 1}, {"table", {{"game", {{"board", {{"word", 42}}}}}}}};
  localSavedList(ctx, "hangman").push_back(record);
  stored()["open"] = {{"slot", 3}, {"table", record["table"]}};
  table.start(ctx, IGame::Mode::New);
  EXPECT_EQ(said(), Strings{"hangman.saved_unreadable"});
  EXPECT_TRUE(stored().contains("open")) << "not consumed";
  EXPECT_EQ(table.saveSlot, 0);
  // Leaving a table normally saves it. After a refused snapshot this call must write nothing, or
  // an empty game could replace the record that could not be read.
  table.saveProgress(ctx);
  run(1);
  EXPECT_TRUE(table.done);
  EXPECT_EQ(savedList(storage)[0], record) << "nothing written over it";
}

// The resumed game has its first word already won, so the table must draw the next one from level
// 3 and finds nothing. That ends the table, but the game does not count as finished: the record
// and lastSlot stay, and no end text or score is spoken.
TEST_F(HangmanTableTest, NoWordAvailableIsToldApartFromTheEnd) {
  // Level 3 of the list holds only an empty word, which is skipped.
  HangmanTable old(false);
  old.game.load({{"settings", {{"level", 3}}}, {"board", {{"word", "mot"}, {"won", true}, {"shown", {true, true, true}}}},
                 {"word_number", 1}});
  // The same snapshot goes into the list and under "open", as both are looked at: start() resumes
  // from "open", while the checks at the end look for the record in the list.
  localSavedList(ctx, "hangman").push_back({{"id", 2}, {"table", {{"game", old.game.save()}}}});
  stored()["open"] = {{"slot", 2}, {"table", {{"game", old.game.save()}}}};
  table.start(ctx, IGame::Mode::New);
  said();
  run(5);
  EXPECT_TRUE(table.done);
  EXPECT_EQ(said(), Strings{"hangman.no_word_available"});
  ASSERT_EQ(savedList(storage).size(), 1u) << "the record stays";
  EXPECT_EQ(stored()["lastSlot"], 2);
  EXPECT_FALSE(table.game.finished);
  EXPECT_EQ(logLines("hangman: "), Strings{"hangman: no word available at level 3 in en"});
}

TEST_F(HangmanTableTest, AMissingListIsLoggedAndEndsTheNewGame) {
  // The fixture's constructor wrote this list, and it has to go before start(). The start text is
  // still spoken; the failure is told only when a word is due, and the log names both the missing
  // list and the failed draw.
  std::filesystem::remove(app / "Words" / "en.txt");
  table.start(ctx, IGame::Mode::New);
  run(5);
  EXPECT_TRUE(table.done);
  EXPECT_EQ(said(), (Strings{"start 5 1 6", "hangman.no_word_available"}));
  EXPECT_EQ(logLines("hangman: "),
            (Strings{"hangman: no word list for en", "hangman: no word available at level 1 in en"}));
}

// The interface is English here, yet the option "fr" selects the French list, whose only word is
// "été".
TEST_F(HangmanTableTest, TheWordListFollowsTheSettingsThenTheInterface) {
  stored()["options"] = {{"language", "fr"}};
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  EXPECT_EQ(table.game.board.word, U"\u00E9t\u00E9");
  EXPECT_EQ(table.words.language, "fr");

  // With no language in the settings the interface decides, and an interface language without a
  // word list, such as "de", falls back to "en". A language in the settings wins over the
  // interface, as the last check shows.
  hangman::Settings none;
  lang.code = "de";
  EXPECT_EQ(hangmanWordsLanguage(lang, none), "en");
  lang.code = "fr";
  EXPECT_EQ(hangmanWordsLanguage(lang, none), "fr");
  none.language = "en";
  EXPECT_EQ(hangmanWordsLanguage(lang, none), "en");
}

TEST_F(HangmanTableTest, StoppingForgetsTheRecord) {
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  // Makes a record by hand, since otherwise there would be nothing for the stop command to forget.
  table.saveTable(ctx, false);
  ASSERT_EQ(savedList(storage).size(), 1u);
  said();
  press(ORV_ACTION_HANGMAN_STOP);
  ASSERT_EQ(ctx.screens.size(), 1u);
  // The question is a menu screen on the context's stack. Its keys are passed to the dialog
  // directly, because press() talks to the table alone.
  auto* dialog = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->dialog);
  EXPECT_EQ(dialog->selected, 1u) << "opens on no";
  EXPECT_TRUE(table.asking);
  run(10);
  EXPECT_EQ(table.game.word_number, 1) << "the game waits while the question is open";

  // Pausing and resuming under the open question must not close it; the Back key afterwards still
  // reaches it and counts as no.
  table.pause(ctx);
  table.resume(ctx);
  dialog->input(ctx, Input{actions::Back, true, false});
  EXPECT_FALSE(table.asking);
  EXPECT_FALSE(table.over);
  said();

  press(ORV_ACTION_HANGMAN_STOP);
  // The second stop asks anew, so the top screen is fetched again instead of using the earlier
  // pointer. Entry 0 is yes, the one that ends the game.
  dialog = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  dialog->selected = 0;
  dialog->input(ctx, Input{actions::Activate, true, false});
  EXPECT_FALSE(table.asking);
  EXPECT_TRUE(table.over);
  EXPECT_EQ(said().back(), "hangman.stopped");
  EXPECT_TRUE(savedList(storage).empty());
  EXPECT_FALSE(stored().contains("lastSlot"));
}

// saveProgress reports failure through its return value and stays silent, whereas the save command
// speaks the limit itself. Speaking here as well would tell the player twice.
TEST_F(HangmanTableTest, LeavingWithTheSavedListFullIsRefusedSoTheGameScreenSaysWhy) {
  table.start(ctx, IGame::Mode::New);
  untilWordOpen();
  // A reference into the storage, not a copy: the 50 entries pushed here fill the real list.
  // Removing one leaves 49, and the save that then succeeds brings it back to 50.
  auto& list = localSavedList(ctx, "hangman");
  for (int i = 1; i <= 50; ++i) list.push_back({{"id", i}});
  said();
  EXPECT_FALSE(table.saveProgress(ctx));
  EXPECT_EQ(table.saveSlot, 0);
  EXPECT_EQ(said(), Strings{}) << "the game screen speaks";
  list.erase(list.begin());
  EXPECT_TRUE(table.saveProgress(ctx));
  EXPECT_EQ(localSavedList(ctx, "hangman").size(), 50u);
}

TEST_F(HangmanTableTest, PauseResumeAndLeaving) {
  table.start(ctx, IGame::Mode::New);
  // Leaving before the first word must not create a record, so the list is still null rather than
  // an array with an empty game.
  table.saveProgress(ctx);
  EXPECT_TRUE(savedList(storage).is_null()) << "nothing to keep before the first word";
  untilWordOpen();
  said();
  table.pause(ctx);
  EXPECT_TRUE(speech.idle());
  table.resume(ctx);
  EXPECT_EQ(said(), Strings{"hangman.blank, hangman.blank, hangman.blank, hangman.blank, hangman.blank. left 6"});
  // While a question is open, resume() stays silent, so that the board is not read over the
  // dialog.
  table.asking = true;
  table.resume(ctx);
  EXPECT_EQ(said(), Strings{});
  table.asking = false;
  table.saveProgress(ctx);
  EXPECT_EQ(savedList(storage).size(), 1u) << "left in the middle of a word";
  EXPECT_EQ(table.quitQuestion(), "hangman.ask_leave");
  table.help(ctx);
  EXPECT_EQ(said(), Strings{"hangman.instructions"});
}

}  // namespace
}  // namespace orv::test
