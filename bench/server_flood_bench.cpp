// A hostile server's flood of each message kind at its largest legal size,
// through the real WebSocket and client into the core's frames: friends
// lists, casino snapshots (the players), the list of all accounts, table
// lists, conversations, chat and private lines, sent as fast as the server
// can. Each frame's figure is the main thread's own CPU time (target
// "max_ms" under 16 ms); "peak_mb"
// is the most the client held at once, counted (its kept records and the
// transport's queue, see net/kept_bytes.h). Target under 48 MB: the queue
// takes a message only while it holds under 32 MB (texts, and the messages
// read from them, a text let go once read), its reader reads ahead only
// while under 16 MB of read messages wait, and the kept lists have their
// own bounds; what one message grows by when read may pass it (a friends
// list reads into about three times its text; a table list is read into its
// kept records at once and its tree let go). "handled" is the share of the flood the
// client took before it was done or the connection was dropped as a flood
// ("dropped" 1).
//
// The game rows flood a table of each game, its screen open, with that
// game's messages at the largest size taken (kMaxGameMessageBytes, a padded
// field). "rss_peak_mb" and "rss_left_mb" are the process's resident memory
// over its size before the flood, at the peak and 1.5 s after the player
// left the server: the first under 200 MB (the transport's 32 MB of text and what
// its reader parsed ahead), the second under 16 MB. The scripted server runs
// as a process of its own (orv_game_server, fed the flood on its input), so
// that the figures are the client's alone; for the voice row, whose frames
// are binary, it runs in this process and its memory is counted too.
//
// The rows of what a message makes per entry: the player's table with
// 3,000 spectators (each message a new crowd), the largest "table" message
// the host's socket takes (16 MiB, 64 seats and spectators of the longest
// names), and 5,000 spectators each speaking (voice frames, binary).

#if ORV_BENCH_HOST && ORV_BENCH_SERVER

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "base/give_back_memory.h"
#include "frame_times.h"
#include "frame/casino_lobby.h"
#include "net/message_reader.h"
#include "net/online_client.h"
#include "support/server/game_server.h"
#include "support/server/server_link.h"
#include "support/test_host.h"
#include "server_process.h"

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
json allPlayers() {
  json list = json::array();
  for (int i = 0; i < 5000; ++i) list.push_back({{"name", name(i)}, {"online", i % 2 == 0}});
  return {{"t", "all_players"}, {"items", list}, {"accounts", 5000}};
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
// The table list at its most: 5,000 tables of 64 seats, every seat taken.
json fullTables() {
  json items = json::array();
  for (int i = 0; i < 5000; ++i) {
    json seated = json::array();
    for (int k = 0; k < 64; ++k) seated.push_back(name(i * 64 + k));
    items.push_back({{"id", i + 1}, {"game", "poker"}, {"host", name(i * 64)}, {"players", seated}, {"max", 64},
                     {"playing", true}, {"round", 3}});
  }
  return {{"t", "tables"}, {"items", items}};
}
// A game's message of `type` padded to `bytes`, by default the largest size
// the client takes.
std::string gameMessage(std::string const& type, std::size_t bytes = orv::net::kMaxGameMessageBytes) {
  std::string const head = R"({"t":")" + type + R"(","pad":")";
  return head + std::string(bytes - head.size() - 2, 'p') + "\"}";
}

// The process's resident memory in bytes.
double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  double size = 0;
  double resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

json conversation(int i) {
  json lines = json::array();
  for (int k = 0; k < 200; ++k) lines.push_back({{"from", name(i % 500)}, {"text", line(k)}});
  return {{"t", "conversation"}, {"name", name(i % 500)}, {"messages", lines}};
}

struct Flood {
  std::function<std::string(int)> message;
  int count;
  std::string game = {};  // the table the player sits at, its screen open; none when empty
  std::function<std::string()> before = {};  // a message sent before the figures, when set
  bool binary = false;                       // the messages go as binary (voice) frames
};

// The table the player sits at, for the messages that name it.
int gTableId = 0;

// A "table" message for the player's table: 64 seats and spectators whose
// names fill it to `bytes` (the host's socket takes 16 MiB), the `i`th
// message's names differing from the one before.
std::string tableMessage(int i, std::size_t bytes) {
  json seated = json::array();
  seated.push_back("Ann");
  for (int k = 1; k < 64; ++k) seated.push_back(name(k));
  json const m = {{"t", "table"}, {"id", gTableId}, {"game", "poker"}, {"host", "Ann"},
                  {"players", seated}, {"max", 64}, {"playing", false}};
  std::string text = m.dump();
  text.pop_back();  // its "}"
  text += R"(,"spectators":[)";
  for (int k = 0; text.size() + 40 < bytes; ++k) {
    if (k) text += ',';
    std::string n = "S" + std::to_string(i) + "-" + std::to_string(k);
    n.resize(32, 's');  // the longest name kept
    text += '"' + n + '"';
  }
  return text + "]}";
}

