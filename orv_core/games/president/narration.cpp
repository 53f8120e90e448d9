// Every event of the President rules, local or from the server, spoken with
// its sounds through the speech queue, in the order things happened.

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/json.h"
#include "base/lang.h"
#include "frame/context.h"
#include "games/president/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

std::string phrase(Lang const& lang, std::string const& suffix) { return lang.get("president." + suffix); }

std::string phrase(Lang const& lang, std::string const& suffix, std::initializer_list<Arg> args) {
  return lang.format("president." + suffix, args);
}

std::vector<blackjack::Card> cardsOf(nlohmann::json const& event, char const* key) {
  auto const* list = jsonMember(event, key);
  return list ? president::Game::cardsFrom(*list) : std::vector<blackjack::Card>{};
}

// A non-string element becomes an empty name instead of being skipped, so start still counts it as
// a player.
std::vector<std::string> namesOf(nlohmann::json const& event, char const* key) {
  std::vector<std::string> names;
  if (auto const* list = jsonMember(event, key); list && list->is_array())
    for (auto const& e : *list) names.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return names;
}

// The title of a finishing place among n seats.
std::string placeTitle(Lang const& lang, long long place, int n) {
  // With 3 seats place 2 is vice president, not vice scum, because it is tested before n - 1. With
  // 5 seats the places read president, vice president, citizen, vice scum, scum.
  if (place == 2) return phrase(lang, "title_vice_president");
  if (place == 1) return phrase(lang, "title_president");
  if (place == n) return phrase(lang, "title_scum");
  if (place == n - 1) return phrase(lang, "title_vice_scum");
  return phrase(lang, "title_citizen");
}

}  // namespace

// Each event leaves the queue before it is spoken, so no reference into the deque is held while
// say runs, and events added meanwhile are taken in by the same loop. The queue is empty on
// return.
void PresidentTable::flush(Context& ctx) {
  while (!game.events.empty()) {
    nlohmann::json const event = std::move(game.events.front());
    game.events.pop_front();
    say(ctx, event);
  }
}

// One event as the narration reads it, with what several handlers ask of
// it: who acted, whether it was the player, and the sounds of a move.
struct PresidentEvent {
  using Handler = void (PresidentEvent::*)();

  // The references point at what say was given, and the object lives only for that one call; work
  // put off until later must not capture this.
  PresidentTable& table;
  Context& ctx;
  nlohmann::json const& event;
  Lang const& lang;
  Speech::Voice speech;
  std::string name;
  int seat;
  bool own;

