/*
 * Runs a question loop on a detached thread that stores each answer in Shared, where read() picks
 * it up under the mutex. One condition variable carries askAgain() and the stop to the thread, and
 * its end back to the destructor.
 */
#include "asked_aside.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::shell {

namespace {
std::atomic<bool> leftBehind{false};
}  // namespace

struct AskedAside::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<RepeatSettings> answer;
  bool again = false;
  bool stop = false;
  bool ended = false;
};

AskedAside::AskedAside(std::unique_ptr<RepeatSource> source, std::chrono::milliseconds every)
    : shared_(std::make_shared<Shared>()) {
  // The thread owns the source and shares only the answer, so that it may
  // outlive this object while a question hangs.
  std::thread([shared = shared_, source = std::move(source), every] {
    std::unique_lock lock(shared->mutex);
    while (!shared->stop) {
      // Cleared before the question, so an askAgain() that comes while it runs skips the following
      // wait and a fresh question is asked.
      shared->again = false;
      lock.unlock();
      std::optional<RepeatSettings> const got = source->read();  // may hang: no lock held
      lock.lock();
      shared->answer = got;
      shared->wake.wait_for(lock, every, [&] { return shared->again || shared->stop; });
    }
    shared->ended = true;
    shared->wake.notify_all();
  }).detach();
}

AskedAside::~AskedAside() {
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->wake.notify_all();
  // The lock is released while waiting, so the thread can set `ended`; after 200 ms it is left
  // running with its own hold on Shared.
  if (!shared_->wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return shared_->ended; }))
    leftBehind = true;
}

bool AskedAside::anyLeftBehind() { return leftBehind; }

std::optional<RepeatSettings> AskedAside::read() {
  std::lock_guard lock(shared_->mutex);
  return shared_->answer;
}

void AskedAside::askAgain() {
  std::lock_guard lock(shared_->mutex);
  shared_->again = true;
  shared_->wake.notify_all();
}

}  // namespace orv::shell
