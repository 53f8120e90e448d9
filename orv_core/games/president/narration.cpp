// Every event of the President rules, local or from the server, spoken with
// its sounds through the speech queue, in the order things happened.

#include <optional>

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

std::vector<std::string> namesOf(nlohmann::json const& event, char const* key) {
  std::vector<std::string> names;
  if (auto const* list = jsonMember(event, key); list && list->is_array())
    for (auto const& e : *list) names.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return names;
}

// The title of a finishing place among n seats.
std::string placeTitle(Lang const& lang, long long place, int n) {
  if (place == 2) return phrase(lang, "title_vice_president");
  if (place == 1) return phrase(lang, "title_president");
  if (place == n) return phrase(lang, "title_scum");
  if (place == n - 1) return phrase(lang, "title_vice_scum");
  return phrase(lang, "title_citizen");
}

}  // namespace

void PresidentTable::flush(Context& ctx) {
  while (!game.events.empty()) {
    nlohmann::json const event = std::move(game.events.front());
    game.events.pop_front();
    say(ctx, event);
  }
}

void PresidentTable::say(Context& ctx, nlohmann::json const& event) {
  if (!event.is_object()) return;
  Lang const& lang = *ctx.lang;
  Speech& speech = *ctx.speech;
  std::string const t = jsonText(event, "t");
  std::string const name = jsonText(event, "player");
  int const seat = name.empty() ? -1 : seatOf(name);
  // A spectator (you -1) owns no seat, not even the unknown one.
  bool const own = seat >= 0 && seat == you;
  // A name that is the player's own seat (lists and the other name members).
  auto isMe = [this](std::string const& who) {
    int const s = seatOf(who);
    return s >= 0 && s == you;
  };
  if (online && seat >= 0 && own) {
    if (auto const* reason = jsonMember(event, "why"); reason && reason->is_string()) why = reason->get<std::string>();
  }
  // The phrase of the player's own play or pass; a reason the language has
  // no words for reads as an ordinary move.
  auto ownMove = [&](std::string const& move) {
    std::string const forced = why + "_" + move;
    return why.empty() || lang.get("president." + forced) == "president." + forced ? "you_" + move : forced;
  };
  auto placed = [&](char const* sound) {
    speech.sound(president::soundPath(sound), pan(seat), 1.0f, 1.5f, Bus::Effects);
  };
  auto plain = [&](char const* sound, int variants) {
    speech.sound(any(sound, variants), std::nullopt, 1.0f, 1.0f, Bus::Effects);
  };

  if (t == "president_start") {
    speech.say(phrase(lang, "start", {Arg("n", static_cast<long long>(namesOf(event, "players").size()))}));
  } else if (t == "draw_rules") {
    speech.say(phrase(lang, "draw_rules"));
  } else if (t == "draw") {
    auto const* member = jsonMember(event, "card");
    auto const card = member ? blackjack::cardFromJson(*member) : std::nullopt;
    if (!card) return;
    placed("flip");
    speech.say(own ? phrase(lang, "you_draw", {Arg("card", cardName(ctx, *card))})
                   : phrase(lang, "draws", {Arg("name", name), Arg("card", cardName(ctx, *card))}));
  } else if (t == "draw_tie") {
    std::vector<std::string> names = namesOf(event, "players");
    for (auto& n : names)
      if (isMe(n)) n = phrase(lang, "you_in_list");
    speech.say(phrase(lang, "draw_tie", {Arg("names", president::andList(lang, names))}));
  } else if (t == "draw_winner") {
    speech.say(own ? phrase(lang, "you_start") : phrase(lang, "starts", {Arg("name", name)}));
  } else if (t == "round") {
    long long const round = jsonInteger<long long>(event, "round", 0);
    speech.history.part(phrase(lang, "history_round", {Arg("n", round)}));
    plain("shuffle", 3);
    std::string const dealer = jsonText(event, "dealer");
    speech.say(isMe(dealer) ? phrase(lang, "round_you_deal", {Arg("n", round)})
                            : phrase(lang, "round", {Arg("n", round), Arg("name", dealer)}));
  } else if (t == "deal") {
    if (!own) return;
    for (int i = 0; i < 3; ++i) {
      plain("deal", 19);
      speech.pause(0.12);
    }
    speech.say(phrase(lang, "you_have", {Arg("n", static_cast<long long>(cardsOf(event, "cards").size()))}));
  } else if (t == "exchange") {
    auto const cards = cardsOf(event, "cards");
    std::string joined;
    for (std::size_t i = 0; i < cards.size(); ++i)
      joined += (i > 0 ? " " + phrase(lang, "and") + " " : std::string()) + cardName(ctx, cards[i]);
    std::string const from = jsonText(event, "from"), to = jsonText(event, "to");
    if (isMe(from) && !cards.empty()) {
      speech.say(phrase(lang, "you_give", {Arg("cards", joined), Arg("name", to)}));
    } else if (isMe(to) && !cards.empty()) {
      speech.say(phrase(lang, "you_receive", {Arg("cards", joined), Arg("name", from)}));
    } else {
      long long const n = jsonInteger<long long>(event, "n", static_cast<long long>(cards.size()));
      speech.say(phrase(lang, "gives", {Arg("from", from), Arg("to", to), Arg("n", n)}));
    }
  } else if (t == "turn") {
    if (own) {
      prompted = false;
    } else if (online) {
      speech.say(phrase(lang, "t_turn", {Arg("name", name)}));
    }
    later(ctx, [this, name] { turnName = name; });
  } else if (t == "play") {
    placed("flip");
    std::string const cards = cardsText(ctx, cardsOf(event, "cards"));
    if (own) {
      speech.say(phrase(lang, ownMove("play"), {Arg("cards", cards)}));
      why.clear();
    } else {
      speech.say(phrase(lang, "plays", {Arg("name", name), Arg("cards", cards)}));
    }
  } else if (t == "pass") {
    placed("check");
    if (own) {
      speech.say(phrase(lang, ownMove("pass")));
      why.clear();
    } else {
      speech.say(phrase(lang, "passes", {Arg("name", name)}));
    }
  } else if (t == "revolution") {
    speech.say(phrase(lang, jsonFlag(event, "on", false) ? "revolution" : "revolution_off"));
  } else if (t == "trick_won") {
    placed("fold");
    speech.say(own ? phrase(lang, "you_win_trick") : phrase(lang, "wins_trick", {Arg("name", name)}));
  } else if (t == "out") {
    std::string const title = placeTitle(lang, jsonInteger<long long>(event, "place", 0), game.seatCount());
    speech.say(own ? phrase(lang, "you_out", {Arg("title", title)})
                   : phrase(lang, "out", {Arg("name", name), Arg("title", title)}));
  } else if (t == "round_end") {
    plain("pot", 2);
    speech.say(phrase(lang, "round_end", {Arg("n", jsonInteger<long long>(event, "round", 0))}));
    if (auto const* results = jsonMember(event, "results"); results && results->is_array()) {
      for (auto const& r : *results) {
        int const title = president::titleOf(jsonText(r, "title"));
        std::string const player = jsonText(r, "player");
        int const at = player.empty() ? -1 : seatOf(player);
        speech.say(phrase(lang, "result",
                          {Arg("title", title == 0 ? phrase(lang, "title_none") : president::titlePhrase(lang, title)),
                           Arg("name", at >= 0 ? who(ctx, at) : std::string()), Arg("points", jsonInteger<long long>(r, "points", 0)),
                           Arg("total", jsonInteger<long long>(r, "total", 0))}));
      }
    }
  }
}

}  // namespace orv
