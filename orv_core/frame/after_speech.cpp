#include "frame/after_speech.h"

#include <utility>

#include "frame/context.h"
#include "speech/speech.h"

namespace orv {

struct AfterSpeech::State {
  std::function<void()> step;
  // Held only by the queued callback: expired once it ran or was dropped.
  std::weak_ptr<int> place;

  void run() {
    place.reset();
    if (!step) return;
    auto fn = std::move(step);
    step = nullptr;
    fn();
  }
};

AfterSpeech::AfterSpeech() : state(std::make_shared<State>()) {}

AfterSpeech::~AfterSpeech() = default;

void AfterSpeech::queue(Speech::Voice voice, std::function<void()> step) {
  auto place = std::make_shared<int>(0);
  state->step = std::move(step);
  state->place = place;
  std::weak_ptr<State> const owner = state;
  voice.then([owner, place] {
    // A step queued later has taken this one's place.
    if (auto s = owner.lock(); s && s->place.lock() == place) s->run();
  });
}

void AfterSpeech::update() {
  if (state->step && state->place.expired()) state->run();
}

void AfterSpeech::runNow() {
  if (state->step) state->run();
}

void AfterSpeech::cancel() {
  state->step = nullptr;
  state->place.reset();
}

bool AfterSpeech::waiting() const { return static_cast<bool>(state->step); }

}  // namespace orv
