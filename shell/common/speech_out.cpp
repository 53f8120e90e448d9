#include "speech_out.h"

#ifdef ORV_HAVE_SPEECHD
#include <libspeechd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "speech_completions.h"
#endif

namespace orv::shell {

#ifdef ORV_HAVE_SPEECHD

namespace {

using Clock = std::chrono::steady_clock;

struct Request {
  enum class Kind { Speak, Cancel };
  Kind kind = Kind::Speak;
  std::string text;
  void* token = nullptr;  // null: a text of the host's own
};

}  // namespace

struct SpeechOut::Shared {
  enum class State { Idle, Connecting, Ready, Unavailable, Stopped, Closed };

  std::function<void(void*)> report;
  SpeechOptions options;

  std::mutex mutex;
  std::condition_variable wake;      // the thread: a request, or the end
  std::condition_variable finished;  // the owner: the thread has ended
  State state = State::Idle;
  bool threadDone = false;
  std::deque<Request> queue;
  // While the thread is inside a library call: when it counts as hung.
  std::optional<Clock::time_point> deadline;
  std::set<void*> awaited;  // tokens promised to the caller and not yet reported
  Trouble trouble = Trouble::None;
  bool troubleTold = false;

  SpeechCompletions completions;

  bool live() const { return state == State::Connecting || state == State::Ready; }

  // Ends the output for good (under the mutex): the tokens still awaited,
  // which the caller reports once the mutex is released.
  std::vector<void*> giveUp(State to, Trouble why) {
    state = to;
    if (trouble == Trouble::None) trouble = why;
    queue.clear();
    std::vector<void*> tokens(awaited.begin(), awaited.end());
    awaited.clear();
    wake.notify_all();
    return tokens;
  }

  // Under the mutex: a call that has run past its deadline stops the output.
  std::vector<void*> noticeHang() {
    if (live() && deadline && Clock::now() >= *deadline) return giveUp(State::Stopped, Trouble::NotAnswering);
    return {};
  }

  void reportAll(std::vector<void*> const& tokens) {
    for (void* token : tokens) report(token);
  }

  // Reports a token once, whoever gets there first.
  void finish(void* token) {
    {
      std::lock_guard lock(mutex);
      if (awaited.erase(token) == 0) return;
    }
    report(token);
  }
};

namespace {

// speech-dispatcher would say nothing and report nothing for an empty text.
bool speakable(std::string_view text) { return text.find_first_not_of(" \t\r\n") != std::string_view::npos; }

// speech-dispatcher's callbacks carry no user pointer: the one live output.
// A Shared is freed only after its connection was closed, which joins the
// library's thread, so no callback can still be reading it then.
std::atomic<SpeechOut::Shared*> active{nullptr};

void onMessageEnd(std::size_t id, std::size_t, SPDNotificationType) {
  SpeechOut::Shared* shared = active.load();
  if (!shared) return;
  if (void* token = shared->completions.ended(id)) shared->finish(token);
}

// Runs one library call under a deadline; false when the output was stopped
// or closed meanwhile, and the thread should end.
template <typename Call>
bool timed(SpeechOut::Shared& s, std::chrono::milliseconds patience, Call&& call) {
  {
    std::lock_guard lock(s.mutex);
    if (!s.live()) return false;
    s.deadline = Clock::now() + patience;
  }
  call();
  std::lock_guard lock(s.mutex);
  s.deadline.reset();
  return s.live();
}

void closeConnection(SpeechOut::Shared& s, SPDConnection* connection) {
  spd_close(connection);  // joins the library's thread: no callback after this
  SpeechOut::Shared* self = &s;
  active.compare_exchange_strong(self, nullptr);
}

void sayText(SpeechOut::Shared& s, SPDConnection* connection, Request const& r) {
  int const id = spd_say(connection, SPD_MESSAGE, r.text.c_str());
  if (id <= 0) {
    if (r.token) s.finish(r.token);  // refused: it will never end by itself
    return;
  }
  if (s.completions.queued(static_cast<std::size_t>(id), r.token) && r.token) s.finish(r.token);
}

void serve(std::shared_ptr<SpeechOut::Shared> shared) {
  SpeechOut::Shared& s = *shared;
  SPDConnection* connection = nullptr;
  bool const opened = timed(s, s.options.connectPatience, [&] {
    char* error = nullptr;
    connection = spd_open2("orvane", "main", nullptr, SPD_MODE_THREADED, nullptr, s.options.autospawn ? 1 : 0, &error);
    std::free(error);
  });

  bool ready = opened && connection;
  if (ready) {
    connection->callback_end = onMessageEnd;
    connection->callback_cancel = onMessageEnd;
    active.store(&s);
    // Without its end reports the core would wait in vain after every text.
    int failed = 0;
    ready = timed(s, s.options.callPatience, [&] {
      failed = spd_set_notification_on(connection, SPD_END) != 0 || spd_set_notification_on(connection, SPD_CANCEL) != 0;
    });
    ready = ready && !failed;
  }

  std::vector<void*> late;
  {
    std::lock_guard lock(s.mutex);
    if (ready)
      s.state = SpeechOut::Shared::State::Ready;
    else if (s.live())
      late = s.giveUp(SpeechOut::Shared::State::Unavailable, SpeechOut::Trouble::Unavailable);
  }
  s.reportAll(late);

  while (ready) {
    Request request;
    {
      std::unique_lock lock(s.mutex);
      s.wake.wait(lock, [&] { return !s.live() || !s.queue.empty(); });
      if (!s.live()) break;
      request = std::move(s.queue.front());
      s.queue.pop_front();
    }
    bool const answered = timed(s, s.options.callPatience, [&] {
      if (request.kind == Request::Kind::Speak)
        sayText(s, connection, request);
      else
        spd_cancel(connection);
    });
    if (!answered) break;
  }

  // Only reached when no call hangs: the connection can be closed.
  if (connection) {
    if (ready) spd_cancel(connection);
    closeConnection(s, connection);
  }
  std::lock_guard lock(s.mutex);
  s.threadDone = true;
  s.finished.notify_all();
}

}  // namespace

SpeechOut::SpeechOut(std::function<void(void*)> report, SpeechOptions options)
    : shared_(std::make_shared<Shared>()) {
  shared_->report = std::move(report);
  shared_->options = options;
}

SpeechOut::~SpeechOut() {
  std::vector<void*> late;
  {
    std::unique_lock lock(shared_->mutex);
    bool const started = shared_->state != Shared::State::Idle;
    late = shared_->giveUp(Shared::State::Closed, Trouble::None);
    // A thread stuck in the library stays behind, holding its share.
    if (started) shared_->finished.wait_for(lock, std::chrono::milliseconds(300), [&] { return shared_->threadDone; });
  }
  shared_->reportAll(late);
}

bool SpeechOut::built() { return true; }

void SpeechOut::connect() {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state != Shared::State::Idle) return;
    shared_->state = Shared::State::Connecting;
  }
  // Detached: the owner waits for it only briefly, and a hung call must not
  // hold up the exit.
  std::thread(serve, shared_).detach();
}

