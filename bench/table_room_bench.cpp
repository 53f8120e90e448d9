// What a "table" message of the most people a table keeps (64 seats and
// 5,000 spectators of the longest names) costs the core thread after it was
// read: placing everybody around the player's seat, and making the voice
// room of them. Each iteration is a new crowd, as each message of a flood
// is. Target: together well under a frame (16 ms), as they run in the frame
// that takes the message.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "audio_scene.h"
#include "net/online_client.h"
#include "net/transport.h"
#include "support/silent_transport.h"
#include "voice/voice_chat.h"

namespace {

std::string roomName(std::string n) {
  n.resize(32, 's');
  return n;
}

// The table of the `i`th message: its names differ from the one before.
orv::net::TableInfo crowdAt(int i) {
  orv::net::TableInfo t;
  t.id = 7;
  t.players.push_back("Ann");
  for (int k = 1; k < 64; ++k) t.players.push_back(roomName("P" + std::to_string(i) + "-" + std::to_string(k)));
  for (int k = 0; k < 5000; ++k) t.spectators.push_back(roomName("S" + std::to_string(i) + "-" + std::to_string(k)));
  return t;
}

void BM_TableRoom(benchmark::State& state) {
  bool const archery = state.range(0) != 0;
  orv::bench::offerRenderer();
  orv::AudioEngine engine(std::make_unique<orv::audio::FakeBackend>());
  engine.start(std::vector<std::string>(5, ""));
  orv::test::SilentTransport transport;
  orv::VoiceChat voice(engine, transport);
  orv::net::OnlineClient client(transport);
  client.ownName = "Ann";
  client.atTable = true;
  if (archery) client.archeryLine = {"Ann", roomName("P0-1"), roomName("P1-1"), roomName("P0-2")};
  std::vector<orv::net::TableInfo> const tables{crowdAt(0), crowdAt(1)};
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    client.table = tables[i++ % 2];
    state.ResumeTiming();
    voice.setRoomFrom(client.seatPlaces());
  }
}
BENCHMARK(BM_TableRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
