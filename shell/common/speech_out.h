#pragma once
// Speech through speech-dispatcher, for any host. One thread of its own owns
// the connection and makes every library call, taking its requests from a
// queue, so the caller never waits on the server: a server whose audio
// output failed accepts the connection and then leaves calls hanging for
// ever, and autospawning one without a sound server can hang the connection
// itself. A call that takes longer than its patience marks the output as
// stopped: every text still awaited is reported as ended, later texts are
// refused (the core then paces them by its estimate) and the stuck thread is
// left behind. Nothing here knows about terminals or the core.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orv::shell {

struct SpeechOptions {
  // How long a library call may take before the server counts as not
  // answering; connecting may start the server first.
  std::chrono::milliseconds connectPatience{5000};
  std::chrono::milliseconds callPatience{3000};
  // Start the server when none runs.
  bool autospawn = true;
};

class SpeechOut {
 public:
  // What went wrong, told once by check().
  enum class Trouble { None, Unavailable, NotAnswering };

  // `report` receives the token of each text that has been spoken, was
  // cancelled or was given up, exactly once, on any thread (also from inside
  // speak, stop and check).
  explicit SpeechOut(std::function<void(void*)> report, SpeechOptions options = {});
  // Closes the connection; waits only briefly for a thread that is stuck.
  ~SpeechOut();
  SpeechOut(SpeechOut const&) = delete;
  SpeechOut& operator=(SpeechOut const&) = delete;

  // False when this program was built without speech-dispatcher.
  static bool built();

  // Starts the speech thread, which connects (starting the server when none
  // runs). Texts given meanwhile wait for the connection.
  void connect();

  // Queues a text for the core; true when its token will be reported.
  bool speak(std::string const& text, void* token);
  // Queues a text of the host's own (a prompt); nothing is reported.
  void say(std::string const& text);
  // Silences speech: texts not yet sent are dropped, the rest is cancelled;
  // all of them are reported as ended.
  void stop();

  // Called regularly by the host's loop: a trouble once, when the output has
  // just become unusable; None otherwise.
  Trouble check();

  struct Shared;  // what the speech thread shares, defined with the code

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace orv::shell
