#pragma once
// Taking the oldest item of a queue the way every event queue here hands
// out its items: moved out, false when there is none.

#include <deque>
#include <utility>

namespace orv {

template <typename T>
bool takeFront(std::deque<T>& queue, T& out) {
  if (queue.empty()) return false;
  out = std::move(queue.front());
  queue.pop_front();
  return true;
}

}  // namespace orv
