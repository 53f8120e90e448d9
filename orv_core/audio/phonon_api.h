#pragma once
// The calls into Steam Audio (libphonon, a C library loaded at run time) that
// the binaural renderer makes, with the structures they take. Only what the
// renderer uses is declared; the layouts follow the library's published C
// interface of version 4.8.

#include <cstddef>
#include <cstdint>

namespace orv::phonon {

// Opaque handles.
using Context = struct ContextObject*;
using Hrtf = struct HrtfObject*;
using BinauralEffect = struct BinauralEffectObject*;

using Error = std::int32_t;  // 0: success
constexpr Error kSuccess = 0;

constexpr std::uint32_t kVersion = (4u << 16) | (8u << 8) | 1u;  // 4.8.1

using LogFunction = void (*)(std::int32_t level, char const* message);
using AllocateFunction = void* (*)(std::size_t size, std::size_t alignment);
using FreeFunction = void (*)(void* block);

struct ContextSettings {
  std::uint32_t version;
  LogFunction log;
  AllocateFunction allocate;
  FreeFunction free;
  std::int32_t simdLevel;  // 0: the lowest
  std::int32_t flags;
};

struct AudioSettings {
  std::uint32_t samplingRate;
  std::uint32_t frameSize;
};

constexpr std::int32_t kHrtfDefault = 0;
constexpr std::int32_t kHrtfNormaliseNone = 0;

struct HrtfSettings {
  std::int32_t type;
  char const* sofaFileName;
  unsigned char const* sofaData;
  std::int32_t sofaDataSize;
  float volume;
  std::int32_t normalisation;
};

struct BinauralEffectSettings {
  Hrtf hrtf;
};

// The listener's frame: x to the right, y up, -z ahead.
struct Vector3 {
  float x, y, z;
};

constexpr std::int32_t kInterpolateBilinear = 1;

struct BinauralEffectParams {
  Vector3 direction;
  std::int32_t interpolation;
  float spatialBlend;
  Hrtf hrtf;
  float* peakDelays;
};

// Deinterleaved samples: data[channel][sample].
struct AudioBuffer {
  std::int32_t channels;
  std::int32_t samples;
  float** data;
};

// The eight functions, looked up by their names (iplContextCreate ...).
using ContextCreate = Error (*)(ContextSettings* settings, Context* context);
using ContextRelease = void (*)(Context* context);
using HrtfCreate = Error (*)(Context context, AudioSettings* audio, HrtfSettings* settings,
                             Hrtf* hrtf);
using HrtfRelease = void (*)(Hrtf* hrtf);
using BinauralEffectCreate = Error (*)(Context context, AudioSettings* audio,
                                       BinauralEffectSettings* settings, BinauralEffect* effect);
using BinauralEffectRelease = void (*)(BinauralEffect* effect);
using BinauralEffectReset = void (*)(BinauralEffect effect);
// Returns whether a tail remains; the renderer does not need it.
using BinauralEffectApply = std::int32_t (*)(BinauralEffect effect, BinauralEffectParams* params,
                                             AudioBuffer* in, AudioBuffer* out);

}  // namespace orv::phonon
