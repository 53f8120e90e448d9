#pragma once
// The hangman game object. Built with `online` false the game screen hosts
// it as the single-player game: it owns the rules engine and the word lists,
// feeds the player's moves to the engine and narrates its events. Built with
// `online` true it follows a table of the game server, keeping the state the
// server's views carry; both ways share one narration.
//
// Main thread only. The members are public: the narration, the pacing, the
// keys and the online half each work on them.

#include <cstdint>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/decided_lines.h"
#include "frame/game.h"
#include "frame/turn_table.h"
#include "games/hangman/game.h"
#include "games/hangman/words.h"

namespace orv {

struct Context;
struct Lang;

// The game's name in its saved games, settings and records.
inline constexpr char const* kHangmanId = "hangman";

class HangmanTable : public TurnTable {
 public:
  explicit HangmanTable(bool online);
  ~HangmanTable() override;

  // IGame.
  void start(Context& ctx, Mode mode) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double seconds) override;
  // Whose turn it is (or who chooses the word), the word as far as it is
  // found and the errors left.
  std::vector<std::string> stillTrue(Context& ctx) override;
  std::string whoseTurn(Context& ctx) override { return turnText(ctx); }
  void resume(Context& ctx) override;
  bool saveProgress(Context& ctx) override;
  std::vector<std::string> unheardResults(Context& ctx) override;
  // Once the last words after the end are heard.
  bool finished() override;

  // Whether a move (a letter, a word, a hint) is possible now.
  bool playing() const;
  // The gate before every move: says the reason at once and answers false
  // when the move may not go ahead.
  bool mayMove(Context& ctx);
  // At an online table, this player has to choose the word.
  bool choosing() const;
  // A name from the server is the player's own (compared folded).
  bool isMe(std::string const& name) const;

  // Spoken texts of the board: one position (inside the word), the whole
  // word, the letters tried, the errors left.
  std::string placeText(Context& ctx, unsigned long index) const;
  std::string wordText(Context& ctx) const;
  std::string triedText(Context& ctx) const;
  std::string errorsLeftText(Context& ctx) const;

  // Narration: every pending event of the engine, one event, the sounds of
  // an error (with the bad-letter sound when asked).
  void flush(Context& ctx);
  void say(Context& ctx, nlohmann::json const& event);
  void errorSounds(Context& ctx, bool withBad);

  // Saving and stopping the local game. `announce` is the player's save
  // command, which also ends the game; otherwise the save is quiet. False
  // when the list of saved games is full and nothing was written.
  bool saveTable(Context& ctx, bool announce);
  void stopGame(Context& ctx);
  // The answer to the stop question.
  void answer(Context& ctx, bool yes);

  // Moves from the forms, the forms themselves (message: said before the
  // title when the form is asked again), and reviewing the word.
  void letter(Context& ctx, std::string const& text);
  void word(Context& ctx, std::string const& text);
  void askLetter(Context& ctx, std::string const& message);
  void askWord(Context& ctx, std::string const& message);
  // Online: the word the chooser sets for the others, and its form.
  void choose(Context& ctx, std::string const& text);
  void askChoose(Context& ctx, std::string const& message);
  // edge: -1 first position, 1 last, 0 a step.
  void moveTo(Context& ctx, int index, int edge);

  // The online half (online_messages.cpp): the frame of an online table,
  // one message of the server, and a move sent as "hangman_act".
  void onlineUpdate(Context& ctx);
  // Local: asks for the list of `language`, whose reading starts on the
  // next frame, and takes it once read.
  void readWords(std::string const& language);
  void startReadingWords();
  void takeWords();
  void receive(Context& ctx, nlohmann::json const& message);
  void send(Context& ctx, nlohmann::json const& move);

  hangman::Game game;
  // The local game's list, read on a thread of its own from the frame after
  // the start (`wordsComing`) and taken in the first frame that finds it read.
  hangman::Words words;
  std::future<hangman::Words> wordsComing;
  bool wordsAsked = false;  // the reading is asked for and not yet started
  long long saveSlot = 0;  // the local game's saved record; 0 never saved
  std::int32_t cursor = 0; // the position reviewed letter by letter
  double wait = 0;         // local: seconds before the next automatic step
  bool done = false;       // the game screen may close
  bool asking = false;     // the stop question is open
  std::int32_t groan = 0;  // groan variant of the last error, 1..3
  std::int32_t clock = 0;  // clock variant of the last repeated letter, 1..2
  std::mt19937 rng;
  // The words' verdicts and the game's end as told.
  DecidedLines decided;
  // The last guess's or word's verdict, as told; said again back from a
  // cover.
  std::string lastResult;
  // The server's events that end a turn, counted: the player's turn is said
  // only while no such event came after it.
  int turnsTold = 0;
  // Tells the queued checks whether the table still exists.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  // Written from the server's views only.
  bool viewSeen = false;
  std::int32_t you = -1;
  std::string myName;
  std::string phase;
  std::string toAct;
  std::string chooser;
  nlohmann::json players = nlohmann::json::array();

 private:
  // The whose-turn answer of the T key.
  std::string turnText(Context& ctx) const;
  void askStop(Context& ctx);
  // Says where the word stands: the word and the errors left, when open.
  void sayWhere(Context& ctx);

  bool questionOpen() const override { return asking; }
  bool unsaved() const override;
  long long savedSlot() const override;
  void leaveSaved(Context& ctx) override { saveTable(ctx, true); }
};

// The language of the word list for given settings: theirs when set, else
// the interface language when it is "fr" or "en", else "en".
std::string hangmanWordsLanguage(Lang const& lang, hangman::Settings const& settings);

}  // namespace orv
