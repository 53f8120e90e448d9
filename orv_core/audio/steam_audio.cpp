/*
 * Finds the Steam Audio library at run time, looks up its functions by name and wraps them for
 * binaural rendering. The first create call loads the library and records the outcome for the
 * whole process; later calls reuse it, and each success has its own context and HRTF. Effects are
 * made from that pair and must be released before the SteamAudio that made them goes.
 */
#include "audio/steam_audio.h"

#include <dlfcn.h>

#include <array>
#include <system_error>

#include "base/log.h"

namespace orv {

namespace {

#if defined(__APPLE__)
constexpr char const* kLibraryFile = "libphonon.dylib";
#else
constexpr char const* kLibraryFile = "libphonon.so";
#endif

struct Functions {
  phonon::ContextCreate contextCreate;
  phonon::ContextRelease contextRelease;
  phonon::HrtfCreate hrtfCreate;
  phonon::HrtfRelease hrtfRelease;
  phonon::BinauralEffectCreate effectCreate;
  phonon::BinauralEffectRelease effectRelease;
  phonon::BinauralEffectReset effectReset;
  phonon::BinauralEffectApply effectApply;
};

// In the order of Functions.
constexpr std::array<char const*, 8> kNames = {
    "iplContextCreate",        "iplContextRelease",        "iplHRTFCreate",
    "iplHRTFRelease",          "iplBinauralEffectCreate",  "iplBinauralEffectRelease",
    "iplBinauralEffectReset",  "iplBinauralEffectApply",
};

enum class Status { NotTried, Failed, Loaded };

// The process's one load of the library (main thread only).
Status gStatus = Status::NotTried;
// Filled once, before the first SteamAudio exists, and not changed afterwards, so the audio thread
// can read it without a lock.
Functions gFunctions{};

// F has to be the type that belongs to the name: dlsym returns a bare address, and the compiler
// cannot check the cast.
template <class F>
F symbol(void* library, char const* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

void loadLibrary(std::filesystem::path const& programDir) {
  // Set before the search, so that an early return leaves the load marked as failed and create
  // does not search again.
  gStatus = Status::Failed;
  // Where a program's own library lives: beside it (a player's copy), then
  // its prefix's private library folder (/usr/games -> /usr/lib/orvane).
  for (auto const& file : {programDir / kLibraryFile, programDir / ".." / "lib" / "orvane" / kLibraryFile}) {
    // A full path, so that the loader never searches its own folders.
    std::error_code error;
    auto path = std::filesystem::absolute(file, error);
    if (error) continue;
    // RTLD_NOW resolves the library's function references here, so a missing one fails the load
    // and not a later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    // The names are checked before the table is filled, so Loaded means that it holds no null
    // pointer. A library that opens but lacks a name ends the search: the second folder is not
    // tried.
    for (char const* name : kNames) {
      if (!dlsym(library, name)) {
        log::write("audio: Steam Audio incomplete, plain pan");
        return;
      }
    }
    gFunctions = Functions{
        symbol<phonon::ContextCreate>(library, kNames[0]),
        symbol<phonon::ContextRelease>(library, kNames[1]),
        symbol<phonon::HrtfCreate>(library, kNames[2]),
        symbol<phonon::HrtfRelease>(library, kNames[3]),
        symbol<phonon::BinauralEffectCreate>(library, kNames[4]),
        symbol<phonon::BinauralEffectRelease>(library, kNames[5]),
        symbol<phonon::BinauralEffectReset>(library, kNames[6]),
        symbol<phonon::BinauralEffectApply>(library, kNames[7]),
    };
    gStatus = Status::Loaded;
    return;
  }
  log::write("audio: Steam Audio not found, plain pan");
}

}  // namespace

struct SteamAudio::Renderer {
  Functions const* functions = nullptr;
  phonon::Context context = nullptr;
  phonon::Hrtf hrtf = nullptr;
  phonon::AudioSettings audio{};
};

SteamAudio::SteamAudio(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

// The HRTF was made from the context, so it goes first.
SteamAudio::~SteamAudio() {
  Functions const& f = *renderer_->functions;
  if (renderer_->hrtf) f.hrtfRelease(&renderer_->hrtf);
  if (renderer_->context) f.contextRelease(&renderer_->context);
}

std::unique_ptr<SteamAudio> SteamAudio::create(std::filesystem::path const& programDir, unsigned rate) {
  if (gStatus == Status::NotTried) loadLibrary(programDir);
  if (gStatus != Status::Loaded || rate == 0) return nullptr;

  auto r = std::make_unique<Renderer>();
  r->functions = &gFunctions;
  phonon::ContextSettings contextSettings{phonon::kVersion, nullptr, nullptr, nullptr, 0, 0};
  if (gFunctions.contextCreate(&contextSettings, &r->context) != phonon::kSuccess ||
      !r->context) {
    log::write("audio: Steam Audio refused to start, plain pan");
    return nullptr;
  }
  r->audio = phonon::AudioSettings{rate, kFrames};
  phonon::HrtfSettings hrtfSettings{phonon::kHrtfDefault, nullptr, nullptr, 0, 1.0f,
                                    phonon::kHrtfNormaliseNone};
  if (gFunctions.hrtfCreate(r->context, &r->audio, &hrtfSettings, &r->hrtf) != phonon::kSuccess ||
      !r->hrtf) {
    r->hrtf = nullptr;
    // No SteamAudio owns the Renderer yet, and Renderer itself releases nothing, so the context is
    // released by hand.
    gFunctions.contextRelease(&r->context);
    log::write("audio: Steam Audio has no HRTF, plain pan");
    return nullptr;
  }
  return std::unique_ptr<SteamAudio>(new SteamAudio(std::move(r)));
}

std::string SteamAudio::describe() const {
  // The version is packed, with the major number from bit 16 up and a byte each for the other two:
  // 0x040801 reads as 4.8.1.
  return "Steam Audio " + std::to_string(phonon::kVersion >> 16) + "." +
         std::to_string((phonon::kVersion >> 8) & 0xff) + "." +
         std::to_string(phonon::kVersion & 0xff) + ", " +
         std::to_string(renderer_->audio.samplingRate) + " Hz, frames of " +
         std::to_string(renderer_->audio.frameSize);
}

phonon::BinauralEffect SteamAudio::createEffect() const {
  phonon::AudioSettings audio = renderer_->audio;
  phonon::BinauralEffectSettings settings{renderer_->hrtf};
  phonon::BinauralEffect effect = nullptr;
  if (renderer_->functions->effectCreate(renderer_->context, &audio, &settings, &effect) !=
      phonon::kSuccess)
    return nullptr;
  return effect;
}

// Nulls the caller's handle, so a second release through the same variable does nothing.
void SteamAudio::releaseEffect(phonon::BinauralEffect& effect) const {
  if (effect) renderer_->functions->effectRelease(&effect);
  effect = nullptr;
}

void SteamAudio::reset(phonon::BinauralEffect effect) const {
  renderer_->functions->effectReset(effect);
}

// The left and right outputs are separate runs of kFrames samples, not interleaved pairs. At 48000
// Hz one call covers 64 / 48000 s, about 1.3 ms.
void SteamAudio::render(phonon::BinauralEffect effect, phonon::Vector3 direction, float* in,
                        float* left, float* right) const {
  phonon::BinauralEffectParams params{direction, phonon::kInterpolateBilinear, 1.0f,
                                      renderer_->hrtf, nullptr};
  float* inChannels[1] = {in};
  float* outChannels[2] = {left, right};
  phonon::AudioBuffer input{1, kFrames, inChannels};
  phonon::AudioBuffer output{2, kFrames, outChannels};
  renderer_->functions->effectApply(effect, &params, &input, &output);
}

}  // namespace orv
