// Every event of the engine as the player hears it: phrases, the dealer's
// remarks, card, chip and pot sounds placed by seat, and short pauses, all
// queued in order on the speech queue. Local play drains the engine's queue
// through `say`; the server's events will reach the same `say`.

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/voice_library.h"
#include "frame/context.h"
#include "games/cards/card_names.h"
#include "games/cards/card.h"
#include "games/poker/hand_names.h"
#include "games/poker/table.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

using blackjack::Card;


// The last argument is the fallback, so a field that cannot be read counts as 0. Handlers lean on
// this: a pot event read with index 0 is the main pot, and a start event read with 0 blind minutes
// is announced with fixed blinds.
std::int64_t number(nlohmann::json const& e, char const* key) { return jsonNumber<std::int64_t>(e, key, 0); }

// The elements that are cards of the deck (rank 1..13, suit 0..3); the
// server's events may carry anything else, which has no name to speak.
std::vector<Card> readCards(nlohmann::json const& e, char const* key) {
  // Entries that are no card are left out without a word, so the result may be shorter than the
  // list in the event, or empty. A caller that indexes into it must check the size first, as
  // hole() does.
  std::vector<Card> out;
  auto const* list = jsonMember(e, key);
  if (!list || !list->is_array()) return out;
  for (auto const& item : *list)
    if (auto const card = blackjack::cardFromJson(item); card && card->rank >= 1) out.push_back(*card);
  return out;
}

// Takes the first list by value and extends that copy, so a player's hole cards in the game state
// stay as they are. Two hole cards and a full board give the seven cards that evaluate() chooses
// from.
std::vector<Card> joined(std::vector<Card> a, std::vector<Card> const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::filesystem::path soundFile(std::string const& name) { return paths::sound("Poker/" + name); }

// Whether the pots waiting next in `events` include a side pot (one that is
// not chips given back): the pots of a showdown come one after the other.
bool sidePotAhead(std::deque<nlohmann::json> const& events) {
  // Looks only at the unbroken run of pot events at the front. Returned chips are passed over
  // without ending the search: with a returned pot 1 and then a real pot 2 waiting the answer is
  // yes, with a returned pot 1 and then the end of the hand it is no.
  for (auto const& e : events) {
    if (jsonText(e, "t") != "pot") return false;
    if (number(e, "index") >= 1 && !jsonFlag(e, "returned", false)) return true;
  }
  return false;
}

}  // namespace

void PokerTable::flush(Context& ctx) {
  while (!game.events.empty()) {
    // The event leaves the queue before it is told. PokerEvent keeps a reference to it, which this
    // local keeps valid until say() returns, and pot() searches the queue for side pots still to
    // come, so the pot being told must no longer stand in it.
    nlohmann::json const event = std::move(game.events.front());
    game.events.pop_front();
    say(ctx, event);
  }
}

std::string PokerTable::cardName(Context& ctx, Card const& card) const { return blackjack::cardName(*ctx.lang, card); }

std::string PokerTable::cards(Context& ctx, std::vector<Card> const& list) const {
  return blackjack::cardList(*ctx.lang, list);
}

void PokerTable::chips(Context& ctx, std::int64_t amount, bool allIn, int seat) {
  // The sound grows with the bet measured in big blinds. With a big blind of 100, up to 100 is a
  // single chip, 101 to 400 a few chips and 401 or more many; an all-in has its own sound whatever
  // the amount. The floor of 1 keeps the steps apart when the big blind is 0.
  std::int64_t const b = std::max<std::int64_t>(game.big, 1);
  std::filesystem::path const file = allIn             ? soundFile("all_in")
                                     : amount <= b     ? variant("chip", 3)
                                     : amount <= 4 * b ? soundFile("chips_few")
                                                       : soundFile("chips_many");
  // A negative seat means the player was not found at the table, so there is no place to ask pan()
  // for and the sound gets a fixed pan of 0.
  if (seat < 0) {
    voice(ctx).sound(file, 0.0f, 1.0f, 1.2f, Bus::Effects);
  } else {
    voice(ctx).sound(file, pan(seat), 1.0f, 1.5f, Bus::Effects);
  }
}

