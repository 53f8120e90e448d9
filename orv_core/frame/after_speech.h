#pragma once
// Something a table does once what it has queued for speech is over, also
// when that speech is cut short. A callback queued on the speech queue is
// dropped by `Speech::stop` (a key that speaks at once, a question, the
// help), so a turn's thinking time queued that way would never start; here
// the step runs when its place in the queue is reached or when it is found
// gone from the queue, whichever comes first, and never twice. Main thread
// only.

#include <functional>
#include <memory>

#include "speech/speech.h"

namespace orv {

struct Context;

class AfterSpeech {
 public:
  AfterSpeech();
  ~AfterSpeech();
  AfterSpeech(AfterSpeech const&) = delete;
  AfterSpeech& operator=(AfterSpeech const&) = delete;

  // Queues `step` after everything queued so far, in place of a step still
  // waiting.
  void queue(Speech::Voice voice, std::function<void()> step);
  // Once per frame of the table: runs the waiting step when the speech
  // queue no longer holds its place.
  void update();
  // Runs the waiting step now: a screen covers the speech it waits for (a
  // question over the turn's announcement), which is said again later.
  void runNow();
  // Forgets the waiting step.
  void cancel();
  bool waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state;
};

}  // namespace orv
