// The speed of the poker hand evaluation and of one bot's decision. The
// evaluation is timed over a set of random hands made beforehand, visited in
// their random order; "items_per_second" is hands per second (targets: 100
// million for seven cards, 150 million for five). A decision of a bot after
// the flop, whose Monte-Carlo simulation is the heaviest, must stay under a
// millisecond: heads-up at the largest trial count, and at a full table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "games/poker/bots.h"
#include "games/poker/evaluator.h"
#include "games/poker/game.h"

namespace {

using orv::poker::Card;

std::vector<Card> randomHands(int size, int count) {
  std::mt19937 rng(12345);
  auto deck = orv::poker::deck();
  std::vector<Card> hands;
  hands.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::shuffle(deck.begin(), deck.end(), rng);
    hands.insert(hands.end(), deck.begin(), deck.begin() + size);
  }
  return hands;
}

template <int Size>
void BM_Evaluate(benchmark::State& state) {
  constexpr int kHands = 1 << 16;
  auto const hands = randomHands(Size, kHands);
  benchmark::DoNotOptimize(orv::poker::evaluate(std::span<Card const>(hands.data(), Size)));
  std::uint32_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kHands; ++i) {
      auto const hand = std::span<Card const>(hands.data() + static_cast<std::size_t>(i) * Size, Size);
      sum += orv::poker::evaluate(hand).value();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kHands);
}
BENCHMARK(BM_Evaluate<7>)->Name("BM_Evaluate7");
BENCHMARK(BM_Evaluate<5>)->Name("BM_Evaluate5");

void BM_EvaluatePlain7(benchmark::State& state) {
  constexpr int kHands = 1 << 16;
  auto const hands = randomHands(7, kHands);
  std::uint32_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kHands; ++i)
      sum +=
          orv::poker::evaluatePlain(std::span<Card const>(hands.data() + static_cast<std::size_t>(i) * 7, 7)).value();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kHands);
}
BENCHMARK(BM_EvaluatePlain7);

// A bot on the flop facing a bet, with `state.range(0)` players in the hand.
void BM_DecideOnTheFlop(benchmark::State& state) {
  auto const players = static_cast<int>(state.range(0));
  std::mt19937 rng(99);
  std::vector<std::pair<std::string, std::int64_t>> names;
  for (int i = 0; i < players; ++i) names.emplace_back(orv::poker::botName(i + 1), -(i + 1));
  orv::poker::Game game;
  game.start(orv::poker::Settings{}, names, rng);
  game.startHand(rng);
  // Everyone calls the big blind, then the first player on the flop bets.
  while (game.street == 0) game.act(game.to_act, orv::poker::Move{1, 0});
  game.act(game.to_act, orv::poker::Move{2, 100});
  int const seat = game.to_act;
  orv::poker::Character const character;
  for (auto _ : state) benchmark::DoNotOptimize(orv::poker::decide(game, seat, character, rng));
}
BENCHMARK(BM_DecideOnTheFlop)->Arg(2)->Arg(3)->Arg(7)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
