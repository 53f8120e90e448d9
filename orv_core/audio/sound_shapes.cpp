/*
 * Brings decoded samples to a wanted rate and channel count, turns a stereo loop into its sides in
 * place, and picks by type and size the files to decode ahead.
 */
#include "audio/sound_shapes.h"

#include <string>
#include <system_error>
#include <utility>

#include "audio/audio_file.h"
#include "audio/loop_resample.h"

namespace orv::audio {

std::shared_ptr<DecodedAudio const> atRate(DecodedAudio decoded, unsigned rate) {
  if (decoded.rate != rate) {
    decoded.samples = resample(decoded.samples, decoded.channels, decoded.rate, rate);
    decoded.rate = rate;
    if (decoded.samples.empty()) return nullptr;
  }
  return std::make_shared<DecodedAudio const>(std::move(decoded));
}

std::vector<float> loopAt(DecodedAudio const& decoded, unsigned channels, unsigned rate) {
  if (channels == 0) return {};
  // Remixed first, so that both returns below give the wanted channel count.
  auto samples = remix(decoded.samples, decoded.channels, channels);
  if (decoded.rate == rate) return samples;
  return resampleLoop(samples, channels, decoded.rate, rate);
}

// With a centre of 0.5, the pair 0.8 and 0.2 has mid 0.5 and side 0.3 and becomes 0.55 and -0.05.
// A lone last sample is left as it is.
void toSides(std::vector<float>& stereo, float centre) {
  for (std::size_t f = 0; f + 1 < stereo.size(); f += 2) {
    float mid = (stereo[f] + stereo[f + 1]) / 2.0f;
    float side = (stereo[f] - stereo[f + 1]) / 2.0f;
    stereo[f] = side + centre * mid;
    stereo[f + 1] = centre * mid - side;
  }
}

bool preloadable(std::filesystem::directory_entry const& entry, unsigned long maxBytes) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  auto size = entry.file_size(error);
  if (error || size > maxBytes) return false;
  auto extension = entry.path().extension().string();
  return extension == ".ogg" || extension == ".flac" || extension == ".wav";
}

}  // namespace orv::audio
