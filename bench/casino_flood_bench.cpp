// A hostile server's floods as the client takes them: 20,000 newcomers
// with new names (once 32 s, every newcomer compared with every name), and
// 10,000 chat lines into the speech queue (once held whole), some of them
// addressed to the player.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/audio_engine.h"
#include "net/online_client.h"
#include "net/transport.h"
#include "speech/speech.h"
#include "support/silent_output.h"
#include "support/silent_transport.h"

namespace {

// Every join of a new name, through the whole reading of the message.
void BM_TwentyThousandNewcomers(benchmark::State& state) {
  std::vector<std::string> joins;
  for (unsigned i = 0; i < 20000; ++i)
    joins.push_back(nlohmann::json({{"t", "joined"}, {"name", "P" + std::to_string(i * 2654435761u % 1000003u)}, {"quiet", true}}).dump());
  for (auto _ : state) {
    orv::test::SilentTransport transport;
    orv::net::OnlineClient client(transport);
    for (auto const& join : joins) client.receive(join);
    benchmark::DoNotOptimize(client.players.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(joins.size()));
}
BENCHMARK(BM_TwentyThousandNewcomers)->Unit(benchmark::kMillisecond);

// 10,000 chat lines of another player queued for speech behind one's own.
void BM_TenThousandChatLinesQueued(benchmark::State& state) {
  orv::AudioEngine engine;
  orv::test::SilentOutput output;
  for (auto _ : state) {
    orv::Speech speech(engine, output);
    auto const voice = speech.as(orv::Speech::Owner::make());
    voice.say("my own line");
    for (int i = 0; i < 10000; ++i) voice.sayOthers("Mallory: spam number " + std::to_string(i));
    benchmark::DoNotOptimize(speech.queued().size());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandChatLinesQueued)->Unit(benchmark::kMillisecond);

// The same flood with every tenth line addressed to the player (kept past
// the bound of the rest, up to a bound of its own) and the game speaking
// between, its lines placed before theirs.
void BM_TenThousandLinesSomeToThePlayer(benchmark::State& state) {
  orv::AudioEngine engine;
  orv::test::SilentOutput output;
  for (auto _ : state) {
    orv::Speech speech(engine, output);
    auto const host = speech.as(orv::Speech::Owner::host());
    auto const game = speech.as(orv::Speech::Owner::makeGame());
    for (int i = 0; i < 10000; ++i) {
      if (i % 10 == 9)
        host.sayTheirs("Mallory, privately: word number " + std::to_string(i), true, true);
      else
        host.sayTheirs("Mallory: spam number " + std::to_string(i), false);
      if (i % 100 == 0) game.say("the game's line " + std::to_string(i));
    }
    benchmark::DoNotOptimize(speech.queued().size());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandLinesSomeToThePlayer)->Unit(benchmark::kMillisecond);

}  // namespace
