/*
 * Makes test data for a radio stream in two independent steps: a sine tone encoded to an MP3 file
 * and read back as bytes, and metadata blocks woven into a string of bytes.
 */
#include "support/radio_audio.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>

#include "support/temp_dir.h"

namespace orv::test {

std::string makeMp3(std::filesystem::path const& folder, int rate, int channels, double seconds) {
  std::filesystem::path const path = folder / ("tone-" + std::to_string(rate) + ".mp3");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // An encoder that can't be opened gives an empty string, not an exception.
  if (!file) return {};
  auto const frames = static_cast<std::size_t>(seconds * rate);
  // Samples are interleaved: frame i starts at i * channels, so in stereo frame 3 takes places 6
  // and 7.
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    double const t = static_cast<double>(i) / rate;
    samples[i * channels] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
    if (channels == 2) samples[i * 2 + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * t));
  }
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
  // Closing writes out what the encoder still holds, so the file is read only afterwards.
  sf_close(file);
  return readFile(path);
}

std::string withMetadata(std::string const& audio, std::int64_t metaint, std::vector<std::string> const& texts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t at = 0; at < audio.size(); at += static_cast<std::size_t>(metaint)) {
    out += audio.substr(at, static_cast<std::size_t>(metaint));
    // A short last piece gets no block: 10 bytes with a metaint of 4 have blocks after bytes 4 and
    // 8 only.
    if (at + static_cast<std::size_t>(metaint) > audio.size()) break;
    std::string block = texts.empty() ? std::string() : texts[next++ % texts.size()];
    // The length byte counts units of 16 bytes: a text of 17 bytes is padded to 32 and announced
    // as 2.
    block.resize((block.size() + 15) / 16 * 16, '\0');
    out += static_cast<char>(block.size() / 16);
    out += block;
  }
  return out;
}

}  // namespace orv::test
