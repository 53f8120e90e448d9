// The start of each game and a whole archery match, through the host
// interface over a data folder on disk and the built sound files, with the
// audio system running (SDL's dummy driver). Each frame's figure is the main
// thread's own CPU time, the work the frame did, so that other programs on
// the machine do not count: decoding on the sound loader's thread is not the
// frame's.
// - BM_GameStart/<game>: "press_ms", the key press that starts the game
//   (target: 50 ms), then the frames until the game's screen is up (for
//   Hensprint, until its run begins) and its first second has played
//   ("max_ms", target: 2 ms; "p99_ms", 1 ms). "first_line_ms" is the wall
//   time from the press to the game's first line (said, or at the casino
//   tables the dealer's recorded greeting begun; target: 500 ms), and
//   "first_said_ms" to its first said line, after the lines recorded
//   before it have played; the frames come at their real pace, and every
//   engine's caches are empty at the start, as a player meets it.
// - BM_ArcheryMatchFromStart: an archery match of the player and three bots
//   from "Start the game" to the result, the player holding the bow through
//   each turn: "press_ms" (50 ms), every frame's "p99_ms" (1 ms) and
//   "max_ms" (2 ms), over "frames" frames of 1/60 s.
// - BM_ArcheryDecodeOnTheMainThread: what the start press cost when it
//   decoded the match's sounds itself (the figure before the sound loader),
//   and what the loader's thread now spends on them ahead.

#if ORV_BENCH_HOST

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/orv.h"
#include "audio/audio_engine.h"
#include "frame_times.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;

constexpr int kActivate = 7;
constexpr int kAddBot = 18;
constexpr double kFrame = 1.0 / 60;

// The main thread's CPU time of one call.
double timed(std::function<void()> const& call) {
  double const begin = orv::bench::threadSeconds();
  call();
  return orv::bench::threadSeconds() - begin;
}

// A core with the built sounds and word lists, the audio system running,
// at the main menu, for a player who has heard each game's first lesson.
std::unique_ptr<TestHost> startedHost() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::filesystem::path const built(ORV_RESOURCE_DIR);
  auto host = std::make_unique<TestHost>(orv::test::TestHostOptions{
      .speech = orv::test::SpeechMode::AtOnce,
      .dataFiles = {{"games.json", R"({"hen_sprint": {"instructed": true}})"}},
      .resourceLinks = {{"Sounds", built / "Sounds"}, {"Words", built / "Words"}}});
  host->start();
  host->tickUntil([&] { return host->display().title == host->phrase("platform.main_menu"); });
  return host;
}

// From the main menu to a new table of the game, `bots` bots added.
bool reachTable(TestHost& host, std::vector<std::string> const& path, int bots) {
  for (auto const& line : path)
    if (!host.choose(line)) return false;
  for (int i = 0; i < bots; ++i) host.press(kAddBot);
  host.tick();
  return true;
}

// Waits out the rest of a sixtieth of a second of real time.
void paced() { std::this_thread::sleep_for(std::chrono::microseconds(16667)); }

// The press of the line `start` that starts the game, alone.
double pressStart(TestHost& host, std::string const& start) {
  auto const lines = host.display().lines;
  auto const at = std::find(lines.begin(), lines.end(), start);
  if (at == lines.end()) return -1;
  int const index = static_cast<int>(at - lines.begin());
  return timed([&] { orv_display_choose(host.handle(), index); });
}

struct Start {
  char const* category;
  char const* game;
  char const* level;  // empty for a game without levels
  int bots;
  // A game played without a table starts with the press of its name, and
  // is up once it has said this phrase; a table's game once its screen is.
  char const* upKey = "";
};