void PokerTable::handWord(Context& ctx, poker::Strength const& s) {
  // Indexed by rank minus 2, with the ace counted as 14: twos are entry 0, kings (13) entry 11 and
  // aces entry 12. The order of the thirteen lines must not change.
  static char const* const pairs[] = {"poker_pair_of_twos",   "poker_pair_of_threes", "poker_pair_of_fours",
                                      "poker_pair_of_fives",  "poker_pair_of_sixes",  "poker_pair_of_sevens",
                                      "poker_pair_of_eights", "poker_pair_of_nines",  "poker_pair_of_tens",
                                      "poker_pair_of_jacks",  "poker_pair_of_queens", "poker_pair_of_kings",
                                      "poker_pair_of_aces"};
  // The leading rank of the hand: the pair's rank for a pair, the trips' rank for a full house,
  // the top card for a straight. In a straight from ace to five the ace counts low, so the top is
  // 5 and not 14.
  std::uint32_t const top = s.ranks[0];
  switch (s.category) {
    case 0:
      dealer.say(ctx, {top == 14 ? "poker_ace_high" : "poker_high_card"});
      break;
    case 1:
      // The range test keeps the index within 0 to 12; a rank outside 2 to 14 gets the plain word
      // for a pair instead of reading past the array.
      dealer.say(ctx, {top >= 2 && top <= 14 ? pairs[top - 2] : "poker_pair"});
      break;
    case 2:
      dealer.say(ctx, {"poker_two_pair"});
      break;
    case 3:
      dealer.say(ctx, {"poker_three_of_a_kind"});
      break;
    case 4:
      dealer.say(ctx, {top == 14  ? "poker_ace_high_straight"
                       : top == 5 ? "poker_five_high_straight"
                                  : "poker_straight"});
      break;
    case 5:
      dealer.say(ctx, {"poker_flush"});
      break;
    case 6:
      dealer.say(ctx, {top == 14 ? "poker_aces_full" : "poker_full_house"});
      break;
    case 7:
      dealer.say(ctx, {"poker_four_of_a_kind"});
      break;
    // The voice's catalogue spells the line so.
    case 8:
      dealer.say(ctx, {"poker_staight_flush"});
      break;
    case 9:
      dealer.say(ctx, {"poker_royal_flush"});
      break;
    default:
      break;
  }
}

void PokerTable::loadSounds(Context& ctx) {
  // Dropped before the test for audio, so that a table without an audio engine holds no ambience
  // from an earlier call.
  ambience.reset();
  if (!ctx.audio) return;
  ctx.audio->preloadFolder(paths::soundsDir() / "Poker");
  playAmbience(ctx.audio->load(variant("ambience", 3), Bus::Ambience, true));
}

// One event as the narration reads it, with what every handler asks of it:
// who acted, whether it was the player, and the sounds placed at a seat.
struct PokerEvent {
  using Handler = void (PokerEvent::*)();

  // say() fills these members by position, so their order must match the initializer there.
  // Several are references to things that live only as long as that call; a PokerEvent must not be
  // kept, nor captured by anything that runs later.
  PokerTable& table;
  Context& ctx;
  nlohmann::json const& event;
  Lang const& lang;
  Speech::Voice speech;
  cards::DealerVoice& dealer;
  std::string name;
  int seat;
  bool own;

  // Most phrases call their one number "n", whichever field of the event it comes from: n("hand")
  // passes the hand's number, n("amount") the chips.
  Arg n(char const* key) const { return Arg("n", static_cast<long long>(number(event, key))); }
  // A move made, a card turned, a pot won, a place: told once decided.
  void result(std::string const& text) const { table.decided.say(speech, text); }
  // A pot's winner, kept to be told again back from a cover.
  void won(std::string const& text) const {
    // Each call replaces the text, so when a hand pays a main pot and then a side pot, the one
    // told last is what remains.
    table.lastResult = text;
    result(text);
  }
  void at(char const* sound, int where) const {
    speech.sound(soundFile(sound), table.pan(where), 1.0f, 1.5f, Bus::Effects);
  }
  void plain(std::filesystem::path const& file) const {
    speech.sound(file, std::nullopt, 1.0f, 1.0f, Bus::Effects);
  }

