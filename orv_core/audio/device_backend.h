#pragma once
// The audio system of the machine, behind a small interface: playback and
// capture devices, their preferred formats, playback devices that call back
// for float stereo frames and capture devices that call back with what they
// recorded. SdlBackend is the real one; FakeBackend lets
// tests pull mixes by hand.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::audio {

// A device's preferred format; rate 0 means any rate.
struct DeviceFormat {
  unsigned rate = 0;
  unsigned channels = 0;
};

class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;
  // Starts the callbacks; false when the device would not start.
  virtual bool start() = 0;
  // Stops the callbacks; when this returns, no callback is running.
  virtual void stop() = 0;
  // Waits for a callback in progress to return and keeps the next one from
  // starting until unlock.
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual std::string const& name() const = 0;
};

// An open capture device. Destroying it stops the callbacks: when the
// destructor returns, no callback is running or will run.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Starts the callbacks; false when the device would not start.
  virtual bool start() = 0;
  virtual std::string const& name() const = 0;
  // What the device actually delivers.
  virtual unsigned channels() const = 0;
  virtual unsigned rate() const = 0;
  virtual unsigned period() const = 0;  // frames per callback
};

class DeviceBackend {
 public:
  // Audio thread: fill `frames` interleaved stereo float frames.
  using Callback = void (*)(void* user, float* out, unsigned frames);
  // Capture thread: `frames` interleaved float frames of the device's
  // channel count, valid during the call only.
  using CaptureCallback = void (*)(void* user, float const* in, unsigned frames);

  virtual ~DeviceBackend() = default;

  // Starts the audio system; false when there is none.
  virtual bool open() = 0;
  // Device names in the system's order; nothing when they cannot be listed.
  virtual std::optional<std::vector<std::string>> devices(bool capture) = 0;
  // The preferred format of the default device, or of the named one;
  // nothing when the system cannot tell.
  virtual std::optional<DeviceFormat> defaultFormat(bool capture) = 0;
  virtual std::optional<DeviceFormat> format(std::string const& name, bool capture) = 0;
  // Opens (not starts) a playback device for 2-channel float frames at
  // `rate`, asking for periods of `periodFrames`; an empty name is the
  // default device. Null when it would not open.
  virtual std::unique_ptr<PlaybackDevice> openPlayback(std::string const& name, unsigned rate,
                                                       unsigned periodFrames, Callback callback,
                                                       void* user) = 0;
  // Opens (not starts) a capture device for float frames of `channels` at
  // `rate`, asking for periods of `periodFrames`; an empty name is the
  // default device. Null when it would not open.
  virtual std::unique_ptr<CaptureDevice> openCapture(std::string const& name, unsigned rate,
                                                     unsigned channels, unsigned periodFrames,
                                                     CaptureCallback callback, void* user) = 0;
};

// A device id's text form: the lower-case hexadecimal bytes of the device's
// name (its id bytes here), two digits a byte.
std::string deviceIdText(std::string const& name);

}  // namespace orv::audio
