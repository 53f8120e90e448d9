// The table's flow in local play: starting a new game or resuming a saved
// one, moving from word to word while speech is idle, saving after every
// word, stopping, and the small answers the game screen asks for.

#include <algorithm>
#include <chrono>
#include <future>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"
#include "net/online_client.h"
#include "games/hangman/table.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr double kFirstWordWait = 0.5;
constexpr double kResumeWait = 0.3;
constexpr double kNextWordWait = 1.5;

// Stored options count only when they hold something.
bool meaningful(nlohmann::json const& j) { return !j.is_null() && !((j.is_object() || j.is_array()) && j.empty()); }

}  // namespace

void HangmanTable::start(Context& ctx, Mode) {
  Lang const& lang = *ctx.lang;
  if (ctx.audio) ctx.audio->preloadFolder(paths::soundsDir() / "Hangman");
  ctx.speech->history.game(History::gameTitle(lang, lang.get("hangman.name")));
  // An online table learns everything else from the server's views.
  if (online) {
    myName = ctx.online ? ctx.online->ownName : std::string();
    return;
  }

  nlohmann::json& stored = ctx.storage->game(kHangmanId);
  if (auto const* open = jsonMember(stored, "open")) {
    // A snapshot that cannot be read is refused before anything is touched:
    // its record stays as it was and is never saved over.
    hangman::Game loaded;
    nlohmann::json const* table = jsonMember(*open, "table");
    nlohmann::json const* snapshot = table ? jsonMember(*table, "game") : nullptr;
    bool const readable = open->is_object() && (!table || table->is_object()) &&
                          loaded.load(snapshot ? *snapshot : nlohmann::json::object());
    if (!readable) {
      log::write("hangman: saved game unreadable");
      voice(ctx).say(lang.get("hangman.saved_unreadable"));
      over = true;
      return;
    }
    saveSlot = jsonInteger<long long>(*open, "slot", 0);
    stored.erase("open");
    game = std::move(loaded);
    readWords(hangmanWordsLanguage(lang, game.settings));
    voice(ctx).say(lang.format("hangman.resumed", {Arg("n", std::max(game.word_number, 1)),
                                                    Arg("of", game.settings.words)}));
    sayWhere(ctx);
    wait = kResumeWait;
    return;
  }

  hangman::Settings settings;
  if (auto const* options = jsonMember(stored, "options"); options && meaningful(*options)) {
    hangman::Settings read = settings;
    if (read.load(*options))
      settings = read;
    else
      log::write("hangman: stored options unreadable");
  }
  readWords(hangmanWordsLanguage(lang, settings));
  game.start(settings);
  flush(ctx);
  wait = kFirstWordWait;
}

void HangmanTable::readWords(std::string const& language) {
  words = {};
  words.language = language;
  // The start's frame already builds the table and says its first lines:
  // the thread that reads the list is started on the next one.
  wordsAsked = true;
}

void HangmanTable::startReadingWords() {
  if (!wordsAsked) return;
  wordsAsked = false;
  // A frame that parsed the whole list would be late; the first word is
  // drawn a moment after the start, by when the list is read.
  wordsComing = std::async(std::launch::async, [dir = paths::wordsDir(), language = words.language] {
    hangman::Words list;
    list.load(dir, language);
    return list;
  });
}

void HangmanTable::takeWords() {
  startReadingWords();
  if (!wordsComing.valid()) return;
  words = wordsComing.get();
  bool const listed = std::any_of(words.levels.begin(), words.levels.end(), [](auto const& l) { return !l.empty(); });
  if (!listed) log::write("hangman: no word list for " + words.language);
}

void HangmanTable::update(Context& ctx, double seconds) {
  if (online) {
    onlineUpdate(ctx);
    return;
  }
  startReadingWords();
  // The list is taken in the first frame that finds it read, not in the
  // busier one that draws the word.
  if (wordsComing.valid() && wordsComing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) takeWords();
  // Telling the player to wait for the word never holds the word back,
  // however often it is asked for.
  Speech const& speech = *ctx.speech;
  bool const quiet =
      voice(ctx).idle() || (speech.queued().empty() && speech.saying(ctx.lang->get("hangman.between_words")));
  if (done || asking || !quiet) return;
  if (over) {
    done = true;
    return;
  }
  if (wait > 0) {
    wait -= seconds;
    return;
  }
  if (game.word_number >= 1) {
    if (!game.board.closed()) return;  // the player is guessing
    saveTable(ctx, false);
  }
  takeWords();
  bool const more = game.nextWord(words, rng);
  flush(ctx);
  if (more) {
    wait = kNextWordWait;
    return;
  }
  over = true;
  if (!game.finished) {
    // No word to draw (no list, or an empty level): the game cannot go on,
    // but it is not over either, so its saved record stays.
    log::write("hangman: no word available at level " + std::to_string(game.settings.level) + " in " +
               (words.language.empty() ? std::string("?") : words.language));
    voice(ctx).say(ctx.lang->get("hangman.no_word_available"));
    return;
  }
  forgetRecord(ctx, saveSlot);
}

bool HangmanTable::saveTable(Context& ctx, bool announce) {
  if (!saveRecord(ctx, saveSlot, {{"game", game.save()}}, announce)) return false;
  if (announce) {
    over = true;
    // The answer comes at once; what the table told (a word's result) is
    // said after it, and the table closes once all is said.
    voice(ctx).settle();
    voice(ctx).sayFirst(ctx.lang->get("hangman.local_saved"));
  }
  return true;
}

void HangmanTable::stopGame(Context& ctx) {
  forgetRecord(ctx, saveSlot);
  over = true;
  voice(ctx).stop();
  voice(ctx).say(ctx.lang->get("hangman.stopped"));
}

void HangmanTable::answer(Context& ctx, bool yes) {
  asking = false;
  confirmStop(ctx, yes, [this, &ctx] { stopGame(ctx); });
}

bool HangmanTable::saveProgress(Context& ctx) {
  if (online || over || done || game.word_number < 1) return true;
  return saveTable(ctx, false);
}

std::vector<std::string> HangmanTable::unheardResults(Context& ctx) { return decided.unheard(*ctx.speech); }

void HangmanTable::resume(Context& ctx) {
  if (asking) return;
  // What the pause cut is said again, and tells where the game is.
  if (!online && !voice(ctx).idle()) return;
  sayWhere(ctx);
}

std::vector<std::string> HangmanTable::stillTrue(Context& ctx) {
  // The last result first, said as past: it is not what happens now.
  std::vector<std::string> lines;
  if (!lastResult.empty()) lines.push_back(ctx.lang->format("hangman.last_result", {Arg("result", lastResult)}));
  lines.push_back(turnText(ctx));
  if (!game.board.word.empty() && phase != "choosing") lines.push_back(wordText(ctx) + ". " + errorsLeftText(ctx));
  return lines;
}

void HangmanTable::sayWhere(Context& ctx) {
  if (playing()) voice(ctx).say(wordText(ctx) + ". " + errorsLeftText(ctx));
}

}  // namespace orv