  // The handlers named in kPokerHandlers take no arguments and return nothing, because they are
  // called through the one Handler type; what they need they read from the members. A new kind of
  // event needs a method here and an entry in that table.
  void start();
  void blindsUp();
  void hand();
  void blind();
  void hole();
  void turn();
  void action();
  void street();
  void reveal();
  void show();
  void muck();
  void pot();
  void win();
  void out();
  void handEnd();
  void winner();

  // Parts of a pot's narration.
  void returned(std::vector<std::string> const& names, std::vector<int> const& winners);
  void potRemark(std::int64_t index, bool sidePots, std::vector<int> const& winners, bool mine);
  void potWinners(std::string const& potName, std::vector<std::string> const& names,
                  std::vector<int> const& winners, bool mine);
};

namespace {

// Maps the event's "t" field to its handler. The keys are views, which is sound only because they
// point at string literals that last as long as the program.
std::unordered_map<std::string_view, PokerEvent::Handler> const kPokerHandlers{
    {"poker_start", &PokerEvent::start}, {"blinds_up", &PokerEvent::blindsUp}, {"hand", &PokerEvent::hand},
    {"blind", &PokerEvent::blind},       {"hole", &PokerEvent::hole},          {"turn", &PokerEvent::turn},
    {"action", &PokerEvent::action},     {"street", &PokerEvent::street},      {"reveal", &PokerEvent::reveal},
    {"show", &PokerEvent::show},         {"muck", &PokerEvent::muck},          {"pot", &PokerEvent::pot},
    {"win", &PokerEvent::win},           {"out", &PokerEvent::out},            {"hand_end", &PokerEvent::handEnd},
    {"winner", &PokerEvent::winner},
};

}  // namespace

void PokerTable::say(Context& ctx, nlohmann::json const& event) {
  auto const handler = kPokerHandlers.find(jsonText(event, "t"));
  // A kind of event without an entry is passed over silently, so an unknown one neither speaks nor
  // stops the events after it.
  if (handler == kPokerHandlers.end()) return;
  std::string name = jsonText(event, "player");
  // The seat must be looked up before the name is moved into the record below. There, the test for
  // you >= 0 keeps a table where the listener has no seat from taking an unknown player, whose
  // seat is negative too, for the listener.
  int const seat = seatOf(name);
  PokerEvent heard{*this, ctx, event, *ctx.lang, voice(ctx), dealer, std::move(name), seat, you >= 0 && seat == you};
  (heard.*handler->second)();
}

void PokerEvent::start() {
  dealer.sometimes(ctx, 2, {"poker_texas_hold_em", "poker_no_limit", "poker_tournament_of_champions"});
  auto const* players = jsonMember(event, "players");
  // A player list that is absent or no array is announced as 0 players rather than dropping the
  // greeting.
  long long const count = players && players->is_array() ? static_cast<long long>(players->size()) : 0;
  table.introduce(ctx, lang.format("poker.start", {Arg("n", count), Arg("stack", static_cast<long long>(number(event, "stack")))}));
  Arg const small("small", static_cast<long long>(number(event, "small")));
  Arg const big("big", static_cast<long long>(number(event, "big")));
  if (number(event, "blind_minutes") == 0) {
    table.introduce(ctx, lang.format("poker.blinds_fixed", {small, big}));
  } else {
    table.introduce(ctx, lang.format("poker.blinds_timed", {small, big, n("blind_minutes")}));
  }
}

void PokerEvent::blindsUp() {
  plain(soundFile("chips_many"));
  dealer.say(ctx, {"poker_blind_raise"});
  speech.say(lang.format("poker.blinds_up", {Arg("small", static_cast<long long>(number(event, "small"))),
                                             Arg("big", static_cast<long long>(number(event, "big")))}));
}