// A voice frame of the `i`th spectator of a table of 5,000.
std::string voiceFrame(int i) {
  std::string n = "S0-" + std::to_string(i % 5000);
  n.resize(32, 's');
  std::string out = "\x01";
  out += static_cast<char>(n.size());
  out += n;
  out += static_cast<char>((i / 5000) >> 8);
  out += static_cast<char>((i / 5000) & 0xFF);
  out += std::string("\xf8\xff\xfe", 3);  // an Opus packet of silence
  return out;
}

// Signed in through the menus, as a player, and seated at a new table of
// `game`: the table's screen is open and takes the game's messages.
// Waits (pumping, at most 30 s) until `done` holds; true when it did.
bool waitUntil(std::function<bool()> const& done, std::function<void()> const& pump) {
  auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    pump();
  }
  return true;
}

bool sitAtTable(orv::test::TestHost& host, std::string const& game, std::function<void()> const& pump) {
  orv_handle* h = host.handle();
  auto const until = [&](std::function<bool()> const& done) { return waitUntil(done, pump); };
  host.press(ORV_ACTION_ACTIVATE);
  host.tick();
  orv_display_choose(h, 1);
  if (!until([&] { return host.display().title == orv_phrase(h, "platform.account_menu"); })) return false;
  orv_display_choose(h, 0);
  if (!until([&] { return !host.callsOf("show_form").empty(); })) return false;
  char const* texts[] = {"Ann", "secret1234", ""};
  int numbers[] = {0, 0, 0};
  orv_form_done(h, host.callsOf("show_form").back().token, 1, texts, numbers);
  orv::Context& ctx = *h->context;
  if (!until([&] { return orv::topCasinoMenu(ctx).menu == ctx.screens.back().get(); })) return false;
  h->online->createTable(game, 8, false);
  return until([&] { return h->online->atTable && orv::topCasinoMenu(ctx).menu != ctx.screens.back().get(); });
}

void BM_ServerFlood(benchmark::State& state, Flood const& flood) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (auto _ : state) {
    // Binary frames come only from a server in this process.
    std::optional<orv::test::GameServer> inside;
    std::optional<orv::bench::ServerProcess> apart;
    if (flood.binary) {
      inside.emplace(orv::test::GameServerOptions{.keepSent = false});
      inside->addAccount("Ann", "secret1234");
    } else {
      apart.emplace(ORV_GAME_SERVER_PROGRAM,
                    std::vector<std::string>{"--forget-sent", "--idle", "600", "--account", "Ann", "secret1234"});
      if (!apart->ok()) {
        state.SkipWithError("the server did not start");
        return;
      }
    }
    auto const sendText = [&](std::string const& text) {
      if (inside) {
        inside->sendText(text);
      } else {
        apart->sendText(text);
        apart->flush();
      }
    };
    orv::test::TestHost host({.speech = orv::test::SpeechMode::AtOnce, .awaitReads = false});
    std::optional<orv::test::ServerLink> link;
    if (inside) {
      link.emplace(host, *inside);
    } else {
      link.emplace(host, apart->url(), "");
    }
    host.start();
    OnlineClient& client = *host.handle()->online;
    orv::net::Transport& transport = *host.handle()->transport;
    auto const pump = [&] {
      host.tick(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    if (!flood.game.empty()) {
      if (!sitAtTable(host, flood.game, pump)) {
        state.SkipWithError("not at the table");
        return;
      }
    } else {
      client.connect("en");
      waitUntil([&] { return client.status == orv::net::Status::Connected; }, pump);
      client.login("Ann", "secret1234", false);
      if (!waitUntil([&] { return client.loggedIn && !client.replyAwaited; }, pump)) {
        state.SkipWithError("not signed in");
        return;
      }
    }
    gTableId = client.table.id;
    if (flood.before) {
      sendText(flood.before());
      waitUntil([&] { return transport.queuedEvents() == 0; }, pump);
    } else if (!flood.game.empty()) {
      // The game's screen opens with its first message, not in the figures.
      sendText(gameMessage(nlohmann::json::parse(flood.message(0))["t"].get<std::string>(), 64));
      waitUntil([&] { return client.gameEvents.empty() && transport.queuedEvents() == 0; }, pump);
    }
    // Made before the figures, so that the bytes of the flood itself are
    // not counted as the client's.
    std::vector<std::string> texts;
    for (int i = 0; i < flood.count; ++i) texts.push_back(flood.message(i));
    for (int i = 0; i < 20; ++i) pump();
    orv::giveBackMemory();  // what making them freed is not counted either
    double const rssBefore = residentBytes();
    double rssPeak = rssBefore;

    std::size_t const base = client.keptBytes();
    std::uint64_t const received = client.receivedBytes;
    std::uint64_t sent = 0;
    for (std::string const& text : texts) sent += text.size();
    std::string const last = json{{"t", "said"}, {"from", "Mark"}, {"text", "done"}}.dump();
    // Fed from a thread of its own: the server process takes its input no
    // faster than it sends, and the client's frames go on meanwhile.
    std::thread feeder([&] {
      for (std::string const& text : texts) {
        if (inside && flood.binary) {
          inside->sendBinary(text);
        } else if (inside) {
          inside->sendText(text);
        } else {
          apart->sendText(text);
        }
      }
      sendText(last);
    });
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
      // Signed: a connection dropped as a flood holds less than before it.
      peak = std::max(peak, static_cast<std::size_t>(std::max<std::int64_t>(
                                0, static_cast<std::int64_t>(client.keptBytes() + transport.queuedBytes()) -
                                       static_cast<std::int64_t>(base))));
      rssPeak = std::max(rssPeak, residentBytes());
    }
    bool const dropped = client.status != orv::net::Status::Connected;
    if (getenv("ORV_BENCH_LOG")) std::fprintf(stderr, "%s\n", host.log().c_str());
    // The player leaves the server; what the flood left is let go.
    client.disconnect();
    feeder.join();  // a server no longer read takes its input all the same
    // What the flood freed goes back once messages stop for a second.
    auto const settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < settled) pump();
    double const rssLeft = residentBytes();
    orv::bench::reportFrames(state, frames);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["peak_mb"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["flood_mb"] = static_cast<double>(sent) / (1024.0 * 1024.0);
    if (!flood.binary)
      state.counters["handled"] = static_cast<double>(client.receivedBytes - received) / static_cast<double>(sent);
    state.counters["dropped"] = dropped ? 1 : 0;
    state.counters["rss_peak_mb"] = (rssPeak - rssBefore) / (1024.0 * 1024.0);
    state.counters["rss_left_mb"] = (rssLeft - rssBefore) / (1024.0 * 1024.0);
  }
}

