/*
 * Lists, describes and opens audio devices through SDL2 and passes their audio to plain function
 * callbacks. SdlBackend::open has to succeed first; until then the queries return nullopt and the
 * open calls null. A device object is built with its callback, opened, and stays paused until
 * start(). From then on SDL calls a static function on its own audio thread, which recovers the
 * object from the user pointer, turns the byte count into frames and forwards the block. Each
 * device object owns its SDL id and closes it when destroyed.
 */
#include "audio/sdl_backend.h"

#include <SDL2/SDL.h>

#include "audio/audio_diagnostics.h"
#include "base/log.h"

namespace orv::audio {

namespace {

// Nullopt only when both rate and channels are missing. A rate of 0 beside a channel count means
// the rate is unknown.
std::optional<DeviceFormat> formatOf(SDL_AudioSpec const& spec) {
  if (spec.freq <= 0 && spec.channels == 0) return std::nullopt;
  return DeviceFormat{static_cast<unsigned>(spec.freq > 0 ? spec.freq : 0), spec.channels};
}

class SdlDevice final : public PlaybackDevice {
 public:
  SdlDevice(std::string name, DeviceBackend::Callback callback, void* user)
      : name_(std::move(name)), callback_(callback), user_(user) {}
  // Closing waits for a running callback, so feed never sees a destroyed object.
  ~SdlDevice() override { stop(); }

  // A null name selects the default device. periodFrames has to fit 16 bits.
  bool open(char const* name, unsigned rate, unsigned periodFrames) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(periodFrames);
    want.callback = &SdlDevice::feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 permits no deviation from the request: SDL converts instead, so feed can count
    // on stereo float and `have` needs no check.
    id_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    return id_ != 0;
  }

  bool start() override {
    SDL_PauseAudioDevice(id_, 0);
    return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING;
  }

  // Closes the device rather than pausing it, so it can't be started again afterwards. Clearing
  // the id makes a second call, such as the destructor's, do nothing.
  void stop() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    id_ = 0;
  }

  // SDL holds this lock while it runs the callback, so feed does not run between lock() and
  // unlock().
  void lock() override { SDL_LockAudioDevice(id_); }
  void unlock() override { SDL_UnlockAudioDevice(id_); }
  std::string const& name() const override { return name_; }

 private:
  static void SDLCALL feed(void* user, Uint8* stream, int length) {
    auto* device = static_cast<SdlDevice*>(user);
    // The length is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
    device->callback_(device->user_, reinterpret_cast<float*>(stream),
                      static_cast<unsigned>(length) / (2 * sizeof(float)));
  }

  std::string name_;
  DeviceBackend::Callback callback_;
  void* user_;
  SDL_AudioDeviceID id_ = 0;
};

class SdlCapture final : public CaptureDevice {
 public:
  SdlCapture(std::string name, DeviceBackend::CaptureCallback callback, void* user)
      : name_(std::move(name)), callback_(callback), user_(user) {}
  // SDL_CloseAudioDevice returns once its thread has ended.
  ~SdlCapture() override {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
  }

  bool open(char const* name, unsigned rate, unsigned channels, unsigned periodFrames) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = static_cast<Uint16>(periodFrames);
    want.callback = &SdlCapture::take;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts everything to what was asked, the period included: with
    // SDL_AUDIO_ALLOW_SAMPLES_CHANGE, SDL 2.26's dummy capture hands the
    // callback a block longer than the buffer it fills.
    id_ = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    if (id_ == 0) return false;
    // Set while the device is still paused, because take divides by channels_ on the audio thread.
    channels_ = channels;
    rate_ = rate;
    // Taken from what SDL reports, while rate and channels are kept as asked.
    period_ = have.samples;
    return true;
  }

  bool start() override {
    SDL_PauseAudioDevice(id_, 0);
    return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING;
  }
  std::string const& name() const override { return name_; }
  unsigned channels() const override { return channels_; }
  unsigned rate() const override { return rate_; }
  unsigned period() const override { return period_; }

 private:
  static void SDLCALL take(void* user, Uint8* stream, int length) {
    auto* device = static_cast<SdlCapture*>(user);
    // 4096 bytes are 1024 mono frames or 512 stereo ones.
    device->callback_(device->user_, reinterpret_cast<float const*>(stream),
                      static_cast<unsigned>(length) / (device->channels_ * sizeof(float)));
  }

  std::string name_;
  DeviceBackend::CaptureCallback callback_;
  void* user_;
  SDL_AudioDeviceID id_ = 0;
  unsigned channels_ = 1;
  unsigned rate_ = 0;
  unsigned period_ = 0;
};

// The name of the system's default device, for the log; "default" when the
// system does not tell.
std::string defaultName(bool capture) {
  std::string shown;
  char* name = nullptr;
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) == 0 && name) shown = name;
  // SDL allocates the name for the caller. It has been copied by now, and freeing null does
  // nothing.
  SDL_free(name);
  return shown.empty() ? "default" : shown;
}

}  // namespace

// SDL counts subsystem starts, so this gives back only the one open() made and leaves other users
// of SDL audio in the process running.
SdlBackend::~SdlBackend() {
  if (opened_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlBackend::open() {
  if (opened_) return true;
  routeAudioDiagnostics();
  // Audio brings SDL's events, which would take SIGINT and SIGTERM for a
  // quit event nobody reads: the host's signals stay as the host set them,
  // and a host without handlers of its own still ends on Ctrl+C.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The hint above has to be set before SDL starts. On failure opened_ stays false, so a later
  // open() tries again.
  opened_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!opened_) log::write(std::string("audio: the audio system would not start: ") + SDL_GetError());
  return opened_;
}

// Nullopt means the list could not be had; an empty list means SDL reported no devices.
std::optional<std::vector<std::string>> SdlBackend::devices(bool capture) {
  if (!opened_) return std::nullopt;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  if (count < 0) return std::nullopt;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char const* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    // A device without a name keeps its place as an empty string, so positions match SDL's
    // indices.
    names.emplace_back(name ? name : "");
  }
  return names;
}

std::optional<DeviceFormat> SdlBackend::defaultFormat(bool capture) {
  if (!opened_) return std::nullopt;
  char* name = nullptr;
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) != 0) return std::nullopt;
  // Only the format is wanted here, but the name still has to be freed.
  SDL_free(name);
  return formatOf(spec);
}

// Searches the current list by name on each call; among devices of the same name the first one
// answers. A count of -1 skips the loop and ends in nullopt.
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
  auto device = std::make_unique<SdlDevice>(name.empty() ? defaultName(false) : name, callback, user);
  // An empty name reaches SDL as null, its default device; the name looked up above is only what
  // name() shows. The device comes back paused.
  if (!device->open(name.empty() ? nullptr : name.c_str(), rate, periodFrames)) return nullptr;
  return device;
}

std::unique_ptr<CaptureDevice> SdlBackend::openCapture(std::string const& name, unsigned rate,
                                                       unsigned channels, unsigned periodFrames,
                                                       CaptureCallback callback, void* user) {
  // The channel count is narrowed to 8 bits, where 256 would become 0, and take divides by it.
  if (!opened_ || channels == 0 || channels > 255) return nullptr;
  auto device = std::make_unique<SdlCapture>(name.empty() ? defaultName(true) : name, callback, user);
  // On failure the id is still 0, so the discarded object closes nothing.
  if (!device->open(name.empty() ? nullptr : name.c_str(), rate, channels, periodFrames)) return nullptr;
  return device;
}

}  // namespace orv::audio
