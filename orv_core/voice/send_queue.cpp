/*
 * Passes frames between threads through a ring under one mutex, where first_ and count_ together
 * give the next free slot.
 */
#include "voice/send_queue.h"

#include <algorithm>
#include <cstring>

namespace orv::voice {

void SendQueue::put(unsigned char const* frame, std::size_t length) {
  length = std::min(length, kSlotBytes);
  {
    std::lock_guard lock(mutex_);
    if (count_ == kSlots) {
      // With first_ at 3 and all 20 slots taken, first_ becomes 4 and the new frame lands in slot
      // (4 + 19) % 20 = 3, just freed.
      first_ = (first_ + 1) % kSlots;
      --count_;
    }
    Slot& slot = slots_[(first_ + count_) % kSlots];
    std::memcpy(slot.bytes.data(), frame, length);
    slot.length = length;
    ++count_;
  }
  ready_.notify_one();
}

bool SendQueue::take(std::string& out) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return stopping_ || count_ > 0; });
  // Checked before touching a slot, as stop() also wakes a take when nothing is queued.
  if (stopping_) return false;
  Slot const& slot = slots_[first_];
  out.assign(reinterpret_cast<char const*>(slot.bytes.data()), slot.length);
  first_ = (first_ + 1) % kSlots;
  --count_;
  return true;
}

void SendQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    count_ = 0;
  }
  ready_.notify_all();
}

std::size_t SendQueue::size() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace orv::voice