void PokerEvent::hand() {
  speech.history().part(lang.format("poker.history_hand", {n("hand")}));
  // What is counted within one hand starts afresh here. wonPot has to last until handEnd() has
  // read it, so it is cleared only now, and winStreak is left alone because it runs across hands.
  // With lastPot at 0, the first street that finds chips in the pot plays the pot sound.
  table.raisesSaid = 0;
  table.showdownSaid = table.wonPot = false;
  plain(table.variant("shuffle", 3));
  table.lastPot = 0;
  std::string const button = jsonText(event, "button");
  int const buttonSeat = table.seatOf(button);
  if (table.you >= 0 && buttonSeat == table.you) {
    table.introduce(ctx, lang.format("poker.hand_you", {n("hand")}));
  } else {
    table.introduce(ctx, lang.format("poker.hand", {n("hand"), Arg("name", button)}));
  }
}

void PokerEvent::blind() {
  std::int64_t const amount = number(event, "amount");
  // Passed as not all-in even when the blind takes a player's last chips: the sound follows the
  // size of the blind, and the sentence below adds that the player is all in.
  table.chips(ctx, amount, false, seat);
  bool const small = jsonText(event, "kind") == "small";
  dealer.say(ctx, {small ? "poker_small_blind" : "poker_big_blind"});
  std::string text = own ? lang.format(small ? "poker.you_blind_small" : "poker.you_blind_big", {n("amount")})
                         : lang.format(small ? "poker.blind_small" : "poker.blind_big", {Arg("name", name), n("amount")});
  if (jsonFlag(event, "allin", false))
    text += " " + (own ? lang.get("poker.you_now_allin") : lang.format("poker.now_allin", {Arg("name", name)}));
  speech.say(text);
}

void PokerEvent::hole() {
  // Only the listener's own cards are told; a deal to anyone else makes no sound here.
  if (!own) return;
  auto const hole = readCards(event, "cards");
  if (hole.size() == 2) {
    // high() turns the ace's rank 1 into 14, so two aces compare as 14 and 14, and an ace with a
    // king gives a minimum of 13 and a maximum of 14 in whichever order they were dealt.
    int const a = poker::high(static_cast<int>(hole[0].rank)), b = poker::high(static_cast<int>(hole[1].rank));
    if (a == 14 && b == 14) {
      dealer.sometimes(ctx, 2, {"poker_pocket_rockets"});
    } else if (a == 13 && b == 13) {
      dealer.sometimes(ctx, 2, {"poker_cowboys"});
    } else if (a == 12 && b == 12) {
      dealer.sometimes(ctx, 2, {"poker_ladies"});
    } else if (std::min(a, b) == 13 && std::max(a, b) == 14) {
      dealer.sometimes(ctx, 2, {"poker_big_slick"});
    }
  }
  for (int i = 0; i < 2; ++i) {
    plain(table.variant("deal", 19));
    speech.pause(0.15);
  }
  speech.say(lang.format("poker.your_cards", {Arg("cards", table.cards(ctx, hole))}));
}

void PokerEvent::turn() {
  if (own) {
    // Marks the new turn as not yet announced to the player. input() reads the same flag: a key
    // that acts before the announcement makes it call sayMyTurn() first.
    table.prompted = false;
  } else if (table.online && seat != -1) {
    speech.say(lang.format("poker.t_turn", {Arg("name", name)}));
  }
  // The callback may run after this PokerEvent is gone, so it captures the table's address and its
  // own copy of the name, never `this`.
  PokerTable* const t = &table;
  table.later(ctx, [t, who = name] { t->turnName = who; });
}