bool SpeechOut::speak(std::string const& text, void* token) {
  if (!speakable(text)) return false;
  std::vector<void*> late;
  bool accepted = false;
  {
    std::lock_guard lock(shared_->mutex);
    late = shared_->noticeHang();
    if (shared_->live()) {
      shared_->awaited.insert(token);
      shared_->queue.push_back({Request::Kind::Speak, text, token});
      shared_->wake.notify_all();
      accepted = true;
    }
  }
  shared_->reportAll(late);
  return accepted;
}

void SpeechOut::say(std::string const& text) {
  if (!speakable(text)) return;
  std::vector<void*> late;
  {
    std::lock_guard lock(shared_->mutex);
    late = shared_->noticeHang();
    if (shared_->live()) {
      shared_->queue.push_back({Request::Kind::Speak, text, nullptr});
      shared_->wake.notify_all();
    }
  }
  shared_->reportAll(late);
}

void SpeechOut::stop() {
  std::vector<void*> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    dropped = shared_->noticeHang();
    if (shared_->live()) {
      for (Request const& r : shared_->queue)
        if (r.token && shared_->awaited.erase(r.token) != 0) dropped.push_back(r.token);
      shared_->queue.clear();
      shared_->queue.push_back({Request::Kind::Cancel, {}, nullptr});
      shared_->wake.notify_all();
    }
  }
  shared_->reportAll(dropped);
}

SpeechOut::Trouble SpeechOut::check() {
  std::vector<void*> late;
  Trouble told = Trouble::None;
  {
    std::lock_guard lock(shared_->mutex);
    late = shared_->noticeHang();
    if (shared_->trouble != Trouble::None && !shared_->troubleTold) {
      shared_->troubleTold = true;
      told = shared_->trouble;
    }
  }
  shared_->reportAll(late);
  return told;
}

#else  // built without speech-dispatcher: printing only

struct SpeechOut::Shared {};

SpeechOut::SpeechOut(std::function<void(void*)>, SpeechOptions) {}
SpeechOut::~SpeechOut() = default;
bool SpeechOut::built() { return false; }
void SpeechOut::connect() {}
bool SpeechOut::speak(std::string const&, void*) { return false; }
void SpeechOut::say(std::string const&) {}
void SpeechOut::stop() {}
SpeechOut::Trouble SpeechOut::check() { return Trouble::None; }

#endif

}  // namespace orv::shell
