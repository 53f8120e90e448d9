#include "net/transport.h"

#include <utility>

#include "base/take_front.h"

namespace orv::net {

void Transport::sendBinary(std::string const&) {}

bool Transport::poll(Event& out) {
  std::lock_guard lock(queueMutex_);
  return takeFront(events_, out);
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
  std::lock_guard lock(queueMutex_);
  events_.push_back(std::move(event));
}

void Transport::dropEvents() {
  std::lock_guard lock(queueMutex_);
  events_.clear();
}

std::size_t Transport::queuedEvents() {
  std::lock_guard lock(queueMutex_);
  return events_.size();
}

}  // namespace orv::net
