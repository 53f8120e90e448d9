/*
 * Keeps secrets in the desktop keyring and runs the blocking calls away from the main thread. A
 * store call first passes serviceAnswers(), which asks the service until it has answered or timed
 * out; that verdict is shared by the whole process, and a later timeout can still turn it to
 * silent. KeyringQueue moves a request through two lists in one shared block: the worker runs the
 * job, which returns an answer, and deliver() runs that answer on its caller's thread.
 */
#include "secret_store.h"

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <limits>

namespace orv::desktop {

namespace {

// With SECRET_SCHEMA_NONE libsecret matches the schema's name as well as the account, so changing
// either leaves items already stored unfound.
SecretSchema const* schema() {
  static SecretSchema const s{"org.orvane.Orvane",
                              SECRET_SCHEMA_NONE,
                              {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

enum class Service { Unknown, Answering, Silent };
std::atomic<Service> gService{Service::Unknown};
std::atomic<long long> gPatienceMs{SecretStore::kPatience.count()};

// Cancels `cancellable` unless stopped first, after the patience.
class Watchdog {
 public:
  explicit Watchdog(GCancellable* cancellable)
      : thread_([this, cancellable] {
          std::unique_lock lock(mutex_);
          // wait_for returns the flag itself: false means the whole patience passed with no stop,
          // and only then is the call cancelled.
          if (!done_.wait_for(lock, std::chrono::milliseconds(gPatienceMs.load()), [this] { return stopped_; }))
            g_cancellable_cancel(cancellable);
        }) {}
  ~Watchdog() {
    {
      // Set under the lock, so the thread cannot test the flag, miss the wake and sleep out its
      // patience. After the join nothing here touches the cancellable, and the caller may release
      // it.
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  // Must stay the last member: the thread starts during construction and uses the three above at
  // once.
  std::thread thread_;
};

// The watchdog's cancel and the bus's own timeouts count alike. Any other error leaves the
// service's state as it was, so a failed first connection is tried again by the next call.
bool timedOut(GError const* error) {
  return error && (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                   g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                   g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                   g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT));
}

// The first call reaches the service under a watchdog: connecting and
// opening a session are the service's own answers, never a prompt. Once it
// answered, its proxy bounds every later method call the same way (a
// prompt's wait is a signal, not a call, and is not bounded).
bool serviceAnswers() {
  Service const known = gService.load();
  if (known != Service::Unknown) return known == Service::Answering;
  GCancellable* cancellable = g_cancellable_new();
  GError* error = nullptr;
  SecretService* service = nullptr;
  {
    Watchdog watchdog(cancellable);
    service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
  }
  g_object_unref(cancellable);
  if (service) {
    g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(service), static_cast<gint>(gPatienceMs.load()));
    g_object_unref(service);
    gService.store(Service::Answering);
  } else if (timedOut(error)) {
    gService.store(Service::Silent);
  }
  if (error) g_error_free(error);
  return service != nullptr;
}

// A later call that ran out of patience makes the service silent too.
void noteError(GError* error) {
  if (timedOut(error)) gService.store(Service::Silent);
  // The error is freed here, so callers must look at it before they pass it on.
  if (error) g_error_free(error);
}

}  // namespace

bool SecretStore::silent() { return gService.load() == Service::Silent; }

void SecretStore::setPatience(std::chrono::milliseconds patience) { gPatienceMs.store(patience.count()); }

std::optional<std::string> SecretStore::read(std::string const& key) {
  if (!serviceAnswers()) return std::nullopt;
  GError* error = nullptr;
  // No cancellable is passed: an unlock prompt may stay open as long as the player needs. Null
  // means a missing item or an error.
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "account", key.c_str(), nullptr);
  noteError(error);
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);
  return out;
}

bool SecretStore::write(std::string const& key, std::string const& value) {
  if (!serviceAnswers()) return false;
  GError* error = nullptr;
  bool ok = false;
  if (value.empty()) {
    // False without an error only means there was no item: removed all the same.
    secret_password_clear_sync(schema(), nullptr, &error, "account", key.c_str(), nullptr);
    ok = error == nullptr;
  } else {
    // A dismissed unlock prompt answers false without an error: not kept.
    std::string const label = "Orvane " + key;
    ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                    &error, "account", key.c_str(), nullptr) != FALSE &&
         error == nullptr;
  }
  noteError(error);
  return ok;
}

struct KeyringQueue::Shared {
  // Both functions are set before the worker starts and then used by it alone, without the mutex,
  // which guards the lists, the count and the stop flag.
  KeyringQueue::Reader reader;
  KeyringQueue::Writer writer;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<std::function<void()>()>> jobs;
  std::deque<std::function<void()>> answers;
  int asked = 0;
  bool stopping = false;
};

KeyringQueue::KeyringQueue(Reader reader, Writer writer) : shared_(std::make_shared<Shared>()) {
  shared_->reader = std::move(reader);
  shared_->writer = std::move(writer);
  // The thread keeps what it uses alive: it may outlive the queue when the
  // keyring never answers.
  std::thread([s = shared_] {
    std::unique_lock lock(s->mutex);
    for (;;) {
      s->wake.wait(lock, [&] { return s->stopping || !s->jobs.empty(); });
      // Tested before the jobs are looked at, so a call not yet begun is never made.
      if (s->stopping) return;
      auto job = std::move(s->jobs.front());
      s->jobs.pop_front();
      // Unlocked while the keyring works; otherwise read(), write(), waiting() and deliver() would
      // block their caller behind an open prompt.
      lock.unlock();
      std::function<void()> answer = job();
      lock.lock();
      s->answers.push_back(std::move(answer));
    }
  }).detach();
}

KeyringQueue::~KeyringQueue() {
  {
    std::lock_guard lock(shared_->mutex);
    // No join follows, since a call may still be waiting for the player; the worker sees the flag
    // once that call returns.
    shared_->stopping = true;
    shared_->jobs.clear();
    shared_->answers.clear();
  }
  shared_->wake.notify_all();
}

void KeyringQueue::read(std::string key, std::function<void(std::optional<std::string>)> done) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->asked;
    // A raw pointer, since the job sits inside the block it points to and a shared_ptr would make
    // a cycle. The worker's own reference keeps the block alive while the job runs.
    shared_->jobs.push_back([s = shared_.get(), key = std::move(key), done = std::move(done)]() -> std::function<void()> {
      std::optional<std::string> value = s->reader ? s->reader(key) : std::nullopt;
      return [done, value = std::move(value)] {
        if (done) done(value);
      };
    });
  }
  shared_->wake.notify_all();
}

