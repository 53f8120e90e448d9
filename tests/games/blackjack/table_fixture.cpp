/*
 * Brings a blackjack table into a known state and reads back what it queued to say. The
 * constructor connects the storage to the context, open() writes the stacked shoe there, and
 * start() picks it up. Draining then plays out the welcome, so a test begins with that already
 * spoken.
 */
#include "table_fixture.h"

#include <algorithm>
#include <memory>
#include <regex>

#include "games/cards/card_names.h"

namespace orv::test {

BlackjackTest::BlackjackTest() : FrameTest(Resources::Build) { ctx.storage = &storage; }

// A stem such as win_v12 gives win, so the random choice of a take does not matter.
std::string BlackjackTest::keyOf(std::filesystem::path const& take) {
  static std::regex const variant("_v[0-9]+$");
  return std::regex_replace(take.stem().string(), variant, "");
}

std::vector<std::string> BlackjackTest::queuedTakes() const {
  std::vector<std::string> out;
  for (auto const& item : speech.queued()) {
    // A pause ahead of the first take is left out.
    if (item.kind == Speech::Item::Kind::Pause && !out.empty()) out.push_back("pause");
    if (item.kind == Speech::Item::Kind::Sound && item.bus == Bus::Dealer) out.push_back(keyOf(item.path));
  }
  return out;
}

std::unique_ptr<BlackjackGame> BlackjackTest::open(std::vector<blackjack::Card> const& first, nlohmann::json table,
                                                   std::size_t filler) {
  std::mt19937_64 gen(std::random_device{}());
  std::vector<blackjack::Card> shoe = first;
  auto const rest = blackjack::shuffledDecks(6, gen);
  // The limit keeps a large filler within the 312 shuffled cards.
  shoe.insert(shoe.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(filler, rest.size())));
  if (!table.is_object()) table = nlohmann::json::object();
  table["shoe"] = blackjack::cardsJson(shoe);
  if (!table.contains("dealt")) table["dealt"] = 0;
  storage.game("blackjack")["open"] = {{"slot", 0}, {"table", table}};
  auto game = std::make_unique<BlackjackGame>();
  game->start(ctx, IGame::Mode::New);
  drain();
  return game;
}

void BlackjackTest::key(BlackjackGame& game, Action action, bool repeat) {
  game.input(ctx, Input{action, true, repeat});
  game.input(ctx, Input{action, false, false});
}

std::string BlackjackTest::name(blackjack::Card c) const { return blackjack::cardName(lang, c); }

}  // namespace orv::test
