#include "say_and_wait.h"

#include <chrono>
#include <future>
#include <memory>

#include "speech_out.h"

namespace orv::shell {

void sayAndWait(std::string const& text) {
  if (!SpeechOut::built()) return;
  auto spoken = std::make_shared<std::promise<void>>();
  std::future<void> done = spoken->get_future();
  SpeechOut speech([spoken](void*) { spoken->set_value(); });
  speech.connect();
  static int token = 0;
  if (!speech.speak(text, &token)) return;
  // The output's own patience reports a text given up; this only bounds a
  // report that would never come.
  done.wait_for(std::chrono::seconds(30));
}

}  // namespace orv::shell
