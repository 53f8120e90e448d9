// Bringing a typed or listed word into comparable form must never be felt:
// normalise and fold of a 14-letter word, accents included.

#include <benchmark/benchmark.h>

#include <string>

#include "games/hangman/letters.h"

namespace {

void BM_HangmanNormaliseAndFold(benchmark::State& state) {
  std::string const word = "  R\xC3\xA9" "frig\xC3\xA9rateurs\t";  // "Réfrigérateurs" with outer blanks
  for (auto _ : state) {
    auto folded = orv::hangman::fold(orv::hangman::normalise(word));
    benchmark::DoNotOptimize(folded);
  }
}
BENCHMARK(BM_HangmanNormaliseAndFold);

void BM_HangmanNormaliseDecomposed(benchmark::State& state) {
  // The same word typed with combining accents.
  std::string const word = "Re\xCC\x81" "frige\xCC\x81rateurs";
  for (auto _ : state) {
    auto folded = orv::hangman::fold(orv::hangman::normalise(word));
    benchmark::DoNotOptimize(folded);
  }
}
BENCHMARK(BM_HangmanNormaliseDecomposed);

}  // namespace
