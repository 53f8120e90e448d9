// What the local table keeps in the "blackjack" object of the game storage:
// the balance, bet and bot count, the saved tables, and the table's start,
// which restores the plain table or a saved one handed over in "open".

#include <algorithm>
#include <array>

#include "base/json.h"
#include "base/lang.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr char const* kId = "blackjack";
constexpr std::array<int, 8> kThinkTimes = {5, 7, 10, 15, 20, 30, 45, 60};

// The cards of a stored shoe; anything that is not a card of a blackjack
// deck (a joker, a rank or suit out of range, another kind) is left out.
std::vector<blackjack::Card> storedShoe(nlohmann::json const& table) {
  std::vector<blackjack::Card> out;
  auto const* shoe = jsonMember(table, "shoe");
  if (!shoe || !shoe->is_array()) return out;
  for (auto const& element : *shoe) {
    auto const card = blackjack::cardFromJson(element);
    if (card && card->rank >= 1) out.push_back(*card);
  }
  return out;
}

}  // namespace

void BlackjackGame::store(Context& ctx) {
  nlohmann::json& stored = ctx.storage->game(kId);
  stored["balance"] = balance;
  stored["bet"] = bet;
  if (saveSlot == 0) stored["bots"] = bots.size();
  ctx.storage->save();
}

void BlackjackGame::writeSave(Context& ctx) {
  nlohmann::json seated = nlohmann::json::array();
  for (auto const& bot : bots) seated.push_back({{"name", bot.name}, {"balance", bot.balance}});
  nlohmann::json table = {
      {"bots", std::move(seated)}, {"hands", handsPlayed}, {"shoe", blackjack::cardsJson(shoe.cards)}, {"dealt", shoe.next}};
  if (!saveRecord(ctx, saveSlot, std::move(table), true)) return;
  store(ctx);
}

void BlackjackGame::leaveSaved(Context& ctx) {
  if (phase != Phase::Betting) {
    voice(ctx).sayNow(ctx.lang->get("blackjack.save_between_hands"));
    return;
  }
  writeSave(ctx);
  if (saveSlot == 0) return;  // the list was full: the table goes on
  phase = Phase::Closing;
  // The answer comes at once; the hand's outcome is said after it, then
  // the goodbye.
  voice(ctx).settle();
  voice(ctx).sayFirst(ctx.lang->get("blackjack.local_saved"));
  dealer.goodbye(ctx);
  later(ctx, [this] { over = true; });
}

void BlackjackGame::start(Context& ctx, Mode) {
  Lang const& lang = *ctx.lang;
  loadSounds(ctx);
  nlohmann::json& stored = ctx.storage->game(kId);
  balance = jsonInteger<long long>(stored, "balance", 1000, 0);
  bet = jsonInteger<long long>(stored, "bet", 10, 10, 500);
  int count = jsonInteger<int>(stored, "bots", 0, 0, 6);

  if (stored.contains("open")) {
    nlohmann::json const open = stored["open"];
    stored.erase("open");
    saveSlot = jsonInteger<long long>(open, "slot", 0);
    nlohmann::json const* table = jsonMember(open, "table");
    nlohmann::json const empty = nlohmann::json::object();
    if (!table) table = &empty;
    count = 0;
    if (auto const* seated = jsonMember(*table, "bots"); seated && seated->is_array()) {
      for (auto const& element : *seated) {
        if (bots.size() >= 6) break;
        addBot(ctx, true);
        Bot& bot = bots.back();
        bot.name = jsonText(element, "name", bot.name);
        bot.balance = jsonInteger<long long>(element, "balance", 1000);
        ++count;
      }
    }
    handsPlayed = jsonInteger<std::int32_t>(*table, "hands", 0, 0);
    std::vector<Card> cards = storedShoe(*table);
    if (cards.empty()) {
      std::mt19937_64 fresh(botGen());
      cards = blackjack::shuffledDecks(6, fresh);
    }
    long long const dealt = jsonInteger<long long>(*table, "dealt", 0, 0);
    shoe.cards = std::move(cards);
    shoe.next = static_cast<std::size_t>(std::min<long long>(dealt, static_cast<long long>(shoe.cards.size())));
  } else {
    for (int i = 0; i < count; ++i) addBot(ctx, true);
  }

  whaleCalled = balance >= 10000;
  heardBalance = balance;
  for (auto& bot : bots) bot.heardBalance = bot.balance;
  nlohmann::json const* options = jsonMember(stored, "options");
  int const think = options ? jsonInteger<int>(*options, "think_seconds", 0) : 0;
  thinkSeconds = std::find(kThinkTimes.begin(), kThinkTimes.end(), think) != kThinkTimes.end() ? think : 0;

  ctx.speech->history.game(History::gameTitle(lang, lang.get("blackjack.name")));
  dealer.welcome(ctx, saveSlot != 0 ? blackjack::Arrival::Resume : blackjack::Arrival::NewGame);
  voice(ctx).say(lang.format("blackjack.welcome", {Arg("balance", balance)}));
  if (count != 0) voice(ctx).say(lang.format("blackjack.bots_seated", {Arg("n", count)}));
  askBets(ctx);
}

}  // namespace orv
