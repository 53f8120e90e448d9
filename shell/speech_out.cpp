/*
 * Speaks text through one speech-dispatcher connection and passes the tokens of finished texts to
 * the report callback. connect() opens the connection on a detached thread, and waitConnected()
 * then hooks up the end callbacks and publishes the shared state in `active`; until that is done
 * speak(), say() and stop() have no effect. The mutex guards the state and the connection pointer,
 * while `active` lets the library's callback find its output. Without speech-dispatcher the same
 * methods are stubs that report no speech.
 */
#include "speech_out.h"

#ifdef ORV_HAVE_SPEECHD
#include <libspeechd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include "speech_completions.h"
#endif

namespace orv::shell {

#ifdef ORV_HAVE_SPEECHD

// Held by shared_ptr from both the SpeechOut and the connecting thread, so a thread stuck in
// spd_open2 still has valid state after the SpeechOut is gone.
struct SpeechOut::Shared {
  enum class State { Idle, Connecting, Connected, Failed, Abandoned };

  std::function<void(void*)> report;
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Idle;
  SPDConnection* connection = nullptr;
  SpeechCompletions completions;
};

namespace {

// speech-dispatcher would say nothing and report nothing for an empty text.
bool speakable(std::string_view text) { return text.find_first_not_of(" \t\r\n") != std::string_view::npos; }

// speech-dispatcher's callbacks carry no user pointer: the one live output.
std::atomic<SpeechOut::Shared*> active{nullptr};

// Serves both the end and the cancel callback. A null token, which say() queues, is not reported.
void onMessageEnd(std::size_t id, std::size_t, SPDNotificationType) {
  SpeechOut::Shared* shared = active.load();
  if (!shared) return;
  if (void* token = shared->completions.ended(id)) shared->report(token);
}

}  // namespace

SpeechOut::SpeechOut(std::function<void(void*)> report) : shared_(std::make_shared<Shared>()) {
  shared_->report = std::move(report);
}

SpeechOut::~SpeechOut() {
  SPDConnection* connection = nullptr;
  {
    std::lock_guard lock(shared_->mutex);
    // Abandoned leaves the closing to the connecting thread, which sees it once spd_open2 returns.
    if (shared_->state == Shared::State::Connecting) shared_->state = Shared::State::Abandoned;
    connection = shared_->connection;
  }
  if (!connection) return;
  spd_cancel(connection);
  spd_close(connection);  // joins the library's thread: no callback after this
  active.store(nullptr);
}

bool SpeechOut::built() { return true; }

void SpeechOut::connect() {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state != Shared::State::Idle) return;
    shared_->state = Shared::State::Connecting;
  }
  // Detached: a connection attempt that hangs must not hold up the exit.
  std::thread([shared = shared_] {
    char* error = nullptr;
    SPDConnection* connection = spd_open2("orvane", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    std::unique_lock lock(shared->mutex);
    if (shared->state == Shared::State::Abandoned) {
      lock.unlock();
      if (connection) spd_close(connection);
      return;
    }
    shared->connection = connection;
    shared->state = connection ? Shared::State::Connected : Shared::State::Failed;
    shared->changed.notify_all();
  }).detach();
}

bool SpeechOut::waitConnected(std::chrono::milliseconds timeout) {
  SPDConnection* connection = nullptr;
  {
    std::unique_lock lock(shared_->mutex);
    // The wait ends early on Connected or Failed; still Connecting means the time ran out, and a
    // connection that arrives later is closed by its own thread.
    shared_->changed.wait_for(lock, timeout, [&] { return shared_->state != Shared::State::Connecting; });
    if (shared_->state == Shared::State::Connecting) shared_->state = Shared::State::Abandoned;
    // An output that is already active answers true at once, so a second call does not hook up the
    // callbacks again.
    if (shared_->state != Shared::State::Connected || active.load() == shared_.get())
      return shared_->state == Shared::State::Connected;
    connection = shared_->connection;
  }
  connection->callback_end = onMessageEnd;
  connection->callback_cancel = onMessageEnd;
  active.store(shared_.get());
  // Without its end reports the core would wait in vain after every text.
  if (spd_set_notification_on(connection, SPD_END) == 0 && spd_set_notification_on(connection, SPD_CANCEL) == 0)
    return true;
  active.store(nullptr);
  return false;
}

namespace {

// Null until waitConnected() has made this output active, even when the connection itself is
// already open.
SPDConnection* usable(SpeechOut::Shared& shared) {
  std::lock_guard lock(shared.mutex);
  return active.load() == &shared ? shared.connection : nullptr;
}

}  // namespace

bool SpeechOut::speak(std::string const& text, void* token) {
  SPDConnection* connection = usable(*shared_);
  if (!connection || !speakable(text)) return false;
  // No lock of ours is held here: the library's thread answers this call
  // and must never wait for us meanwhile.
  int const id = spd_say(connection, SPD_MESSAGE, text.c_str());
  if (id <= 0) return false;
  // The end can come on the library's thread before the id is queued here; queued() then answers
  // true and the token is reported from this thread instead.
  if (shared_->completions.queued(static_cast<std::size_t>(id), token)) shared_->report(token);
  return true;
}

void SpeechOut::say(std::string const& text) {
  SPDConnection* connection = usable(*shared_);
  if (!connection || !speakable(text)) return;
  int const id = spd_say(connection, SPD_MESSAGE, text.c_str());
  if (id > 0) shared_->completions.queued(static_cast<std::size_t>(id), nullptr);
}

void SpeechOut::stop() {
  if (SPDConnection* connection = usable(*shared_)) spd_cancel(connection);
}

#else  // built without speech-dispatcher: printing only

struct SpeechOut::Shared {};

SpeechOut::SpeechOut(std::function<void(void*)>) {}
SpeechOut::~SpeechOut() = default;
bool SpeechOut::built() { return false; }
void SpeechOut::connect() {}
bool SpeechOut::waitConnected(std::chrono::milliseconds) { return false; }
bool SpeechOut::speak(std::string const&, void*) { return false; }
void SpeechOut::say(std::string const&) {}
void SpeechOut::stop() {}

#endif

}  // namespace orv::shell