void KeyringQueue::write(std::string key, std::string value, std::function<void(bool)> done) {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->asked;
    shared_->jobs.push_back(
        [s = shared_.get(), key = std::move(key), value = std::move(value), done = std::move(done)]() -> std::function<void()> {
          bool const kept = s->writer && s->writer(key, value);
          return [done, kept] {
            if (done) done(kept);
          };
        });
  }
  shared_->wake.notify_all();
}

void KeyringQueue::deliver() {
  for (;;) {
    std::function<void()> answer;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->answers.empty()) return;
      // Taken out under the lock but run after it, so a callback may itself call read() or
      // write(), which take the same mutex. Answers that arrive meanwhile are picked up by the
      // loop.
      answer = std::move(shared_->answers.front());
      shared_->answers.pop_front();
      // Counted down before the callback runs: with two calls asked for, waiting() is already 1
      // inside the first callback.
      --shared_->asked;
    }
    answer();
  }
}

int KeyringQueue::waiting() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->asked;
}

int readInto(std::function<std::optional<std::string>()> const& read, char* buffer, int capacity) {
  std::optional<std::string> const value = read ? read() : std::nullopt;
  if (!value || value->empty()) return 0;
  if (value->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  // A 10-byte value with a capacity of 4 returns 10 and copies nothing, so the caller can come
  // again with room for 10.
  int const length = static_cast<int>(value->size());
  if (buffer && length <= capacity) std::memcpy(buffer, value->data(), value->size());
  return length;
}

}  // namespace orv::desktop
