// The sending half of voice chat: the microphone, the encoder, the monitor
// feed, the send queue and the sending thread.

#include <algorithm>

#include "base/log.h"
#include "voice/voice_chat.h"
#include "voice/voice_frame.h"

namespace orv {

bool VoiceChat::setMicOpen(bool open) {
  if (open == micOpen.load()) return true;
  if (open) {
    // A microphone that reports open while nothing can leave would mislead.
    if (!transport_.sendsBinary()) {
      log::write("voice: the host cannot send voice, the microphone stays closed");
      return false;
    }
    if (!startCapture()) return false;
    micOpen.store(true);
    log::write("voice: microphone open");
    return true;
  }
  micOpen.store(false);
  if (!monitorOn.load()) stopCapture();
  log::write("voice: microphone closed");
  return true;
}

bool VoiceChat::setMonitor(bool on) {
  if (on == monitorOn.load()) return true;
  std::shared_ptr<Stream> old;
  if (on) {
    if (!startCapture()) return false;
    old = makeStream("", 0.0f, 1.0f);
  } else {
    monitorOn.store(false);
    if (!micOpen.load()) stopCapture();
  }
  {
    std::lock_guard lock(monitorMutex_);
    old.swap(monitor_);
  }
  if (on) monitorOn.store(true);
  // `old` (the stream replaced or dropped) ends here, outside the lock.
  return true;
}

bool VoiceChat::startCapture() {
  if (device_) return true;
  if (!encoder_) {
    encoder_ = voice::makeEncoder();
    if (!encoder_) return false;
  }
  if (!engine_.isReady()) return false;

  std::string name;
  unsigned int channels = 0;
  bool const found = engine_.findInput(inputId, &name, &channels);
  if (!inputId.empty() && !found)
    log::write("voice: the chosen microphone is gone, the system's default instead");
  if (!found) name.clear();
  unsigned const wanted = channels == 0 ? 1 : std::min(channels, 254u);
  device_ = engine_.openInput(name, wanted, &VoiceChat::captureCallback, this);
  if (!device_) {
    log::write("voice: no microphone");
    return false;
  }
  // The capture thread reads these only once the device has started.
  pendingCount_ = 0;
  channels_ = device_->channels() ? device_->channels() : 1;
  channel_ = static_cast<unsigned>(std::clamp(inputChannel, 0, static_cast<int>(channels_) - 1));
  log::write("voice: microphone \"" + device_->name() + "\", channel " + std::to_string(channel_ + 1) + " of " +
             std::to_string(channels_));
  if (!device_->start()) {
    device_.reset();
    log::write("voice: the microphone would not start");
    return false;
  }
  log::write("voice: capture, " + device_->name() + ", period " + std::to_string(device_->period()) +
             " frames at " + std::to_string(device_->rate()) + " Hz");
  return true;
}

// Closing the device waits for its thread: no lock of ours is held here.
void VoiceChat::stopCapture() {
  if (!device_) return;
  device_.reset();
  log::write("voice: capture stopped");
}

void VoiceChat::captureCallback(void* user, float const* in, unsigned frames) {
  if (in) static_cast<VoiceChat*>(user)->onCapture(in, frames);
}

void VoiceChat::onCapture(float const* samples, unsigned frames) {
  if ((!micOpen.load() && !monitorOn.load()) || !encoder_) return;
  float const gain = micGain.load(std::memory_order_acquire);
  unsigned const step = channels_;
  float const* s = samples + channel_;
  for (unsigned i = 0; i < frames; ++i, s += step) {
    float v = *s;
    if (gain != 1.0f) v = std::clamp(v * gain, -1.0f, 1.0f);
    pending_[pendingCount_++] = v;
    if (pendingCount_ == pending_.size()) {
      encodeFrame();
      pendingCount_ = 0;
    }
  }
}

// One 10 ms frame of pending_: heard by oneself when monitoring, queued for
// the room when the microphone is open. Silence under discontinuous
// transmission (packets of 1 or 2 bytes) is never sent and takes no number.
void VoiceChat::encodeFrame() {
  unsigned char frame[voice::kHeaderBytes + voice::kMaxPacket];
  unsigned char* packet = frame + voice::kHeaderBytes;
  int const length = voice::encode(*encoder_, pending_.data(), packet);
  if (length < 1) return;
  if (monitorOn.load()) {
    std::lock_guard lock(monitorMutex_);
    if (monitor_ && monitor_->decoder) {
      int const made = voice::decode(*monitor_->decoder, packet, length, monitorPcm_.data());
      if (made > 0) monitor_->push(monitorPcm_.data(), made);
    }
  }
  if (length >= 3 && inRoom.load() && micOpen.load()) {
    queue_.put(frame, voice::frameAround(sequence, frame, static_cast<std::size_t>(length)));
    ++sequence;
  }
}

void VoiceChat::sendLoop() {
  std::string frame;
  frame.reserve(voice::SendQueue::kSlotBytes);
  while (queue_.take(frame)) transport_.sendBinary(frame);
}

}  // namespace orv
