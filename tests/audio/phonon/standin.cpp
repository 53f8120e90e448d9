// A stand-in for the binaural library, loaded by the tests in its place. It
// exports the functions that the renderer looks up, counts its objects,
// checks every argument against what the renderer is meant to pass, and
// renders in a way a test can check: each effect delays its input by one
// frame (its history, cleared by a reset) and gives each ear a gain that
// depends on the direction, asymmetrically so that the renderer's mirror
// image shows, halved for directions behind the listener.
//
// Built with PHONON_STANDIN_INCOMPLETE it lacks iplBinauralEffectApply.

#include <cmath>

#include "audio/phonon_api.h"
#include "standin_state.h"

namespace orv::phonon {
struct ContextObject {};
struct HrtfObject {
  std::uint32_t rate;
};
struct BinauralEffectObject {
  Hrtf hrtf;
  float history;
};
}  // namespace orv::phonon

using namespace orv::phonon;

namespace {

StandinState gState{};

void check(bool good) {
  if (!good) ++gState.badCalls;
}

}  // namespace

extern "C" {

StandinState* phonon_standin_state() { return &gState; }

Error iplContextCreate(ContextSettings* settings, Context* context) {
  check(settings && settings->version == kVersion && !settings->log && !settings->allocate &&
        !settings->free && settings->simdLevel == 0 && settings->flags == 0);
  if (gState.failContext) return 1;
  *context = new ContextObject;
  ++gState.contexts;
  return kSuccess;
}

void iplContextRelease(Context* context) {
  check(context && *context);
  delete *context;
  *context = nullptr;
  --gState.contexts;
}

Error iplHRTFCreate(Context context, AudioSettings* audio, HrtfSettings* settings, Hrtf* hrtf) {
  check(context && audio && audio->samplingRate > 0 && audio->frameSize == 64 && settings &&
        settings->type == kHrtfDefault && !settings->sofaFileName && !settings->sofaData &&
        settings->sofaDataSize == 0 && settings->volume == 1.0f &&
        settings->normalisation == kHrtfNormaliseNone);
  if (gState.failHrtf) return 1;
  *hrtf = new HrtfObject{audio->samplingRate};
  ++gState.hrtfs;
  return kSuccess;
}

void iplHRTFRelease(Hrtf* hrtf) {
  check(hrtf && *hrtf);
  delete *hrtf;
  *hrtf = nullptr;
  --gState.hrtfs;
}

Error iplBinauralEffectCreate(Context context, AudioSettings* audio,
                              BinauralEffectSettings* settings, BinauralEffect* effect) {
  check(context && audio && settings && settings->hrtf && audio->frameSize == 64 &&
        audio->samplingRate == settings->hrtf->rate);
  if (gState.failEffect) return 1;
  *effect = new BinauralEffectObject{settings->hrtf, 0.0f};
  ++gState.effects;
  return kSuccess;
}

void iplBinauralEffectRelease(BinauralEffect* effect) {
  check(effect && *effect);
  delete *effect;
  *effect = nullptr;
  --gState.effects;
}

void iplBinauralEffectReset(BinauralEffect effect) {
  check(effect != nullptr);
  effect->history = 0.0f;
  ++gState.resets;
}

#ifndef PHONON_STANDIN_INCOMPLETE
std::int32_t iplBinauralEffectApply(BinauralEffect effect, BinauralEffectParams* params,
                                    AudioBuffer* in, AudioBuffer* out) {
  ++gState.applies;
  Vector3 d = params->direction;
  check(effect && params->interpolation == kInterpolateBilinear &&
        params->spatialBlend == 1.0f && params->hrtf == effect->hrtf && !params->peakDelays &&
        d.y == 0.0f && std::fabs(d.x * d.x + d.z * d.z - 1.0f) < 1e-5f && in->channels == 1 &&
        in->samples == 64 && out->channels == 2 && out->samples == 64);
  float behind = d.z > 0.5f ? 0.5f : 1.0f;
  float left = (0.5f - 0.25f * d.x) * behind;
  float right = (0.5f + 0.125f * d.x) * behind;
  for (int i = 0; i < 64; ++i) {
    float x = effect->history;
    effect->history = in->data[0][i];
    out->data[0][i] = left * x;
    out->data[1][i] = right * x;
  }
  return 0;
}
#endif
}
