#include "audio/fake_backend.h"

namespace orv::audio {

class FakeBackend::FakeDevice final : public PlaybackDevice {
 public:
  FakeDevice(FakeBackend& backend, std::string key, std::string name, bool starts, unsigned period,
             Callback callback, void* user)
      : backend_(backend),
        key_(std::move(key)),
        name_(std::move(name)),
        starts_(starts),
        period_(period),
        callback_(callback),
        user_(user) {
    std::lock_guard lock(backend_.lock_);
    backend_.open_[key_] = this;
  }

  ~FakeDevice() override {
    stop();
    std::lock_guard lock(backend_.lock_);
    backend_.open_.erase(key_);
  }

  bool start() override {
    std::lock_guard lock(calls_);
    started_ = starts_;
    return started_;
  }
  void stop() override {
    std::lock_guard lock(calls_);
    started_ = false;
  }
  void lock() override { calls_.lock(); }
  void unlock() override { calls_.unlock(); }
  std::string const& name() const override { return name_; }

  unsigned period() const { return period_; }

  bool pull(float* out, unsigned frames) {
    std::lock_guard lock(calls_);
    if (!started_) return false;
    callback_(user_, out, frames);
    return true;
  }

 private:
  FakeBackend& backend_;
  std::string key_;
  std::string name_;
  bool starts_;
  unsigned period_;
  Callback callback_;
  void* user_;
  std::mutex calls_;  // held while a callback runs, like the device lock of a real system
  bool started_ = false;
};

class FakeBackend::FakeCapture final : public CaptureDevice {
 public:
  FakeCapture(FakeBackend& backend, std::string key, std::string name, bool starts, unsigned rate,
              unsigned channels, unsigned period, CaptureCallback callback, void* user)
      : backend_(backend),
        key_(std::move(key)),
        name_(std::move(name)),
        starts_(starts),
        rate_(rate),
        channels_(channels),
        period_(period),
        callback_(callback),
        user_(user) {
    std::lock_guard lock(backend_.captureLock_);
    backend_.capturing_[key_] = this;
  }

  // Like a real device: once this returns, no callback runs.
  ~FakeCapture() override {
    std::lock_guard lock(backend_.captureLock_);
    backend_.capturing_.erase(key_);
  }

  bool start() override {
    std::lock_guard lock(calls_);
    started_ = starts_;
    return started_;
  }
  std::string const& name() const override { return name_; }
  unsigned channels() const override { return channels_; }
  unsigned rate() const override { return rate_; }
  unsigned period() const override { return period_; }

  bool feed(float const* in, unsigned frames) {
    std::lock_guard lock(calls_);
    if (!started_) return false;
    callback_(user_, in, frames);
    return true;
  }
  bool started() {
    std::lock_guard lock(calls_);
    return started_;
  }

 private:
  FakeBackend& backend_;
  std::string key_;
  std::string name_;
  bool starts_;
  unsigned rate_;
  unsigned channels_;
  unsigned period_;
  CaptureCallback callback_;
  void* user_;
  std::mutex calls_;
  bool started_ = false;
};

FakeBackend::Device const* FakeBackend::find(std::string const& name, bool capture) const {
  for (Device const& d : capture ? this->capture : playback)
    if (d.name == name) return &d;
  return nullptr;
}

std::vector<float> FakeBackend::pull(std::string const& name, unsigned frames) {
  std::lock_guard lock(lock_);
  auto found = open_.find(name);
  if (found == open_.end()) return {};
  std::vector<float> out(std::size_t{frames} * 2);
  if (!found->second->pull(out.data(), frames)) return {};
  return out;
}

bool FakeBackend::pull(std::string const& name, float* out, unsigned frames) {
  std::lock_guard lock(lock_);
  auto found = open_.find(name);
  return found != open_.end() && found->second->pull(out, frames);
}

bool FakeBackend::isOpen(std::string const& name) const {
  std::lock_guard lock(lock_);
  return open_.count(name) != 0;
}

unsigned FakeBackend::periodOf(std::string const& name) const {
  std::lock_guard lock(lock_);
  auto found = open_.find(name);
  return found == open_.end() ? 0 : found->second->period();
}

std::optional<std::vector<std::string>> FakeBackend::devices(bool capture) {
  if (!available) return std::nullopt;
  std::vector<std::string> names;
  for (Device const& d : capture ? this->capture : playback) names.push_back(d.name);
  return names;
}

std::optional<DeviceFormat> FakeBackend::defaultFormat(bool capture) {
  return capture ? defaultCaptureFormat : defaultPlayback.format;
}

std::optional<DeviceFormat> FakeBackend::format(std::string const& name, bool capture) {
  Device const* d = find(name, capture);
  return d ? d->format : std::nullopt;
}

std::unique_ptr<PlaybackDevice> FakeBackend::openPlayback(std::string const& name, unsigned,
                                                          unsigned periodFrames, Callback callback,
                                                          void* user) {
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
  std::lock_guard lock(captureLock_);
  auto found = capturing_.find(name);
  return found != capturing_.end() && found->second->feed(in, frames);
}

unsigned FakeBackend::captureChannelsOf(std::string const& name) const {
  std::lock_guard lock(captureLock_);
  auto found = capturing_.find(name);
  return found == capturing_.end() ? 0 : found->second->channels();
}

bool FakeBackend::isCapturing(std::string const& name) const {
  std::lock_guard lock(captureLock_);
  auto found = capturing_.find(name);
  return found != capturing_.end() && found->second->started();
}

}  // namespace orv::audio
