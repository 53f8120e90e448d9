#include "net/transport.h"

#include <optional>
#include <utility>

#include "base/take_front.h"

namespace orv::net {

void Transport::sendBinary(std::string const&) {}

bool Transport::poll(Event& out) {
  std::lock_guard lock(queueMutex_);
  if (!takeFront(events_, out)) return false;
  queuedBytes_ -= out.text.size();
  return true;
}

std::size_t Transport::queuedBytes() {
  std::lock_guard lock(queueMutex_);
  return queuedBytes_;
}

void Transport::setBinaryHandler(std::function<void(std::string_view)> handler) {
  std::lock_guard lock(handlerMutex_);
  binaryHandler_ = std::move(handler);
}

void Transport::deliverBinary(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxBinaryFrame) return;
  std::lock_guard lock(handlerMutex_);
  if (binaryHandler_) binaryHandler_(bytes);
}

void Transport::pushEvent(Event event) {
  // Freed after the lock is let go, so the core thread never waits on it;
  // made only then, as an empty deque already allocates.
  std::optional<std::deque<Event>> dropped;
  std::lock_guard lock(queueMutex_);
  if (overflowed_) return;
  if (event.kind == 1 && queuedBytes_ + event.text.size() > kMaxQueuedBytes) {
    overflowed_ = true;
    dropped.emplace().swap(events_);
    queuedBytes_ = 0;
    event = Event{2, kFloodReason};
  }
  queuedBytes_ += event.text.size();
  events_.push_back(std::move(event));
}

void Transport::dropEvents() {
  std::deque<Event> dropped;
  std::lock_guard lock(queueMutex_);
  dropped.swap(events_);
  queuedBytes_ = 0;
  overflowed_ = false;
}

std::size_t Transport::queuedEvents() {
  std::lock_guard lock(queueMutex_);
  return events_.size();
}

}  // namespace orv::net
