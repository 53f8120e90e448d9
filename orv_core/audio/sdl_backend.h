#pragma once
// The machine's audio system through SDL2. SDL has no device ids: a device
// is known by its name. Devices play 2-channel float frames at the asked
// rate; SDL converts when the hardware wants something else. Capture
// devices deliver float frames of the asked rate and channel count the same
// way.

#include "audio/device_backend.h"

namespace orv::audio {

class SdlBackend final : public DeviceBackend {
 public:
  SdlBackend() = default;
  ~SdlBackend() override;

  bool open() override;
  std::optional<std::vector<std::string>> devices(bool capture) override;
  std::optional<DeviceFormat> defaultFormat(bool capture) override;
  std::optional<DeviceFormat> format(std::string const& name, bool capture) override;
  std::unique_ptr<PlaybackDevice> openPlayback(std::string const& name, unsigned rate,
                                               unsigned periodFrames, Callback callback,
                                               void* user) override;
  std::unique_ptr<CaptureDevice> openCapture(std::string const& name, unsigned rate, unsigned channels,
                                             unsigned periodFrames, CaptureCallback callback,
                                             void* user) override;

 private:
  bool opened_ = false;
};

}  // namespace orv::audio