void BM_GameStart(benchmark::State& state, Start start) {
  auto host = startedHost();
  bool const tableless = *start.upKey;
  std::vector<std::string> path{host->phrase("platform.games"), host->phrase("platform.table_create"),
                                host->phrase(start.category)};
  if (!tableless) path.push_back(host->phrase(start.game));
  if (*start.level) path.push_back(host->phrase(start.level));
  std::string const startLine = host->phrase(tableless ? start.game : "platform.table_start");
  std::string const upLine = tableless ? host->phrase(start.upKey) : std::string();
  auto const up = [&](std::string const& before) {
    if (!tableless) return host->display().title != before;
    auto const said = host->textsOf("speak");
    return std::find(said.begin(), said.end(), upLine) != said.end();
  };
  // The game's lines in the debug log, from where it stood at the press.
  std::filesystem::path const log = host->dataDir() / "debug.txt";
  std::uintmax_t logFrom = 0;
  std::string const loading = host->phrase("platform.table_loading");
  auto const logged = [&](bool recorded) {
    std::ifstream in(log);
    in.seekg(static_cast<std::streamoff>(logFrom));
    for (std::string line; std::getline(in, line);) {
      if (line.find("speech: say ") != std::string::npos && line.find(loading) == std::string::npos) return true;
      if (recorded && line.find("speech: voice ") != std::string::npos) return true;
    }
    return false;
  };
  std::vector<double> frames;
  double press = 0;
  double firstLine = -1;
  double firstSaid = -1;
  int shownAt = -1;
  for (auto _ : state) {
    if (!reachTable(*host, path, start.bots)) {
      state.SkipWithError("the table did not open");
      return;
    }
    host->clearCalls();
    std::string const table = host->display().title;
    std::error_code error;
    logFrom = std::filesystem::file_size(log, error);
    if (error) logFrom = 0;
    auto const pressed = std::chrono::steady_clock::now();
    auto const since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count(); };
    press = pressStart(*host, startLine);
    if (press < 0) {
      state.SkipWithError("no line starts the game");
      return;
    }
    // The frames until the game's screen is up and it has spoken, then a
    // second of play.
    int shown = -1;
    firstLine = logged(true) ? since() : -1;
    firstSaid = logged(false) ? since() : -1;
    for (int i = 0; i < 60 * 30 && (shown < 0 || firstSaid < 0 || i < shown + 60); ++i) {
      frames.push_back(timed([&] { orv_update(host->handle(), kFrame); }));
      if (shown < 0 && up(table)) shown = i;
      if (firstLine < 0 && logged(true)) firstLine = since();
      if (firstSaid < 0 && logged(false)) firstSaid = since();
      // Until the game has said its first line its frames come at their
      // real pace, as the sounds are decoded and played meanwhile.
      if (shown < 0 || firstSaid < 0) paced();
    }
    shownAt = shown;
    state.SetIterationTime(press);
    if (shown < 0) {
      std::string said;
      for (auto const& line : host->textsOf("speak")) said += line + " | ";
      state.SkipWithError(("the game did not start: " + host->display().title + ": " + said).c_str());
    }
  }
  state.counters["press_ms"] = press * 1000;
  state.counters["frames_to_start"] = shownAt;
  state.counters["first_line_ms"] = firstLine * 1000;
  state.counters["first_said_ms"] = firstSaid * 1000;
  orv::bench::reportFrames(state, std::move(frames));
}
BENCHMARK_CAPTURE(BM_GameStart, archery, Start{"platform.category_skill", "archery.game", "platform.level_beginner", 3})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStart, poker, Start{"platform.category_casino", "poker.name", "", 3})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStart, blackjack, Start{"platform.category_casino", "blackjack.name", "", 0})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStart, president, Start{"platform.category_cards", "president.name", "", 3})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStart, hangman, Start{"platform.category_puzzle", "hangman.name", "", 0})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameStart, hensprint, Start{"platform.category_skill", "hen_sprint.name", "", 0, "hen_sprint.run"})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArcheryMatchFromStart(benchmark::State& state) {
  auto host = startedHost();
  orv_set_key_releases(host->handle(), 1);
  std::vector<std::string> const path{host->phrase("platform.games"), host->phrase("platform.table_create"),
                                      host->phrase("platform.category_skill"), host->phrase("archery.game"),
                                      host->phrase("platform.level_beginner")};
  std::string const yourArrow = host->opening("archery.online_your_arrow");
  // The result's lines, known by their fixed ends.
  std::vector<std::string> results;
  for (char const* key : {"archery.online_you_win", "archery.online_winner", "archery.online_tie",
                          "archery.online_you_tie"}) {
    std::string const text = host->phrase(key);
    results.push_back(text.substr(text.rfind('}') == std::string::npos ? 0 : text.rfind('}') + 1));
  }
  auto const resultSaid = [&] {
    for (auto const& said : host->textsOf("speak"))
      for (auto const& end : results)
        if (said.ends_with(end)) return true;
    return false;
  };
  std::vector<double> frames;
  double press = 0;
  bool ended = false;
  for (auto _ : state) {
    if (!reachTable(*host, path, 3)) {
      state.SkipWithError("the table did not open");
      return;
    }
    host->clearCalls();
    std::string const table = host->display().title;
    bool opened = false;
    press = pressStart(*host, host->phrase("platform.table_start"));
    // An hour of play at most.
    int shotIn = -1;
    for (int i = 0; i < 60 * 3600 && !ended; ++i) {
      // The shoot key held through the draw, let go a moment into the aim.
      if (shotIn < 0 && host->saidStarting(yourArrow)) {
        host->clearCalls();
        host->down(kActivate);
        shotIn = 90;
      } else if (shotIn >= 0 && --shotIn == 0) {
        host->up(kActivate);
        shotIn = -1;
      }
      frames.push_back(timed([&] { orv_update(host->handle(), kFrame); }));
      if (!opened) {
        opened = host->display().title != table;
        paced();
      }
      ended = resultSaid();
    }
    state.SetIterationTime(press);
  }
  if (!ended) state.SkipWithError("the match did not end");
  state.counters["press_ms"] = press * 1000;
  state.counters["frames"] = static_cast<double>(frames.size());
  orv::bench::reportFrames(state, std::move(frames));
}
BENCHMARK(BM_ArcheryMatchFromStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArcheryDecodeOnTheMainThread(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::filesystem::path const folder = std::filesystem::path(ORV_RESOURCE_DIR) / "Sounds" / "Archery";
  for (auto _ : state) {
    orv::AudioEngine engine;
    engine.start(std::vector<std::string>(orv::kOutputCount));
    double const seconds = timed([&] { engine.preloadFolder(folder); });
    state.SetIterationTime(seconds);
    orv::AudioEngine other;
    other.start(std::vector<std::string>(orv::kOutputCount));
    double const ahead = timed([&] {
      other.prepareFolder({.folder = folder, .mono = true, .sides = {{"crowd", 0.35f}}});
      while (!other.prepared(folder)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    state.counters["press_before_ms"] = seconds * 1000;
    state.counters["ahead_main_thread_ms"] = ahead * 1000;
  }
}
BENCHMARK(BM_ArcheryDecodeOnTheMainThread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
