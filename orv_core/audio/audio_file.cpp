/*
 * Reads whole sound files into memory as interleaved floats through libsndfile, and converts such
 * samples to another rate or channel count. The three functions share no state: decodeFile gives
 * the samples with the file's own rate and channels, which a caller can pass on to resample and
 * remix.
 */
#include "audio/audio_file.h"

#include <sndfile.h>

#include <algorithm>

#include "base/regular_file.h"
#include "audio/resampler.h"

namespace orv::audio {

std::optional<DecodedAudio> decodeFile(std::filesystem::path const& path) {
  SF_INFO info{};
  // A regular file only, opened without blocking: a pipe of that name
  // would hold the caller for good.
  int const fd = openRegularFile(path);
  if (fd < 0) return {};
  // SF_TRUE hands the descriptor over to libsndfile, so sf_close below closes it too and nothing
  // here may close it again.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) return std::nullopt;
  DecodedAudio audio;
  audio.channels = static_cast<unsigned>(info.channels);
  audio.rate = static_cast<unsigned>(info.samplerate);
  if (audio.channels > 0) {
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(kChunk) * audio.channels);
    // The frame count only sizes the memory ahead; the loop reads until no frames come, so the
    // samples that arrive decide the length.
    if (info.frames > 0) audio.samples.reserve(static_cast<std::size_t>(info.frames) * audio.channels);
    sf_count_t got;
    while ((got = sf_readf_float(file, chunk.data(), kChunk)) > 0)
      audio.samples.insert(audio.samples.end(), chunk.begin(),
                           chunk.begin() + static_cast<std::ptrdiff_t>(got * audio.channels));
  }
  sf_close(file);
  if (audio.samples.empty() || audio.rate == 0) return std::nullopt;
  return audio;
}

std::vector<float> resample(std::vector<float> const& samples, unsigned channels, unsigned from,
                            unsigned to) {
  // With equal rates, or a zero that makes the conversion meaningless, the samples come back
  // unchanged; an empty result means that the resampler could not be made.
  if (from == to || from == 0 || to == 0 || channels == 0) return samples;
  Resampler resampler(channels, from, to);
  if (!resampler.ok()) return {};
  std::vector<float> out;
  // One second of mono from 44100 to 48000 Hz reserves 48000 samples and 1024 to spare.
  out.reserve(static_cast<std::size_t>(static_cast<double>(samples.size()) * to / from) + 1024);
  resampler.process(samples.data(), samples.size() / channels, out);
  // Fetches what the resampler still holds back after the last input; without it the end of the
  // sound would be cut off.
  resampler.drain(out);
  return out;
}

std::vector<float> remix(std::vector<float> const& samples, unsigned from, unsigned to) {
  if (from == to || from == 0 || to == 0) return samples;
  std::size_t frames = samples.size() / from;
  std::vector<float> out(frames * to);
  for (std::size_t f = 0; f < frames; ++f) {
    float const* s = &samples[f * from];
    float* d = &out[f * to];
    if (from == 1) {
      std::fill(d, d + to, s[0]);
    } else if (to == 1) {
      float sum = 0.0f;
      for (unsigned c = 0; c < from; ++c) sum += s[c];
      d[0] = sum / static_cast<float>(from);
    } else {
      // When there are more channels to fill than given, the last one repeats: stereo to four
      // channels gives left, right, right, right.
      for (unsigned c = 0; c < to; ++c) d[c] = s[std::min(c, from - 1)];
    }
  }
  return out;
}

}  // namespace orv::audio
