// The President table's small helpers: seats by name, the word for a seat,
// stereo places, sound variants, and the names of cards, groups and hands.

#include <algorithm>
#include <map>

#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "games/president/table.h"
#include "net/fold_name.h"
#include "speech/speech.h"

namespace orv {

namespace {

// One draw from the system's random device seeds the generator, so the picks differ from run to
// run. The constructor throws if the device cannot be opened.
std::mt19937 seeded() {
  std::random_device device("/dev/urandom");
  return std::mt19937(device());
}

}  // namespace

// Online the player's seat is unknown at first, hence -1; at a local table the player sits at seat
// 0.
PresidentTable::PresidentTable(bool online) : PacedTable("president", online), you(online ? -1 : 0), rng(seeded()) {}

PresidentTable::~PresidentTable() = default;

// Only a local game still in progress counts as unsaved.
bool PresidentTable::unsaved() const { return !online && !stopping && !over; }

// The first matching seat wins, and -1 tells that none has the name. The wanted name is folded
// once, before the loop.
int PresidentTable::seatOf(std::string const& name) const {
  // The server may write a name in another case than its view does; a local
  // table keeps its own spellings, so "bot 1" never answers for "Bot 1".
  std::string const folded = online ? net::foldName(name) : std::string();
  for (int s = 0; s < game.seatCount(); ++s) {
    std::string const& seat = game.seats[static_cast<std::size_t>(s)].name;
    if (online ? net::foldName(seat) == folded : seat == name) return s;
  }
  return -1;
}

std::string PresidentTable::who(Context& ctx, int seat) const {
  if (seat == you) return ctx.lang->get("president.you");
  if (!game.validSeat(seat)) return {};
  return game.seats[static_cast<std::size_t>(seat)].name;
}

// Spreads the other seats evenly from left to right in playing order, starting after the player.
// With 5 seats, r runs from 1 to 4 and gives -0.9, -0.3, 0.3 and 0.9. The player, an unknown seat
// and tables of fewer than 3 stay in the centre; that last test also keeps n - 2 from being zero.
float PresidentTable::pan(int seat) const {
  int const n = game.seatCount();
  if (seat < 0 || n < 3) return 0.0f;
  int const r = ((seat + n - you) % n + n) % n;
  if (r == 0) return 0.0f;
  return static_cast<float>(r - 1) * 1.8f / static_cast<float>(n - 2) - 0.9f;
}

std::filesystem::path PresidentTable::any(std::string const& name, int count) {
  // Variants are numbered from 1. The max keeps the range valid, so a count of 0 still picks
  // variant 1.
  std::uniform_int_distribution<int> pick(1, std::max(1, count));
  return president::soundPath(name + "_" + std::to_string(pick(rng)));
}

std::string PresidentTable::cardName(Context& ctx, blackjack::Card const& card) const {
  Lang const& lang = *ctx.lang;
  if (president::isJoker(card)) return lang.get("president.joker");
  return lang.format("blackjack.card", {Arg("rank", lang.get("blackjack.rank_" + std::to_string(card.rank))),
                                        Arg("suit", lang.get("blackjack.suit_" + std::to_string(card.suit)))});
}

std::string PresidentTable::groupText(Context& ctx, int rank, std::size_t count) const {
  Lang const& lang = *ctx.lang;
  // Counts above four share the phrase for four: five of rank 7 read "president.count_4" and
  // "president.plural_7". Rank 0 stands for jokers.
  if (count >= 2) {
    return lang.get("president.count_" + std::to_string(std::min<std::size_t>(count, 4))) + " " +
           lang.get("president.plural_" + std::to_string(rank));
  }
  return lang.get("president.one_" + std::to_string(rank));
}

std::string PresidentTable::cardsText(Context& ctx, std::vector<blackjack::Card> const& cards) const {
  if (cards.empty()) return {};
  // The first card alone names the group, so the order of the cards matters when jokers are mixed
  // in.
  int const rank = president::isJoker(cards.front()) ? 0 : static_cast<int>(cards.front().rank);
  return groupText(ctx, rank, cards.size());
}

std::vector<PresidentTable::Group> PresidentTable::groups() const {
  if (!game.validSeat(you)) return {};
  // The map sorts by power, so the groups come out from lowest to highest power. A revolution
  // changes the powers and with them the order, so positions must not be kept across one. Within a
  // group the cards keep their order in the hand.
  std::map<int, Group> byPower;
  for (auto const& card : game.seats[static_cast<std::size_t>(you)].hand) {
    Group& g = byPower[president::power(card, game.revolution)];
    if (g.cards.empty()) g.rank = president::isJoker(card) ? 0 : static_cast<int>(card.rank);
    g.cards.push_back(card);
  }
  std::vector<Group> out;
  for (auto& [power, g] : byPower) out.push_back(std::move(g));
  return out;
}

// Names each card with its suit, in the order of groups, so the spoken hand matches the order of
// browsing.
std::string PresidentTable::handText(Context& ctx) const {
  std::string text;
  for (Group const& g : groups()) {
    for (auto const& card : g.cards) {
      if (!text.empty()) text += ", ";
      text += cardName(ctx, card);
    }
  }
  return text;
}

namespace president {

std::filesystem::path soundPath(std::string const& name) { return paths::sound("Poker/" + name); }

std::string andList(Lang const& lang, std::vector<std::string> const& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last item is joined by the word for "and", the earlier ones by commas: "A, B and C", or
    // "A and B" for two. A single item stands alone.
    if (i > 0) text += i + 1 == items.size() ? " " + lang.get("president.and") + " " : ", ";
    text += items[i];
  }
  return text;
}

std::string titlePhrase(Lang const& lang, int title) {
  switch (title) {
    // No title gives no text, so callers test for 0 before adding a separator.
    case 0: return {};
    case PresidentTitle: return lang.get("president.title_president");
    case VicePresident: return lang.get("president.title_vice_president");
    case Citizen: return lang.get("president.title_citizen");
    case ViceScum: return lang.get("president.title_vice_scum");
    case Scum: return lang.get("president.title_scum");
    default: return lang.get("president.title_none");
  }
}

}  // namespace president

}  // namespace orv