void PokerEvent::action() {
  std::string const act = jsonText(event, "act");
  std::int64_t const amount = number(event, "amount");
  bool const allIn = jsonFlag(event, "allin", false);
  if (act == "fold") {
    at("fold", seat);
  } else if (act == "check") {
    at("check", seat);
  } else {
    table.chips(ctx, amount, allIn, seat);
  }
  // An all-in bet, raise or call is told as "allin" whatever the act was, while a fold or check
  // keeps its own word. The word also completes the text keys below, so each one needs a
  // "poker.you_" and a "poker.act_" phrase.
  std::string const word = allIn && act != "fold" && act != "check" ? "allin" : act;
  if (word == "allin") {
    dealer.say(ctx, {"poker_all_in"});
  } else if (act == "raise") {
    // The count is read before this action is added to it. Before the flop the first raise finds 0
    // and is a raise; the next finds 1 and is a re-raise.
    dealer.say(ctx, {table.raisesSaid > 0 ? "poker_re_raise" : "poker_raise"});
  } else if (own && act == "call" && !voices::Library::shared().takes("Verlo", lang.code, "poker_you_call").empty()) {
    // Chosen only when the voice library has takes of this line in the current language; otherwise
    // the player's own call falls through to the general line built from the act.
    dealer.say(ctx, {"poker_you_call"});
  } else {
    std::string const key = "poker_" + act;
    dealer.say(ctx, {key});
  }
  // Counts what puts the price up: a raise, the first bet of a street, or an all-in that is more
  // than a call. An all-in call leaves the count as it was, so the next raise is not named a
  // re-raise because of it.
  if (act == "raise" || (act == "bet" && table.raisesSaid == 0) || (word == "allin" && act != "call"))
    ++table.raisesSaid;
  if (own && act == "call" && table.game.street == 3) dealer.sometimes(ctx, 3, {"poker_keep_them_honest"});
  if (own) {
    result(lang.format("poker.you_" + word, {n("amount")}));
  } else {
    result(lang.format("poker.act_" + word, {Arg("name", name), n("amount")}));
  }
}

void PokerEvent::street() {
  std::string const street = jsonText(event, "street");
  auto const turned = readCards(event, "cards");
  table.raisesSaid = 0;
  std::string const key = "poker_" + street;
  dealer.say(ctx, {key});
  if (street == "flop") dealer.sometimes(ctx, 4, {"poker_community_cards"});
  std::int64_t const total = table.game.pot();
  // The pot sound means chips came in since the last street. If the pot stood at 60 on the flop
  // and everyone checked, it is still 60 on the turn and the sound is left out.
  if (total > table.lastPot) plain(table.variant("pot", 2));
  table.lastPot = total;
  for (std::size_t i = 0; i < turned.size(); ++i) {
    speech.sound(soundFile("flip"), 0.0f, 1.0f, 1.2f, Bus::Effects);
    speech.pause(0.15);
  }
  result(lang.format("poker.street_" + street, {Arg("cards", table.cards(ctx, turned))}));
}

void PokerEvent::reveal() {
  plain(soundFile("flip"));
  dealer.say(ctx, {"poker_showdown", "poker_lay_down_your_hand"});
  // Keeps show() from having the dealer announce the showdown again for the same hand; hand()
  // clears it.
  table.showdownSaid = true;
  speech.say(lang.get("poker.reveal"));
  auto const* hands = jsonMember(event, "hands");
  if (!hands || !hands->is_array()) return;
  for (auto const& entry : *hands) {
    int const shower = table.seatOf(jsonText(entry, "player"));
    result(sentenceStart(lang.format("poker.reveal_hand", {Arg("name", table.who(ctx, shower)),
                                                               Arg("cards", table.cards(ctx, readCards(entry, "cards")))})));
  }
}

void PokerEvent::show() {
  auto const shown = readCards(event, "cards");
  auto const all = joined(shown, table.game.board);
  std::optional<poker::Strength> strength;
  std::string description;
  // With fewer than five cards there is no full hand to name: the strength stays empty, the
  // dealer's word for it is skipped, and the sentence gets an empty description.
  if (all.size() >= 5) {
    strength = poker::evaluate(all);
    description = poker::describe(lang, *strength, nullptr);
  }
  if (!table.showdownSaid) {
    dealer.say(ctx, {"poker_showdown", "poker_lay_down_your_hand"});
    table.showdownSaid = true;
  }
  at("flip", seat);
  if (strength) table.handWord(ctx, *strength);
  if (own) {
    result(lang.format("poker.you_show", {Arg("cards", table.cards(ctx, shown)), Arg("hand", description)}));
  } else {
    result(lang.format("poker.show",
                           {Arg("name", name), Arg("cards", table.cards(ctx, shown)), Arg("hand", description)}));
  }
}

