/*
 * Pushes the volume settings to their buses on each call; Effects and EffectsDry take the same
 * setting, so the two move together.
 */
#include "frame/bus_volumes.h"

#include "audio/audio_engine.h"
#include "base/settings.h"

namespace orv {

void applyBusVolumes(AudioEngine& audio, Settings const& s) {
  audio.setBusVolume(Bus::Effects, s.effectsPercent);
  audio.setBusVolume(Bus::EffectsDry, s.effectsPercent);
  audio.setBusVolume(Bus::Ambience, s.ambiencePercent);
  audio.setBusVolume(Bus::Notifications, s.notificationsPercent);
  audio.setBusVolume(Bus::Music, s.musicPercent);
  audio.setBusVolume(Bus::Stream, s.streamPercent);
  // Divided as a float, so 150 percent becomes the factor 1.5.
  audio.setBusLinear(Bus::VoiceChat, static_cast<float>(s.voiceChatPercent) / 100.0f);
  audio.setBusLinear(Bus::Dealer, static_cast<float>(s.dealerPercent) / 100.0f);
}

}  // namespace orv
