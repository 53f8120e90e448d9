#pragma once
// Speech through speech-dispatcher. Connecting can hang when the server is
// spawned with no sound server behind it, so it happens on a thread of its
// own and the program waits for it only so long; without a connection every
// text is only printed and the core paces its speech by its own estimate.
// With one, the end of each text is reported back, so the core paces by the
// real speech.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orv::shell {

class SpeechOut {
 public:
  // `report` receives the token of each text that has been spoken or
  // cancelled, on speech-dispatcher's own thread.
  explicit SpeechOut(std::function<void(void*)> report);
  // Cancels what is still being said and closes the connection.
  ~SpeechOut();
  SpeechOut(SpeechOut const&) = delete;
  SpeechOut& operator=(SpeechOut const&) = delete;

  // False when this program was built without speech-dispatcher.
  static bool built();

  // Starts connecting (starting the server when none runs).
  void connect();
  // Waits for the connection at most `timeout`; true once it is up. After a
  // time-out the connection is given up for this run.
  bool waitConnected(std::chrono::milliseconds timeout);

  // Speaks a text for the core; true when its end will be reported.
  bool speak(std::string const& text, void* token);
  // Speaks a text of the terminal's own (a prompt); nothing is reported.
  void say(std::string const& text);
  // Silences speech; what was cancelled is reported as ended.
  void stop();

  struct Shared;  // the state the library's thread shares, defined with the code

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace orv::shell