  // A name that is the player's own seat (lists and the other name members).
  bool isMe(std::string const& who) const {
    // The sign test matters for a spectator: you is -1, which could otherwise equal the result for
    // an unknown name.
    int const s = table.seatOf(who);
    return s >= 0 && s == table.you;
  }
  // The phrase of the player's own play or pass; a reason the language has
  // no words for reads as an ordinary move.
  std::string ownMove(std::string const& move) const {
    // A lookup that gives back its own key is taken as a missing phrase. With why "late" and move
    // "pass" the key is president.late_pass; if that has words, late_pass is returned, otherwise
    // you_pass.
    std::string const forced = table.why + "_" + move;
    return table.why.empty() || lang.get("president." + forced) == "president." + forced ? "you_" + move : forced;
  }
  // A move made, a trick taken, a place won: told once decided.
  void result(std::string const& text) const { table.decided.say(speech, text); }
  // A trick taken, a place or a round's end, kept to be told again back
  // from a cover.
  void ended(std::string const& text) const {
    // A later trick, place or round end overwrites this, while ordinary moves go through result
    // and leave it alone.
    table.lastResult = text;
    result(text);
  }
  void placed(char const* sound) const {
    speech.sound(president::soundPath(sound), table.pan(seat), 1.0f, 1.5f, Bus::Effects);
  }
  void plain(char const* sound, int variants) const {
    speech.sound(table.any(sound, variants), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  }

  void start();
  void drawRules();
  void draw();
  void drawTie();
  void drawWinner();
  void round();
  void deal();
  void exchange();
  void turn();
  void play();
  void pass();
  void revolution();
  void trickWon();
  void out();
  void roundEnd();
};

namespace {

// Maps an event's "t" to its handler. A new event needs a method and an entry here, since say
// ignores a type it does not find. The string_view keys stay valid because they refer to literals,
// which last as long as the program.
std::unordered_map<std::string_view, PresidentEvent::Handler> const kPresidentHandlers{
    {"president_start", &PresidentEvent::start},
    {"draw_rules", &PresidentEvent::drawRules},
    {"draw", &PresidentEvent::draw},
    {"draw_tie", &PresidentEvent::drawTie},
    {"draw_winner", &PresidentEvent::drawWinner},
    {"round", &PresidentEvent::round},
    {"deal", &PresidentEvent::deal},
    {"exchange", &PresidentEvent::exchange},
    {"turn", &PresidentEvent::turn},
    {"play", &PresidentEvent::play},
    {"pass", &PresidentEvent::pass},
    {"revolution", &PresidentEvent::revolution},
    {"trick_won", &PresidentEvent::trickWon},
    {"out", &PresidentEvent::out},
    {"round_end", &PresidentEvent::roundEnd},
};

}  // namespace

void PresidentTable::say(Context& ctx, nlohmann::json const& event) {
  if (!event.is_object()) return;
  std::string name = jsonText(event, "player");
  int const seat = name.empty() ? -1 : seatOf(name);
  // A spectator (you -1) owns no seat, not even the unknown one.
  bool const own = seat >= 0 && seat == you;
  // The reason is taken from whichever own event carries it and stays until the player's next play
  // or pass is narrated, so it may come ahead of the move itself.
  if (online && seat >= 0 && own) {
    if (auto const* reason = jsonMember(event, "why"); reason && reason->is_string()) why = reason->get<std::string>();
  }
  auto const handler = kPresidentHandlers.find(jsonText(event, "t"));
  if (handler == kPresidentHandlers.end()) return;
  PresidentEvent heard{*this, ctx, event, *ctx.lang, voice(ctx), std::move(name), seat, own};
  (heard.*handler->second)();
}

void PresidentEvent::start() {
  table.introduce(ctx, phrase(lang, "start", {Arg("n", static_cast<long long>(namesOf(event, "players").size()))}));
}

void PresidentEvent::drawRules() { table.introduce(ctx, phrase(lang, "draw_rules")); }

void PresidentEvent::draw() {
  auto const* member = jsonMember(event, "card");
  auto const card = member ? blackjack::cardFromJson(*member) : std::nullopt;
  // A card that cannot be read drops the whole event, sound included.
  if (!card) return;
  placed("flip");
  table.introduce(ctx, own ? phrase(lang, "you_draw", {Arg("card", table.cardName(ctx, *card))})
                           : phrase(lang, "draws", {Arg("name", name), Arg("card", table.cardName(ctx, *card))}));
}

void PresidentEvent::drawTie() {
  std::vector<std::string> names = namesOf(event, "players");
  for (auto& n : names)
    if (isMe(n)) n = phrase(lang, "you_in_list");
  table.introduce(ctx, phrase(lang, "draw_tie", {Arg("names", president::andList(lang, names))}));
}

void PresidentEvent::drawWinner() {
  table.introduce(ctx, own ? phrase(lang, "you_start") : phrase(lang, "starts", {Arg("name", name)}));
}

void PresidentEvent::round() {
  long long const round = jsonInteger<long long>(event, "round", 0);
  speech.history().part(phrase(lang, "history_round", {Arg("n", round)}));
  plain("shuffle", 3);
  std::string const dealer = jsonText(event, "dealer");
  table.introduce(ctx, isMe(dealer) ? phrase(lang, "round_you_deal", {Arg("n", round)})
                                    : phrase(lang, "round", {Arg("n", round), Arg("name", dealer)}));
}

void PresidentEvent::deal() {
  if (!own) return;
  // Three sounds stand for the deal whatever the hand's size; the spoken count comes from the
  // event's cards.
  for (int i = 0; i < 3; ++i) {
    plain("deal", 19);
    speech.pause(0.12);
  }
  table.introduce(ctx, phrase(lang, "you_have", {Arg("n", static_cast<long long>(cardsOf(event, "cards").size()))}));
}

void PresidentEvent::exchange() {
  auto const cards = cardsOf(event, "cards");
  // The jokers are alike: given together they are counted ("two jokers"),
  // never named twice.
  std::vector<std::string> names;
  std::size_t jokers = 0;
  for (auto const& card : cards) {
    if (president::isJoker(card)) {
      ++jokers;
    } else {
      names.push_back(table.cardName(ctx, card));
    }
  }
  // A lone joker is named like a card but comes after the others; the count of 1 guarantees
  // find_if a hit, so the dereference holds. An ace and both jokers give two entries: the ace's
  // name and the joker group.
  if (jokers == 1) names.push_back(table.cardName(ctx, *std::find_if(cards.begin(), cards.end(), president::isJoker)));
  if (jokers >= 2) names.push_back(table.groupText(ctx, 0, jokers));
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i)
    joined += (i > 0 ? " " + phrase(lang, "and") + " " : std::string()) + names[i];
  std::string const from = jsonText(event, "from"), to = jsonText(event, "to");
  // Only the giver and the receiver hear which cards moved. Others, and an event with no readable
  // cards, get the number alone, from "n" or else from the count of cards.
  if (isMe(from) && !cards.empty()) {
    speech.say(phrase(lang, "you_give", {Arg("cards", joined), Arg("name", to)}));
  } else if (isMe(to) && !cards.empty()) {
    speech.say(phrase(lang, "you_receive", {Arg("cards", joined), Arg("name", from)}));
  } else {
    long long const n = jsonInteger<long long>(event, "n", static_cast<long long>(cards.size()));
    speech.say(phrase(lang, "gives", {Arg("from", from), Arg("to", to), Arg("n", n)}));
  }
}