void PokerEvent::muck() {
  result(own ? lang.get("poker.you_muck") : lang.format("poker.muck", {Arg("name", name)}));
}

void PokerEvent::pot() {
  std::vector<std::string> names;
  // A winner that is no string becomes an empty name instead of being skipped, so the list keeps
  // its length. An event without winners ends here, which is what lets the code below and its
  // helpers read the first element unchecked.
  if (auto const* list = jsonMember(event, "winners"); list && list->is_array())
    for (auto const& w : *list) names.push_back(w.is_string() ? w.get<std::string>() : std::string());
  if (names.empty()) return;
  std::vector<int> winners;
  // Runs parallel to names: entry i of both is the same winner, with a negative seat when the name
  // is not at the table. potWinners() depends on that pairing.
  for (auto const& w : names) winners.push_back(table.seatOf(w));
  // Returned chips are no win: this path leaves before wonPot is set and tells the text through
  // result() and not won(), so neither the winning streak nor the remembered last result changes.
  if (jsonFlag(event, "returned", false)) {
    returned(names, winners);
    return;
  }
  std::int64_t const amount = number(event, "amount");
  bool const mine = table.you >= 0 && std::find(winners.begin(), winners.end(), table.you) != winners.end();
  std::int64_t const index = number(event, "index");
  // A hand with one pot says "the pot"; the main pot is named as such
  // only when a side pot follows.
  bool const sidePots = index != 0 || table.sidePotQueued || sidePotAhead(table.game.events);
  std::string const potName = index != 0 ? lang.format("poker.pot_side", {Arg("n", static_cast<long long>(index))})
                              : sidePots ? lang.get("poker.pot_main")
                                         : lang.get("poker.pot_only");
  potRemark(index, sidePots, winners, mine);
  // A flag and not a count, so winning both the main and a side pot adds one hand to the streak in
  // handEnd().
  if (mine) table.wonPot = true;
  // Large means more than ten big blinds: with a big blind of 100, a pot of 1000 is still small
  // and 1001 is large. A split pot sounds at the first winner's seat.
  at(amount > 10 * table.game.big ? "rake_large" : "rake_small", winners[0]);
  potWinners(potName, names, winners, mine);
}

// Chips given back to the one player who bet them.
void PokerEvent::returned(std::vector<std::string> const& names, std::vector<int> const& winners) {
  if (table.you >= 0 && winners[0] == table.you) {
    result(lang.format("poker.you_returned", {n("amount")}));
  } else {
    result(lang.format("poker.returned", {Arg("name", names[0]), n("amount")}));
  }
}

