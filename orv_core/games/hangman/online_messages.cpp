// An online hangman table: the server applies the rules, the modes and the
// time limits; the table keeps the state of its views, narrates its events
// through the one narration of the local game, and sends the player's
// moves. A message the table cannot read (no view, no event, or a view with
// a part of the wrong kind) is logged and dropped whole, so a state is never
// half replaced; the messages after it are handled as usual.

#include <string>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "games/hangman/table.h"
#include "net/online_client.h"
#include "net/records.h"
#include "net/status.h"
#include "speech/speech.h"

namespace orv {

namespace {

void dropped(std::string const& what, std::string const& why) {
  log::write("hangman: \"" + what + "\" " + why + ", dropped");
}

}  // namespace

void HangmanTable::onlineUpdate(Context& ctx) {
  if (done) return;
  if (!drainGameMessages(ctx, [] { return true; }, [this, &ctx](nlohmann::json const& m) { receive(ctx, m); })) {
    done = true;
    return;
  }
  if (over && voice(ctx).idle()) done = true;
}

void HangmanTable::receive(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  std::string const t = jsonText(m, "t");
  if (t == "hangman_view") {
    auto const* v = jsonMember(m, "view");
    if (!v || !v->is_object()) return dropped(t, "without \"view\"");
    // Every part is read before anything changes.
    hangman::Settings settings;
    if (auto const* s = jsonMember(*v, "settings"); s && !s->is_null() && !settings.load(*s))
      return dropped(t, "with unreadable settings");
    hangman::Board board;
    if (auto const* b = jsonMember(*v, "board"); b && !board.load(*b)) return dropped(t, "with an unreadable board");
    nlohmann::json list = nlohmann::json::array();
    if (auto const* p = jsonMember(*v, "players"); p && !p->is_null()) {
      if (!p->is_array()) return dropped(t, "with \"players\" not a list");
      list = *p;
    }

    bool const before = viewSeen;
    viewSeen = true;
    game.settings = settings;
    game.word_number = jsonInteger<std::int32_t>(*v, "word_number", 0);
    phase = jsonText(*v, "phase");
    toAct = jsonText(*v, "to_act");
    chooser = jsonText(*v, "chooser");
    players = std::move(list);
    you = jsonInteger<std::int32_t>(*v, "you", -1);
    if (you >= 0 && static_cast<std::size_t>(you) < players.size()) {
      auto const& p = players[static_cast<std::size_t>(you)];
      myName = jsonText(p, "name", myName);
      game.points = jsonInteger<std::int64_t>(p, "points", 0);
      game.words_won = jsonInteger<std::int32_t>(p, "won", 0);
    }
    game.board = board;
    if (before) return;
    if (game.word_number >= 1)
      speech.say(lang.format("hangman.joined", {Arg("n", game.word_number), Arg("of", game.settings.words)}));
    if (you < 0) {
      speech.say(lang.get("hangman.watching"));
    } else if (playing()) {
      speech.say(wordText(ctx) + ". " + errorsLeftText(ctx));
    }
  } else if (t == "hangman_event") {
    auto const* e = jsonMember(m, "e");
    if (!e || !e->is_object()) return dropped(t, "without \"e\"");
    say(ctx, *e);
  } else if (t == "hangman_place") {
    speech.say(lang.format(
        "platform.leaderboard_place",
        {Arg("score", jsonInteger<long long>(m, "score", 0)), Arg("best", jsonInteger<long long>(m, "best", 0)),
         Arg("week", jsonInteger<long long>(m, "week", 0)), Arg("all", jsonInteger<long long>(m, "all", 0))}));
  } else {
    sharedAnswer(ctx, m);
  }
}

void HangmanTable::send(Context& ctx, nlohmann::json const& move) {
  sendAct(ctx, move);
}

}  // namespace orv