void PresidentEvent::turn() {
  if (own) {
    // Clearing prompted lets onlineUpdate announce the turn once the table's own voice is idle.
    table.prompted = false;
  } else if (table.online) {
    speech.say(phrase(lang, "t_turn", {Arg("name", name)}));
  }
  PresidentTable* const t = &table;
  // Captures the table and a copy of the name, because this object ends with say. The table must
  // still exist when the function runs.
  table.later(ctx, [t, who = name] { t->turnName = who; });
}

void PresidentEvent::play() {
  placed("flip");
  std::string const cards = table.cardsText(ctx, cardsOf(event, "cards"));
  if (own) {
    // ownMove reads why, so it is cleared only after the phrase is built; left in place, it would
    // shape the wording of the next move too.
    result(phrase(lang, ownMove("play"), {Arg("cards", cards)}));
    table.why.clear();
  } else {
    result(phrase(lang, "plays", {Arg("name", name), Arg("cards", cards)}));
  }
}

void PresidentEvent::pass() {
  placed("check");
  if (own) {
    result(phrase(lang, ownMove("pass")));
    table.why.clear();
  } else {
    result(phrase(lang, "passes", {Arg("name", name)}));
  }
}

void PresidentEvent::revolution() {
  // A missing "on" reads as false and is told as the revolution's end.
  result(phrase(lang, jsonFlag(event, "on", false) ? "revolution" : "revolution_off"));
}

void PresidentEvent::trickWon() {
  placed("fold");
  ended(own ? phrase(lang, "you_win_trick") : phrase(lang, "wins_trick", {Arg("name", name)}));
}

void PresidentEvent::out() {
  // The number of seats comes from the table's game, not from the event, so the game must already
  // hold its seats for the lowest places to be named.
  std::string const title = placeTitle(lang, jsonInteger<long long>(event, "place", 0), table.game.seatCount());
  ended(own ? phrase(lang, "you_out", {Arg("title", title)})
                 : phrase(lang, "out", {Arg("name", name), Arg("title", title)}));
}

void PresidentEvent::roundEnd() {
  plain("pot", 2);
  // Only this line becomes lastResult; the standings below go through result and do not replace
  // it.
  ended(phrase(lang, "round_end", {Arg("n", jsonInteger<long long>(event, "round", 0))}));
  auto const* results = jsonMember(event, "results");
  if (!results || !results->is_array()) return;
  for (auto const& r : *results) {
    // An unknown title gives 0 and is read as having none. A player without a seat leaves the name
    // empty, but the line is still spoken.
    int const title = president::titleOf(jsonText(r, "title"));
    std::string const player = jsonText(r, "player");
    int const at = player.empty() ? -1 : table.seatOf(player);
    result(phrase(lang, "result",
                      {Arg("title", title == 0 ? phrase(lang, "title_none") : president::titlePhrase(lang, title)),
                       Arg("name", at >= 0 ? table.who(ctx, at) : std::string()),
                       Arg("points", jsonInteger<long long>(r, "points", 0)),
                       Arg("total", jsonInteger<long long>(r, "total", 0))}));
  }
}

}  // namespace orv