// Each list is made once, when its row first runs: made at the program's
// start, the trees they are dumped from would leave their freed heap to
// every other row's resident memory.
template <json (*make)()>
std::string const& listText() {
  static std::string const text = make().dump();
  return text;
}

BENCHMARK_CAPTURE(BM_ServerFlood, friends, Flood{[](int) { return listText<friends>(); }, 40})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, players, Flood{[](int) { return listText<players>(); }, 60})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, all_players, Flood{[](int) { return listText<allPlayers>(); }, 60})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, tables, Flood{[](int) { return listText<tables>(); }, 20})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, tables_5000x64, Flood{[](int) { return listText<fullTables>(); }, 4})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// Each game's messages at their largest, at its table.
BENCHMARK_CAPTURE(BM_ServerFlood, poker_view, Flood{[](int) { return gameMessage("poker_view"); }, 500, "poker"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, poker_event, Flood{[](int) { return gameMessage("poker_event"); }, 500, "poker"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, bj_state, Flood{[](int) { return gameMessage("bj_state"); }, 500, "blackjack"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, hangman_event, Flood{[](int) { return gameMessage("hangman_event"); }, 500, "hangman"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, president_event,
                  Flood{[](int) { return gameMessage("president_event"); }, 500, "president"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, archery_shot, Flood{[](int) { return gameMessage("archery_shot"); }, 500, "archery"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// The player's table with spectators: the issue's 3,000 (108 KB, each
// message a new crowd), and the largest "table" message the host takes.
BENCHMARK_CAPTURE(BM_ServerFlood, table_3000_spectators,
                  Flood{[](int i) { return tableMessage(i + 1, 3000 * 35); }, 200, "poker",
                        [] { return tableMessage(0, 2000); }})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ServerFlood, table_16mb_spectators,
                  Flood{[](int i) { return tableMessage(i + 1, 16 * 1024 * 1024 - 64); }, 2, "poker",
                        [] { return tableMessage(0, 2000); }})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// Every one of 5,000 spectators speaking, four frames each.
BENCHMARK_CAPTURE(BM_ServerFlood, voice_5000_talkers,
                  Flood{voiceFrame, 20000, "poker", [] { return tableMessage(0, 5000 * 35 + 4000); }, true})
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
