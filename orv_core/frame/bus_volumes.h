#pragma once
// The volume settings carried into the audio engine's buses: the percent
// volumes by the engine's volume law, voice chat and the dealer as linear
// factors (they may go up to 200 percent).

namespace orv {

class AudioEngine;
struct Settings;

void applyBusVolumes(AudioEngine& audio, Settings const& settings);

}  // namespace orv
