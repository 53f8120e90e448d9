/*
 * Stands in for the system's audio devices, with callbacks that run on whatever thread calls pull
 * or feed. A device that opens enters itself in playing_ or capturing_ under the name it was asked
 * for, where pull, feed and the queries look it up. A callback runs under two locks, the
 * registry's first and then the device's own calls_. Destroying a device takes its entry out,
 * which waits for a call in progress, so the device cannot go away under its callback.
 */
#include "audio/fake_backend.h"

namespace orv::audio {

// What both kinds of fake device share: the name, whether start() succeeds,
// the period, and the callback, which runs only while started and under the
// device's own lock, like the device lock of a real system.
template <typename Interface, typename Call, typename Frames>
class FakeEndpoint : public Interface {
 public:
  // `key` is the name the caller opened, empty for the default device, and finds the device in the
  // registry; `name` is what name() reports.
  FakeEndpoint(std::string key, std::string name, bool starts, unsigned period, Call callback, void* user)
      : key_(std::move(key)),
        name_(std::move(name)),
        starts_(starts),
        period_(period),
        callback_(callback),
        user_(user) {}

  bool start() override {
    std::lock_guard lock(calls_);
    started_ = starts_;
    return started_;
  }
  std::string const& name() const override { return name_; }

  // Runs the callback on `frames`; false when the device is not started.
  bool call(Frames frames, unsigned count) {
    // Held through the callback, so stop() and lock() return only once it is over. calls_ is not
    // recursive: a callback must not start, stop or lock its own device.
    std::lock_guard lock(calls_);
    if (!started_) return false;
    callback_(user_, frames, count);
    return true;
  }
  bool started() {
    std::lock_guard lock(calls_);
    return started_;
  }

 protected:
  std::string const key_;
  std::string const name_;
  bool const starts_;
  unsigned const period_;
  Call const callback_;
  void* const user_;
  std::mutex calls_;
  bool started_ = false;
};

class FakeBackend::FakeDevice final
    : public FakeEndpoint<PlaybackDevice, DeviceBackend::Callback, float*> {
 public:
  FakeDevice(FakeBackend& backend, std::string key, std::string name, bool starts, unsigned period,
             Callback callback, void* user)
      : FakeEndpoint(std::move(key), std::move(name), starts, period, callback, user), backend_(backend) {
    backend_.playing_.add(key_, this);
  }

  ~FakeDevice() override {
    // Waits for a running callback; remove() then waits until no pull or query holds the device,
    // before its members go.
    stop();
    backend_.playing_.remove(key_);
  }

  void stop() override {
    std::lock_guard lock(calls_);
    started_ = false;
  }
  void lock() override {
    // Counted before the wait, so deviceLocks() moves even while a callback holds calls_. Until
    // unlock() the caller must not open, close or look up playback devices: a pull may hold the
    // registry while it waits for calls_, and both would hang.
    backend_.deviceLocks_.fetch_add(1);
    calls_.lock();
  }
  void unlock() override { calls_.unlock(); }

  unsigned period() const { return period_; }

 private:
  FakeBackend& backend_;
};

class FakeBackend::FakeCapture final
    : public FakeEndpoint<CaptureDevice, DeviceBackend::CaptureCallback, float const*> {
 public:
  FakeCapture(FakeBackend& backend, std::string key, std::string name, bool starts, unsigned rate,
              unsigned channels, unsigned period, CaptureCallback callback, void* user)
      : FakeEndpoint(std::move(key), std::move(name), starts, period, callback, user),
        backend_(backend),
        rate_(rate),
        channels_(channels) {
    backend_.capturing_.add(key_, this);
  }

  // Like a real device: once this returns, no callback runs.
  ~FakeCapture() override { backend_.capturing_.remove(key_); }

  unsigned channels() const override { return channels_; }
  unsigned rate() const override { return rate_; }
  unsigned period() const override { return period_; }

 private:
  FakeBackend& backend_;
  unsigned const rate_;
  unsigned const channels_;
};

FakeBackend::Device const* FakeBackend::find(std::string const& name, bool capture) const {
  // The parameter hides the member, hence this->capture. Of entries with the same name the first
  // wins.
  for (Device const& d : capture ? this->capture : playback)
    if (d.name == name) return &d;
  return nullptr;
}

std::vector<float> FakeBackend::pull(std::string const& name, unsigned frames) {
  return playing_.with(name, std::vector<float>{}, [frames](FakeDevice& device) {
    // Two floats a frame, so 256 frames give 512. Cleared when the device is not started, which
    // the caller cannot tell from no device.
    std::vector<float> out(std::size_t{frames} * 2);
    if (!device.call(out.data(), frames)) out.clear();
    return out;
  });
}

bool FakeBackend::pull(std::string const& name, float* out, unsigned frames) {
  return playing_.with(name, false, [&](FakeDevice& device) { return device.call(out, frames); });
}

bool FakeBackend::isOpen(std::string const& name) const {
  return playing_.with(name, false, [](FakeDevice&) { return true; });
}

unsigned FakeBackend::periodOf(std::string const& name) const {
  return playing_.with(name, 0u, [](FakeDevice& device) { return device.period(); });
}

std::optional<std::vector<std::string>> FakeBackend::devices(bool capture) {
  // No list at all differs from an empty one, which means that no devices are set up.
  if (!available) return std::nullopt;
  std::vector<std::string> names;
  for (Device const& d : capture ? this->capture : playback) names.push_back(d.name);
  return names;
}

std::optional<DeviceFormat> FakeBackend::defaultFormat(bool capture) {
  // The capture side reads its own field; defaultCapture.format plays no part here.
  return capture ? defaultCaptureFormat : defaultPlayback.format;
}

std::optional<DeviceFormat> FakeBackend::format(std::string const& name, bool capture) {
  Device const* d = find(name, capture);
  // Nothing both for an unknown name and for a device without a set format.
  return d ? d->format : std::nullopt;
}

std::unique_ptr<PlaybackDevice> FakeBackend::openPlayback(std::string const& name, unsigned,
                                                          unsigned periodFrames, Callback callback,
                                                          void* user) {
  // The empty name also stays the key, so a default device opened this way is pulled as "" and not
  // by its reported name.
  Device const* d = name.empty() ? &defaultPlayback : find(name, false);
  if (!available || !d || !d->opens) return nullptr;
  return std::make_unique<FakeDevice>(*this, name, d->name, d->starts, periodFrames, callback, user);
}

std::unique_ptr<CaptureDevice> FakeBackend::openCapture(std::string const& name, unsigned rate,
                                                        unsigned channels, unsigned periodFrames,
                                                        CaptureCallback callback, void* user) {
  Device const* d = name.empty() ? &defaultCapture : find(name, true);
  if (!available || !d || !d->opens || channels == 0) return nullptr;
  return std::make_unique<FakeCapture>(*this, name, d->name, d->starts, rate, channels, periodFrames, callback,
                                       user);
}

bool FakeBackend::feed(std::string const& name, float const* in, unsigned frames) {
  // The callback gets `in` itself, so it must hold frames times captureChannelsOf(name) floats:
  // 480 frames of 2 channels are 960.
  return capturing_.with(name, false, [&](FakeCapture& device) { return device.call(in, frames); });
}

unsigned FakeBackend::captureChannelsOf(std::string const& name) const {
  return capturing_.with(name, 0u, [](FakeCapture& device) { return device.channels(); });
}

bool FakeBackend::isCapturing(std::string const& name) const {
  // Needs a successful start(), while isOpen() is content with an opened playback device.
  return capturing_.with(name, false, [](FakeCapture& device) { return device.started(); });
}

}  // namespace orv::audio
