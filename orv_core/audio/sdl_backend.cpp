#include "audio/sdl_backend.h"

#include <SDL2/SDL.h>

#include "audio/audio_diagnostics.h"
#include "base/log.h"

namespace orv::audio {

namespace {

std::optional<DeviceFormat> formatOf(SDL_AudioSpec const& spec) {
  if (spec.freq <= 0 && spec.channels == 0) return std::nullopt;
  return DeviceFormat{static_cast<unsigned>(spec.freq > 0 ? spec.freq : 0), spec.channels};
}

class SdlDevice final : public PlaybackDevice {
 public:
  SdlDevice(std::string name, DeviceBackend::Callback callback, void* user)
      : name_(std::move(name)), callback_(callback), user_(user) {}
  ~SdlDevice() override { stop(); }

  bool open(char const* name, unsigned rate, unsigned periodFrames) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(periodFrames);
    want.callback = &SdlDevice::feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    id_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    return id_ != 0;
  }

  bool start() override {
    SDL_PauseAudioDevice(id_, 0);
    return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING;
  }

  void stop() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    id_ = 0;
  }

  void lock() override { SDL_LockAudioDevice(id_); }
  void unlock() override { SDL_UnlockAudioDevice(id_); }
  std::string const& name() const override { return name_; }

 private:
  static void SDLCALL feed(void* user, Uint8* stream, int length) {
    auto* device = static_cast<SdlDevice*>(user);
    device->callback_(device->user_, reinterpret_cast<float*>(stream),
                      static_cast<unsigned>(length) / (2 * sizeof(float)));
  }

  std::string name_;
  DeviceBackend::Callback callback_;
  void* user_;
  SDL_AudioDeviceID id_ = 0;
};

}  // namespace

SdlBackend::~SdlBackend() {
  if (opened_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlBackend::open() {
  if (opened_) return true;
  routeAudioDiagnostics();
  opened_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!opened_) log::write(std::string("audio: the audio system would not start: ") + SDL_GetError());
  return opened_;
}

std::optional<std::vector<std::string>> SdlBackend::devices(bool capture) {
  if (!opened_) return std::nullopt;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  if (count < 0) return std::nullopt;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char const* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    names.emplace_back(name ? name : "");
  }
  return names;
}

std::optional<DeviceFormat> SdlBackend::defaultFormat(bool capture) {
  if (!opened_) return std::nullopt;
  char* name = nullptr;
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) != 0) return std::nullopt;
  SDL_free(name);
  return formatOf(spec);
}

std::optional<DeviceFormat> SdlBackend::format(std::string const& name, bool capture) {
  if (!opened_) return std::nullopt;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    char const* n = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    if (!n || name != n) continue;
    SDL_AudioSpec spec{};
    if (SDL_GetAudioDeviceSpec(i, capture ? 1 : 0, &spec) != 0) return std::nullopt;
    return formatOf(spec);
  }
  return std::nullopt;
}

std::unique_ptr<PlaybackDevice> SdlBackend::openPlayback(std::string const& name, unsigned rate,
                                                         unsigned periodFrames, Callback callback,
                                                         void* user) {
  if (!opened_) return nullptr;
  std::string shown = name;
  if (shown.empty()) {
    char* defaultName = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&defaultName, &spec, 0) == 0 && defaultName) shown = defaultName;
    SDL_free(defaultName);
    if (shown.empty()) shown = "default";
  }
  auto device = std::make_unique<SdlDevice>(shown, callback, user);
  if (!device->open(name.empty() ? nullptr : name.c_str(), rate, periodFrames)) return nullptr;
  return device;
}

}  // namespace orv::audio
