// Random play: a player pressing random keys at tables of 0 to 6 bots, with
// and without a think time, on the game screen with its question menus.
// After every key the table's state must hold together, and between hands a
// table saved, reopened and saved again must give the same stored table.

#include <gtest/gtest.h>

#include <random>

#include "base/storage.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "table_fixture.h"

namespace orv {
namespace {

using Phase = BlackjackGame::Phase;

class RandomPlay : public test::BlackjackTest {
 protected:
  std::mt19937 rng{std::random_device{}()};

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  void check(BlackjackGame const& g) {
    ASSERT_GE(g.balance, 0);
    ASSERT_LE(g.shoe.next, g.shoe.cards.size());
    ASSERT_LE(g.hands.size(), 4u);
    if (!g.hands.empty()) {
      ASSERT_LT(g.current, g.hands.size());
    }
    for (auto const& h : g.hands) ASSERT_GE(h.stake, 10);
    ASSERT_LE(g.bots.size(), 6u);
    for (auto const& bot : g.bots) {
      ASSERT_GE(bot.balance, 0) << bot.name;
      ASSERT_LE(bot.hands.size(), 4u) << bot.name;
      if (g.phase == Phase::Betting) {
        ASSERT_TRUE(bot.hands.empty()) << bot.name;
      }
    }
    switch (g.phase) {
      case Phase::Betting:
        ASSERT_EQ(g.insurance, 0);
        ASSERT_EQ(g.question, BlackjackGame::Question::None);
        ASSERT_GE(g.bet, 10);
        ASSERT_LE(g.bet, 500);
        ASSERT_LE(g.bet, std::max<long long>(g.balance, 10));
        break;
      case Phase::Question:
        ASSERT_NE(g.question, BlackjackGame::Question::None);
        break;
      case Phase::Playing:
        ASSERT_FALSE(g.hands.empty());
        ASSERT_FALSE(g.hands[g.current].done) << "the hand in play takes decisions";
        ASSERT_EQ(g.dealerCards.size(), 2u) << "the dealer draws only after the player";
        break;
      case Phase::Closing:
        FAIL() << "the keys of this test never save";
    }
  }

  // The stored table of `g`, written into a storage of its own so the
  // running game keeps its slot and its storage.
  nlohmann::json savedTable(BlackjackGame& g, Context& where) {
    Storage scratch;
    Storage* const real = where.storage;
    long long const slot = g.saveSlot;
    where.storage = &scratch;
    g.writeSave(where);
    where.storage = real;
    g.saveSlot = slot;
    return scratch.game("blackjack")["saved"][0]["table"];
  }

  void saveLoadSave(BlackjackGame& g) {
    nlohmann::json const first = savedTable(g, ctx);
    // The copy speaks to a queue of its own.
    test::RecordingOutput quiet;
    Speech otherSpeech{audio, quiet};
    Storage otherStorage;
    Context other;
    other.audio = &audio;
    other.speech = &otherSpeech;
    other.lang = &lang;
    other.settings = &settings;
    other.storage = &otherStorage;
    otherStorage.game("blackjack")["open"] = {{"slot", 1}, {"table", first}};
    BlackjackGame copy;
    copy.start(other, IGame::Mode::New);
    ASSERT_EQ(savedTable(copy, other), first);
  }
};

TEST_F(RandomPlay, TablesHoldTogetherUnderRandomKeys) {
  int const tables = ORV_SANITIZED ? 4 : 16;
  int const keys = ORV_SANITIZED ? 400 : 1500;
  // Mostly the moves of a deal, sometimes a question's answer, a bot, or a
  // question about the table.
  std::vector<Action> const pool = {7,  7,  8,  8,  8,  36, 37, 38, 38, 39, 39, 40, 1,  2,  18,
                                    19, 20, 21, 33, 41, 42, 43, 44, 46, 47, 55, 56, 64, 65};
  for (int t = 0; t < tables; ++t) {
    storage.games = nlohmann::json::object();
    nlohmann::json bots = nlohmann::json::array();
    for (int i = pick(0, 6); i > 0; --i) bots.push_back({{"name", "Bot " + std::to_string(i)}, {"balance", pick(0, 60)}});
    storage.game("blackjack")["balance"] = pick(0, 1) ? 1000 : pick(0, 80);
    storage.game("blackjack")["bet"] = 10 * pick(1, 50);
    storage.game("blackjack")["options"] = {{"think_seconds", pick(0, 1) ? 0 : 5}};
    storage.game("blackjack")["open"] = {{"slot", 0}, {"table", {{"bots", bots}, {"dealt", pick(0, 312)}}}};

    BlackjackGame* game = nullptr;
    GameInfo info;
    info.id = "blackjack";
    info.make = [&game] {
      auto made = std::make_unique<BlackjackGame>();
      game = made.get();
      return made;
    };
    ctx.push(makeGameScreen(info, IGame::Mode::New, nullptr));
    ASSERT_NE(game, nullptr);

    int deals = 0;
    for (int k = 0; k < keys; ++k) {
      ctx.input(Input{pool[static_cast<std::size_t>(pick(0, static_cast<int>(pool.size()) - 1))], true, false});
      ctx.update(pick(0, 3) == 0 ? 3.0 : 0.05);
      check(*game);
      if (HasFatalFailure()) return;
      if (game->phase == Phase::Betting && game->handsPlayed > deals) {
        deals = game->handsPlayed;
        if (deals % 7 == 0) saveLoadSave(*game);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(game->handsPlayed, 0);
    ctx.popTo(nullptr);
    ctx.update(0.01);
  }
}

}  // namespace
}  // namespace orv
