#pragma once
// An audio system for tests: devices that a test lists and configures, and
// devices that never call back by themselves. A test pulls mixes from an
// open playback device and feeds blocks to a started capture device by
// hand, from any thread, so that nothing depends on a sound card or on
// real-time deadlines.

#include <atomic>
#include <map>
#include <mutex>

#include "audio/device_backend.h"

namespace orv::audio {

class FakeBackend final : public DeviceBackend {
 public:
  struct Device {
    std::string name;
    std::optional<DeviceFormat> format;
    bool opens = true;
    bool starts = true;
  };

  // Set up before the engine starts.
  bool available = true;  // whether open() succeeds
  std::vector<Device> playback;
  std::vector<Device> capture;
  Device defaultPlayback{"Default output", std::nullopt};
  Device defaultCapture{"Default microphone", std::nullopt};
  std::optional<DeviceFormat> defaultCaptureFormat;  // what defaultFormat(true) reports

  // Pulls `frames` stereo frames from the started device opened under
  // `name` ("" for the default device); empty when there is none.
  std::vector<float> pull(std::string const& name, unsigned frames);
  // The same into the caller's 2 * frames floats, allocating nothing; false
  // when there is no such started device.
  bool pull(std::string const& name, float* out, unsigned frames);
  bool isOpen(std::string const& name) const;
  // The period the device was opened with; 0 when it is not open.
  unsigned periodOf(std::string const& name) const;

  // Hands `frames` interleaved frames to the started capture device opened
  // under `name` ("" for the default), as its callback; false when there is
  // none. The frames have the channel count the device was opened with.
  bool feed(std::string const& name, float const* in, unsigned frames);
  // The channel count a capture device was opened with; 0 when not open.
  unsigned captureChannelsOf(std::string const& name) const;
  bool isCapturing(std::string const& name) const;
  // How often a playback device's own lock was taken from outside: the
  // engine does so to wait out a device that stopped calling back.
  unsigned deviceLocks() const { return deviceLocks_.load(); }

  bool open() override { return available; }
  std::optional<std::vector<std::string>> devices(bool capture) override;
  std::optional<DeviceFormat> defaultFormat(bool capture) override;
  std::optional<DeviceFormat> format(std::string const& name, bool capture) override;
  std::unique_ptr<PlaybackDevice> openPlayback(std::string const& name, unsigned rate,
                                               unsigned periodFrames, Callback callback,
                                               void* user) override;

  std::unique_ptr<CaptureDevice> openCapture(std::string const& name, unsigned rate, unsigned channels,
                                             unsigned periodFrames, CaptureCallback callback,
                                             void* user) override;

  class FakeDevice;
  class FakeCapture;

 private:
  friend class FakeDevice;
  friend class FakeCapture;
  Device const* find(std::string const& name, bool capture) const;

  // The open devices of one kind by the name they were opened under.
  template <typename Device>
  class Registry {
   public:
    void add(std::string const& key, Device* device) {
      std::lock_guard lock(lock_);
      open_[key] = device;
    }
    void remove(std::string const& key) {
      std::lock_guard lock(lock_);
      open_.erase(key);
    }
    // fn(device) under the lock for the device opened under `name`; `none`
    // when there is none.
    template <typename T, typename Fn>
    T with(std::string const& name, T none, Fn&& fn) const {
      std::lock_guard lock(lock_);
      auto found = open_.find(name);
      return found == open_.end() ? none : fn(*found->second);
    }

   private:
    mutable std::mutex lock_;
    std::map<std::string, Device*> open_;
  };

  std::atomic<unsigned> deviceLocks_{0};
  Registry<FakeDevice> playing_;
  // Apart from the playback devices', so that capture and mixing run side
  // by side as on a real system.
  Registry<FakeCapture> capturing_;
};

}  // namespace orv::audio
