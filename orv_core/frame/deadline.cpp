/*
 * Counts one turn down. start() marks the thresholds already behind, and update() takes off each
 * frame's time and gives every later signal at most once. The turn number ties a queued warning to
 * its turn: start() and stop() change it, so an old warning's condition fails.
 */
#include "frame/deadline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr double kTickFrom = 13;
constexpr int kCountdownFrom = 5;

void silence(std::unique_ptr<Sound>& sound) {
  if (sound) sound->stop();
  sound.reset();
}

void sayWarning(Context& ctx) {
  // Untrue once the move is made or the turn is over: not said, or cut.
  Deadline const* const deadline = &ctx.deadline;
  ctx.topVoice().sayNowWhile(
      ctx.lang->get(ctx.windowActive ? "platform.time_left_10" : "platform.time_left_10_away"),
      [deadline, turn = deadline->turn] { return deadline->running && deadline->turn == turn; });
}

}  // namespace

void Deadline::start(double seconds, Countdown voice) {
  stop();
  ++turn;
  // NaN would pass through the clamp below and make the cast to int undefined.
  if (std::isnan(seconds)) seconds = 0;
  running = seconds > 0;
  remaining = seconds;
  tickStarted = seconds <= kTickFrom;
  // A turn started with 8 s counts as warned, so update() stays quiet and only warnIfPassed() can
  // say it.
  warned = seconds <= Deadline::kWarnAt;
  // Below zero the value no longer matters: the timer is idle.
  lastBeep = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, kCountdownFrom + 1.0)));
  countdown = std::move(voice);
}

void Deadline::stop() {
  ++turn;
  running = false;
  silence(ticktock);
  silence(beep);
}

void Deadline::clear() {
  stop();
  countdown = nullptr;
}

void Deadline::warnIfPassed(Context& ctx) {
  if (running && remaining > kCountdownFrom && remaining <= Deadline::kWarnAt) sayWarning(ctx);
}

void Deadline::update(Context& ctx, double dt) {
  if (!running) return;
  remaining -= dt;

  // The clock falls silent as soon as the player is back, for the rest of
  // the turn.
  if (ticktock && ctx.windowActive) silence(ticktock);

  if (!tickStarted && remaining <= kTickFrom) {
    // Set even with the window active: a player who leaves after this point gets no clock this
    // turn.
    tickStarted = true;
    if (!ctx.windowActive) {
      ticktock = ctx.audio->load(paths::sound("Menus/ticktock"), Bus::Notifications, false);
      if (ticktock) ticktock->play();
    }
  }

  if (!warned && remaining <= Deadline::kWarnAt) {
    warned = true;
    sayWarning(ctx);
  }

  if (remaining > 0 && remaining <= kCountdownFrom) {
    int const second = static_cast<int>(std::ceil(remaining));
    // Started with 3.5 s, lastBeep is 4 and the first signal is 3. A long frame from 4.2 to 2.9
    // signals 3 and drops 4.
    if (second < lastBeep) {
      lastBeep = second;
      if (countdown) {
        // Null leaves the previous sound to finish; a new one cuts it off.
        if (auto voice = countdown(ctx, second)) {
          silence(beep);
          beep = std::move(voice);
        }
      } else {
        ctx.audio->playOnce(paths::sound(second < 4 ? "Menus/beep_high" : "Menus/beep_low"),
                            Bus::Notifications, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
      }
    }
  }

  if (remaining <= 0) running = false;
}

}  // namespace orv
