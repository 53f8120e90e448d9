#include <gtest/gtest.h>

#include <cmath>

#include "stream_fakes.h"
#include "streams/mp3_decoder.h"
#include "streams/stereo_converter.h"
#include "support/temp_dir.h"

using orv::Mp3Decoder;
using orv::StereoConverter;
using orv::test::TempDir;

namespace {

struct Decoded {
  std::vector<float> samples;
  int rate = 0;
  int channels = 0;
  bool failed = false;
};

// Feeds the bytes in pieces of `piece` and gathers what comes out.
Decoded decodeAll(std::string const& bytes, std::size_t piece) {
  Decoded out;
  auto decoder = Mp3Decoder::make();
  EXPECT_TRUE(decoder);
  for (std::size_t at = 0; at < bytes.size() && !out.failed; at += piece) {
    std::size_t const n = std::min(piece, bytes.size() - at);
    int rate = 0;
    int channels = 0;
    std::size_t const before = out.samples.size();
    out.failed = !decoder->decode(bytes.data() + at, n, out.samples, rate, channels);
    if (out.samples.size() > before) {
      out.rate = rate;
      out.channels = channels;
    }
  }
  return out;
}

double rms(float const* samples, std::size_t count, std::size_t stride) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += double{samples[i * stride]} * samples[i * stride];
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

TEST(Mp3Decoder, DecodesInAnyPieces) {
  TempDir t;
  std::string const mp3 = orv::test::makeMp3(t.path(), 44100, 2, 1.0);
  ASSERT_FALSE(mp3.empty());
  Decoded const whole = decodeAll(mp3, mp3.size());
  EXPECT_FALSE(whole.failed);
  EXPECT_EQ(whole.rate, 44100);
  EXPECT_EQ(whole.channels, 2);
  EXPECT_NEAR(static_cast<double>(whole.samples.size()), 44100 * 2, 44100 * 2 * 0.05);
  EXPECT_NEAR(rms(whole.samples.data() + 20000, 20000, 2), 0.3 / std::sqrt(2.0), 0.02);

  for (std::size_t piece : {1u, 417u, 4096u}) {
    Decoded const pieces = decodeAll(mp3, piece);
    EXPECT_FALSE(pieces.failed);
    EXPECT_EQ(pieces.samples, whole.samples) << piece;
  }
}

TEST(Mp3Decoder, ReportsAFormatChangeBetweenCalls) {
  TempDir t;
  std::string const first = orv::test::makeMp3(t.path(), 48000, 2, 0.5);
  std::string const second = orv::test::makeMp3(t.path(), 22050, 1, 0.5);
  auto decoder = Mp3Decoder::make();
  ASSERT_TRUE(decoder);
  // Both formats in one piece: what comes out of one call has one format.
  // Then empty pieces take out what is still in the decoder.
  std::string const both = first + second;
  ASSERT_LT(both.size(), 8192u);
  std::vector<std::pair<int, int>> formats;
  std::size_t samples48 = 0;
  std::size_t samples22 = 0;
  for (std::size_t n : {both.size(), std::size_t{0}, std::size_t{0}}) {
    std::vector<float> pcm;
    int rate = 0;
    int channels = 0;
    ASSERT_TRUE(decoder->decode(both.data(), n, pcm, rate, channels));
    if (pcm.empty()) continue;
    if (formats.empty() || formats.back() != std::pair{rate, channels}) formats.emplace_back(rate, channels);
    (rate == 48000 ? samples48 : samples22) += pcm.size();
  }
  EXPECT_EQ(formats, (std::vector<std::pair<int, int>>{{48000, 2}, {22050, 1}}));
  EXPECT_NEAR(static_cast<double>(samples48), 48000.0, 48000 * 0.05);
  // Past the first file's header the encoder's delay and padding stay in.
  EXPECT_GE(samples22, 11025u * 95 / 100);
  EXPECT_LE(samples22, 11025u + 2500);
}

TEST(Mp3Decoder, GivesUpOnBytesThatAreNotMpegAudio) {
  std::string noise(Mp3Decoder::kProbeBytes + 4096, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = "<html><body>radio</body></html>\n"[i % 33];
  Decoded const out = decodeAll(noise, 4096);
  EXPECT_TRUE(out.failed);
  EXPECT_TRUE(out.samples.empty());
}

TEST(StereoConverter, MonoGoesToBothSidesAndExtraChannelsAreDropped) {
  auto mono = StereoConverter::make(48000, 1, 48000);
  ASSERT_TRUE(mono);
  std::vector<float> out;
  float const one[] = {0.1f, 0.2f, 0.3f};
  mono->convert(one, 3, out);
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f}));

  auto six = StereoConverter::make(48000, 6, 48000);
  ASSERT_TRUE(six);
  float const frames[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  six->convert(frames, 2, out);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 7, 8}));
}

TEST(StereoConverter, ResamplesPieceByPieceWithoutSeams) {
  auto converter = StereoConverter::make(22050, 1, 48000);
  ASSERT_TRUE(converter);
  EXPECT_EQ(converter->inRate(), 22050u);
  EXPECT_EQ(converter->inChannels(), 1u);
  std::vector<float> tone(22050);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(i * 2 * 3.14159265 * 300 / 22050));
  std::vector<float> all;
  std::vector<float> out;
  for (std::size_t at = 0; at < tone.size(); at += 1000) {
    converter->convert(tone.data() + at, std::min<std::size_t>(1000, tone.size() - at), out);
    all.insert(all.end(), out.begin(), out.end());
  }
  // The resampler holds back a few milliseconds until more comes.
  EXPECT_LE(all.size() / 2, 48000u);
  EXPECT_GE(all.size() / 2, 48000u - 48000u / 20);
  // A clean 300 Hz tone: no sample jumps further than the tone's slope allows.
  double const slope = 0.5 * 2 * 3.14159265 * 300 / 48000;
  for (std::size_t i = 4000; i + 2 < all.size() - 2000; i += 2) {
    ASSERT_LE(std::abs(all[i + 2] - all[i]), slope * 1.1) << i;
    ASSERT_EQ(all[i], all[i + 1]);
  }
  EXPECT_NEAR(rms(all.data() + 4000, 40000, 2), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(StereoConverter, RefusesARateOfZero) {
  EXPECT_FALSE(StereoConverter::make(0, 2, 48000));
  EXPECT_FALSE(StereoConverter::make(44100, 0, 48000));
}

TEST(Mp3Decoder, ALongId3TagDoesNotCountAsNoise) {
  TempDir t;
  std::string const mp3 = orv::test::makeMp3(t.path(), 44100, 2, 0.5);
  std::size_t const size = 200000;  // cover art
  std::string tag = "ID3\x04";
  tag += '\0';
  tag += '\0';
  for (int shift : {21, 14, 7, 0}) tag += static_cast<char>(size >> shift & 0x7F);
  tag += std::string(size, '\x01');
  Decoded const out = decodeAll(tag + mp3, 4096);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(out.rate, 44100);
  EXPECT_EQ(out.samples, decodeAll(mp3, 4096).samples);

  // Without the tag header the same bytes are noise.
  EXPECT_TRUE(decodeAll(tag.substr(10) + mp3, 4096).failed);
}
