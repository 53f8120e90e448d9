// A hostile server's flood of each message kind at its largest legal size,
// through the real WebSocket and client into the core's frames: friends
// lists, casino snapshots (the players), table lists, conversations, chat
// and private lines, sent as fast as the server can. Each frame's figure is
// the main thread's own CPU time (target "max_ms" under 16 ms); "peak_mb"
// is the most the client held at once, counted (its kept records and the
// transport's queue, see net/kept_bytes.h; target under 48 MB: the queue's
// 32 MB and the kept lists' bounds). "handled" is the share of the flood
// the client took before it was done or the connection was dropped as a
// flood ("dropped" 1).

#if ORV_BENCH_HOST && ORV_BENCH_SERVER

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "frame_times.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"

namespace {

using nlohmann::json;
using orv::net::OnlineClient;

std::string name(int i) {
  std::string n = "Player" + std::to_string(i);
  n.resize(20, 'x');  // the longest registered name
  return n;
}
std::string line(int i) {
  std::string l = "line " + std::to_string(i) + " ";
  l.resize(300, 'w');  // the longest line the program keeps
  return l;
}

json friends() {
  json items = json::array();
  for (int i = 0; i < 5000; ++i)
    items.push_back({{"name", name(i)}, {"where", "table"}, {"table", i + 1}, {"game", "poker"}, {"players", 3},
                     {"max", 8}, {"days_ago", 0}});
  return {{"t", "friends"}, {"items", items}};
}
json players() {
  json list = json::array();
  for (int i = 0; i < 5000; ++i) list.push_back({{"name", name(i)}, {"admin", false}});
  json history = json::array();
  for (int i = 0; i < 50; ++i) history.push_back({{"from", name(i)}, {"text", line(i)}, {"admin", false}});
  return {{"t", "casino"}, {"players", list}, {"history", history}, {"accounts", 5000}};
}
json tables() {
  json items = json::array();
  for (int i = 0; i < 5000; ++i) {
    json seated = json::array();
    for (int k = 0; k < 8; ++k) seated.push_back(name(i * 8 + k));
    items.push_back({{"id", i + 1}, {"game", "poker"}, {"host", name(i)}, {"players", seated}, {"max", 8},
                     {"playing", true}, {"round", 3}});
  }
  return {{"t", "tables"}, {"items", items}};
}
json conversation(int i) {
  json lines = json::array();
  for (int k = 0; k < 200; ++k) lines.push_back({{"from", name(i % 500)}, {"text", line(k)}});
  return {{"t", "conversation"}, {"name", name(i % 500)}, {"messages", lines}};
}

struct Flood {
  std::function<std::string(int)> message;
  int count;
};

void BM_ServerFlood(benchmark::State& state, Flood const& flood) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (auto _ : state) {
    orv::test::GameServer server;
    server.addAccount("Ann", "secret1234");
    orv::test::TestHost host({.speech = orv::test::SpeechMode::AtOnce, .awaitReads = false});
    orv::test::ServerLink link(host, server);
    host.start();
    OnlineClient& client = *host.handle()->online;
    orv::net::Transport& transport = *host.handle()->transport;
    auto const pump = [&] {
      host.tick(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    client.connect("en");
    server.waitFor([&] { return client.status == orv::net::Status::Connected; }, std::chrono::seconds(30), pump);
    client.login("Ann", "secret1234", false);
    if (!server.waitFor([&] { return client.loggedIn && !client.replyAwaited; }, std::chrono::seconds(30), pump)) {
      state.SkipWithError("not signed in");
      return;
    }

    std::size_t const base = client.keptBytes();
    std::uint64_t const received = client.receivedBytes;
    std::uint64_t sent = 0;
    for (int i = 0; i < flood.count; ++i) {
      std::string text = flood.message(i);
      sent += text.size();
      server.sendText(text);
    }
    server.send({{"t", "said"}, {"from", "Mark"}, {"text", "done"}});
    std::vector<double> frames;
    std::size_t peak = 0;
    auto const done = [&] {
      return client.status != orv::net::Status::Connected ||
             (!client.casinoChat.empty() && client.casinoChat.back().text == "done");
    };
    // Frames one after another, each given the real time since the last.
    orv::test::PacedClock paced;
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      double const step = paced.step();
      double const begin = orv::bench::threadSeconds();
      host.tick(step);
      frames.push_back(orv::bench::threadSeconds() - begin);
      peak = std::max(peak, client.keptBytes() - base + transport.queuedBytes());
    }
    orv::bench::reportFrames(state, frames);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["peak_mb"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["flood_mb"] = static_cast<double>(sent) / (1024.0 * 1024.0);
    state.counters["handled"] = static_cast<double>(client.receivedBytes - received) / static_cast<double>(sent);
    state.counters["dropped"] = client.status == orv::net::Status::Connected ? 0 : 1;
  }
}

std::string const kFriends = friends().dump();
std::string const kPlayers = players().dump();
std::string const kTables = tables().dump();

BENCHMARK_CAPTURE(BM_ServerFlood, friends, Flood{[](int) { return kFriends; }, 40})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, players, Flood{[](int) { return kPlayers; }, 60})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, tables, Flood{[](int) { return kTables; }, 20})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, conversations, Flood{[](int i) { return conversation(i).dump(); }, 300})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, chat,
                  Flood{[](int i) { return json{{"t", "said"}, {"from", name(i)}, {"text", line(i)}}.dump(); }, 50000})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, private_lines,
                  Flood{[](int i) { return json{{"t", "told"}, {"from", name(i % 600)}, {"to", "Ann"}, {"text", line(i)}}.dump(); },
                        50000})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

#endif