// The dealer names the pot, a split, and the hand that took it.
void PokerEvent::potRemark(std::int64_t index, bool sidePots, std::vector<int> const& winners, bool mine) {
  if (index != 0) {
    dealer.say(ctx, {"poker_side_pot"});
  } else if (sidePots) {
    dealer.say(ctx, {"poker_main_pot"});
  }
  if (winners.size() == 1 && mine) {
    dealer.say(ctx, {"poker_you_win_the_pot"});
  } else if (winners.size() >= 2) {
    dealer.say(ctx, {"poker_split", "poker_tie"});
  }
  int const first = winners[0];
  poker::Game const& game = table.game;
  // The remarks on the hand itself come only with the main pot, on a full board of five and for a
  // winner found among the seats. A pot won earlier because the others folded gets none, and the
  // seat test guards the index below.
  if (index != 0 || game.board.size() != 5 || first < 0 || first >= static_cast<int>(game.seats.size())) return;
  std::uint32_t const category =
      poker::evaluate(joined(game.seats[static_cast<std::size_t>(first)].hole, game.board)).category;
  if (!mine) {
    poker::Seat const& me = table.self();
    // The player lost the main pot while still in the hand with two pair or better. This is tested
    // before the winner's own hand, so it takes the place of the remark on a win with only a high
    // card.
    if (me.in_hand && !me.folded && me.hole.size() == 2 && poker::evaluate(joined(me.hole, game.board)).category >= 2) {
      dealer.say(ctx, {"poker_bad_beat"});
    } else if (category == 0) {
      dealer.sometimes(ctx, 2, {"poker_bluff"});
    }
  } else if (category >= 7) {
    // From here the remarks step down with the category: 7 and up is four of a kind or better, 6 a
    // full house, 4 and 5 a straight or flush, and the rest three of a kind or less. The two upper
    // steps use say(), the lower ones sometimes().
    dealer.say(ctx, {"poker_nuts", "poker_monster"});
  } else if (category == 6) {
    dealer.say(ctx, {"poker_monster", "poker_big_hand"});
  } else if (category >= 4) {
    dealer.sometimes(ctx, 2, {"poker_big_hand", "poker_nice_hand"});
  } else {
    dealer.sometimes(ctx, 3, {"poker_nice_hand", "poker_good_hand"});
  }
}

void PokerEvent::potWinners(std::string const& potName, std::vector<std::string> const& names,
                            std::vector<int> const& winners, bool mine) {
  if (winners.size() == 1) {
    if (mine) {
      won(lang.format("poker.you_pot_win", {Arg("pot", potName), n("amount")}));
    } else {
      won(lang.format("poker.pot_win", {Arg("name", names[0]), Arg("pot", potName), n("amount")}));
    }
    return;
  }
  // A winner without a seat is named as the event names him.
  std::string list;
  for (std::size_t i = 0; i < winners.size(); ++i) {
    // The last name is joined with the language's word for "and", the ones before it with commas:
    // three winners A, B and C read as "A, B and C", two as "A and B".
    if (i > 0) list += i + 1 == winners.size() ? " " + lang.get("poker.and") + " " : ", ";
    list += winners[i] >= 0 ? table.who(ctx, winners[i]) : names[i];
  }
  won(sentenceStart(lang.format("poker.pot_split", {Arg("names", list), Arg("pot", potName), n("amount")})));
}

void PokerEvent::win() {
  std::int64_t const amount = number(event, "amount");
  if (own) {
    dealer.sometimes(ctx, 2, {"poker_you_win_the_pot"});
    // Counts towards the streak just as a pot told by pot() does.
    table.wonPot = true;
  }
  at(amount > 10 * table.game.big ? "rake_large" : "rake_small", seat);
  won(own ? lang.format("poker.you_win", {n("amount")}) : lang.format("poker.win", {Arg("name", name), n("amount")}));
}

void PokerEvent::out() {
  Arg const place("place", static_cast<long long>(number(event, "place")));
  if (own) {
    // From now on input() ignores the player's keys, and saveProgress() at a local table finishes
    // the tournament instead of storing a checkpoint.
    table.stopping = true;
    result(lang.format("poker.you_out", {place}));
  } else {
    result(lang.format("poker.out", {Arg("name", name), place}));
  }
}

void PokerEvent::handEnd() {
  if (table.wonPot) {
    // The remark comes on exactly the third hand won in a row; a fourth or fifth passes without
    // it. One hand without a pot sets the streak to 0, and it takes three more wins to hear it
    // again.
    if (++table.winStreak == 3) dealer.say(ctx, {"poker_you're_solid"});
  } else {
    table.winStreak = 0;
  }
}

void PokerEvent::winner() {
  // Set whoever won, since the tournament is over for everyone; out() sets it only when the player
  // himself is eliminated.
  table.stopping = true;
  plain(soundFile("chips_many"));
  result(own ? lang.get("poker.you_winner") : lang.format("poker.winner", {Arg("name", name)}));
}

}  // namespace orv
