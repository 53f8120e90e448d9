#include "frame/latency_test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/settings.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/latency_measure.h"
#include "frame/menu_screen.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBeats = 12;
constexpr std::size_t kLeadIn = 4;  // low clicks that set the pace, not measured
constexpr double kFirstBeat = 1.0;
constexpr double kInterval = 0.6;
// Clicks are handed to the engine this long before their beat, and the
// engine starts them exactly on it.
constexpr double kScheduleAhead = 0.1;
constexpr int kMinMatched = 6;
constexpr double kMaxSpread = 0.035;
constexpr int kMaxLatencyMs = 500;

// A 30 ms click: a sine that dies away within a few milliseconds.
std::shared_ptr<std::vector<short> const> click(double frequency) {
  auto pcm = std::make_shared<std::vector<short>>(kRate * 30 / 1000);
  for (std::size_t i = 0; i < pcm->size(); ++i) {
    double const t = static_cast<double>(i) / kRate;
    double const v = std::sin(2 * std::numbers::pi * frequency * t) * std::exp(-t / 0.006) * 0.7 * 32767;
    (*pcm)[i] = static_cast<short>(v);
  }
  return pcm;
}

class LatencyRun final : public Screen {
 public:
  void enter(Context& ctx, bool) override {
    Speech::Voice const speech = voice(ctx);
    ctx.speech->stopScreens();  // an entry: what the host queued stays
    speech.say(ctx.lang->get("latency.intro"));
    // The screen may be gone by the time the introduction ends.
    std::weak_ptr<int> const alive = token;
    speech.then([this, alive, &ctx] {
      if (!alive.expired()) begin(ctx);
    });
  }

  void input(Context& ctx, Input const& in) override {
    if (!in.down || in.repeat) return;
    if (in.action == actions::Back) {
      running = false;
      for (auto const& c : clicks)
        if (c) c->stop();
      voice(ctx).stop();
      ctx.pop();
    } else if (in.action == actions::Select && running) {
      presses.push_back(clock + ctx.sinceUpdate());
    } else if (in.action == actions::Activate && !running) {
      voice(ctx).stop();
      begin(ctx);
    }
  }

  void update(Context& ctx, double seconds) override {
    clock += seconds;
    if (!running) return;
    while (next < beats.size() && beats[next] - clock < kScheduleAhead) {
      // A click the engine could not make is silence; its beat still counts.
      if (clicks[next]) clicks[next]->playIn(std::max(0.0, beats[next] - clock));
      ++next;
    }
    if (clock > beats.back() + kInterval) evaluate(ctx);
  }

  void help(Context& ctx) override { voice(ctx).sayNow(ctx.lang->get("latency.intro")); }

  std::string title(Context& ctx) override { return ctx.lang->get("latency.title"); }

  // A host's refresh during a run must not cut it off and start over.
  void refresh(Context& ctx) override {
    if (!running) enter(ctx, true);
  }

 private:
  void begin(Context& ctx) {
    beats.clear();
    clicks.clear();
    presses.clear();
    auto const low = click(660);
    auto const high = click(1320);
    for (std::size_t k = 0; k < kBeats; ++k) {
      beats.push_back(clock + kFirstBeat + kInterval * static_cast<double>(k));
      clicks.push_back(ctx.audio->fromPcm(k < kLeadIn ? low : high, kRate, Bus::Effects));
    }
    next = 0;
    running = true;
  }

  void evaluate(Context& ctx) {
    running = false;
    std::vector<double> const measured(beats.begin() + kLeadIn, beats.end());
    latency::Result const r = latency::measure(measured, presses);
    int const ms = static_cast<int>(std::lround(r.median * 1000));
    char line[160];
    std::snprintf(line, sizeof line,
                  "latency test: %d presses with the beats (%d in all), median %d ms, spread %.0f ms",
                  r.matched, static_cast<int>(presses.size()), ms, r.spread * 1000);
    log::write(line);

    Speech::Voice const speech = voice(ctx);
    Lang const& lang = *ctx.lang;
    speech.stop();
    if (r.matched < kMinMatched) {
      speech.say(lang.format("latency.too_few", {{"n", r.matched}}));
    } else if (r.spread > kMaxSpread) {
      speech.say(lang.get("latency.irregular"));
    } else {
      if (ms < 0) {
        speech.say(lang.format("latency.early", {{"n", -ms}}));
      } else {
        speech.say(lang.format("latency.result", {{"n", ms}}));
      }
      ctx.settings->latencyMs = std::clamp(ms, 0, kMaxLatencyMs);
      ctx.settings->save();
      speech.say(lang.format("latency.saved", {{"n", ctx.settings->latencyMs}}));
    }
    speech.say(lang.get("latency.again"));
  }

  double clock = 0;  // seconds of this screen's frames; never reset
  bool running = false;
  std::vector<double> beats;  // on `clock`
  std::vector<std::unique_ptr<Sound>> clicks;  // one per beat; null when the engine made none
  std::size_t next = 0;  // first beat whose click is not yet scheduled
  std::vector<double> presses;  // on `clock`
  std::shared_ptr<int> token = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<Screen> makeLatencyTest(Context& ctx) {
  Lang const* lang = ctx.lang;
  Settings const* settings = ctx.settings;
  std::vector<MenuItem> items{
      {[lang] { return lang->get("latency.start"); },
       [](Context& c) { c.push(std::make_unique<LatencyRun>()); }},
      {[lang, settings] { return lang->format("latency.reset", {{"n", settings->latencyMs}}); },
       [](Context& c) {
         c.settings->latencyMs = 0;
         c.settings->save();
         log::write("latency test: reset to 0 ms");
         c.topVoice().sayNow(c.lang->get("latency.reset_done"));
       }},
  };
  return std::make_unique<MenuScreen>([lang] { return lang->get("latency.title"); }, std::move(items), 0);
}

}  // namespace orv
