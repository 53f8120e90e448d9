#pragma once
// The optional binaural renderer: Steam Audio, loaded at run time from beside
// the program or from the private library folder of its prefix (lib/orvane),
// once per process and never unloaded. Without the library (or when any step of starting it
// fails) there is no renderer and every panner pans plainly.
//
// create, describe and the effects' creation and release run on the main
// thread; reset and render run on the audio thread of the panner that owns
// the effect. The context and the HRTF are shared read-only by all panners.

#include <filesystem>
#include <memory>
#include <string>

#include "audio/phonon_api.h"

namespace orv {

class SteamAudio {
 public:
  // Frames rendered by one call of an effect.
  static constexpr unsigned kFrames = 64;

  // programDir: the program's folder; rate: the engine's sample rate. Empty
  // when the library is missing or incomplete, or the renderer will not start.
  static std::unique_ptr<SteamAudio> create(std::filesystem::path const& programDir, unsigned rate);
  ~SteamAudio();
  SteamAudio(SteamAudio const&) = delete;
  SteamAudio& operator=(SteamAudio const&) = delete;

  // "Steam Audio 4.8.1, 48000 Hz, frames of 64".
  std::string describe() const;

  // A binaural effect on the renderer's HRTF; null when it cannot be made.
  phonon::BinauralEffect createEffect() const;
  void releaseEffect(phonon::BinauralEffect& effect) const;

  // Clears an effect's history.
  void reset(phonon::BinauralEffect effect) const;
  // Renders kFrames mono samples arriving from `direction` into kFrames left
  // and kFrames right samples.
  void render(phonon::BinauralEffect effect, phonon::Vector3 direction, float* in, float* left,
              float* right) const;

 private:
  struct Renderer;
  explicit SteamAudio(std::unique_ptr<Renderer> renderer);

  std::unique_ptr<Renderer> renderer_;
};

}  // namespace orv
