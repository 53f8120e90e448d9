#pragma once
// The voice frames waiting for the sending thread: a fixed ring of 20 slots
// of one frame each (3 header bytes and an Opus packet of up to 1000), so
// that queuing a frame never allocates. When all 20 wait (the connection is
// slower than the voice) the oldest is dropped: at most 200 ms queue up.
// One capture thread puts, one sending thread takes; the lock is held only
// to copy a frame in or out, never while sending.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace orv::voice {

class SendQueue {
 public:
  static constexpr std::size_t kSlots = 20;
  static constexpr std::size_t kSlotBytes = 1003;

  // Capture thread: queues a copy of the frame (longer frames are cut to a
  // slot) and wakes the sender.
  void put(unsigned char const* frame, std::size_t length);
  // Sending thread: waits for a frame and copies it into `out` (whose
  // capacity the caller keeps at kSlotBytes, so nothing is allocated); false
  // once stop() was called, whatever is still queued.
  bool take(std::string& out);
  // Main thread: wakes and ends every take; queued frames are dropped.
  void stop();

  // Any thread, for tests.
  std::size_t size() const;

 private:
  struct Slot {
    std::size_t length = 0;
    std::array<unsigned char, kSlotBytes> bytes{};
  };

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::array<Slot, kSlots> slots_;
  std::size_t first_ = 0;  // the oldest frame's slot
  std::size_t count_ = 0;
  bool stopping_ = false;
};

}  // namespace orv::voice
