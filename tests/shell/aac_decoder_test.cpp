// The terminal's AAC decoding over FAAD2, on ADTS streams that the test
// encodes itself.

#include "aac_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aac_encoder.h"

namespace {

using orv::shell::AacDecoder;
using orv::shell::AacDecoders;
using orv::test::encodeAac;

// Gathers what one decoder hands out: interleaved samples from all callbacks in order, and the
// rate and channel count of the latest one.
struct Decoded {
  std::vector<float> pcm;
  int rate = 0;
  int channels = 0;
  int pieces = 0;
};

// Feeds the stream in pieces of 1 to 700 bytes; false when a feed failed.
bool feedRagged(AacDecoder& decoder, std::string const& stream, Decoded& out) {
  AacDecoder::Output const collect = [&](float const* pcm, int frames, int rate, int channels) {
    // Copies the samples at once, so nothing here depends on how long the decoder keeps its
    // buffer.
    out.pcm.insert(out.pcm.end(), pcm, pcm + frames * channels);
    out.rate = rate;
    out.channels = channels;
    ++out.pieces;
  };
  std::uint32_t step = 7;
  for (std::size_t at = 0; at < stream.size();) {
    // A fixed seed gives the same cuts on each run, so a failure can be repeated; the first piece
    // is 478 bytes. The unsigned product is meant to wrap.
    step = step * 1103515245u + 12345u;
    // At least one byte is taken each time, so the loop always advances, and the last piece is cut
    // to what remains.
    std::size_t const n = std::min<std::size_t>(1 + (step >> 8) % 700, stream.size() - at);
    if (!decoder.feed(stream.data() + at, n, collect)) return false;
    at += n;
  }
  return true;
}

// Sign changes per second on one channel: twice the frequency of a tone.
double frequency(Decoded const& d, int channel) {
  int changes = 0;
  std::size_t const frames = d.pcm.size() / static_cast<std::size_t>(d.channels);
  for (std::size_t i = 1; i < frames; ++i) {
    float const a = d.pcm[(i - 1) * d.channels + channel];
    float const b = d.pcm[i * d.channels + channel];
    if ((a < 0) != (b < 0)) ++changes;
  }
  // A tone crosses zero twice in each period: 880 changes in one second give 440 Hz. Rate and
  // channels must have been set by a callback first.
  return changes / 2.0 / (static_cast<double>(frames) / d.rate);
}

TEST(AacDecoder, DecodesAStereoStreamFedInRaggedPieces) {
  std::string const stream = encodeAac(44100, 2, 2.0);
  ASSERT_GT(stream.size(), 10000u);
  auto decoder = AacDecoder::make();
  ASSERT_TRUE(decoder);
  Decoded d;
  ASSERT_TRUE(feedRagged(*decoder, stream, d));
  EXPECT_EQ(d.rate, 44100);
  EXPECT_EQ(d.channels, 2);
  // Every frame but the first, which gives nothing, and the last, which
  // waits for a next one to follow.
  std::size_t const frames = d.pcm.size() / 2;
  // Two seconds are 88200 frames. The bounds allow three AAC frames of 1024 samples to be missing
  // and one to be extra.
  EXPECT_GE(frames, 44100u * 2 - 3 * 1024);
  EXPECT_LE(frames, 44100u * 2 + 1024);
  // The two channels carry different tones, so swapped or mixed channels would fail here.
  EXPECT_NEAR(frequency(d, 0), 440, 15);
  EXPECT_NEAR(frequency(d, 1), 660, 15);
}

TEST(AacDecoder, MonoComesOutAsTwoEqualChannels) {
  auto decoder = AacDecoder::make();
  ASSERT_TRUE(decoder);
  Decoded d;
  ASSERT_TRUE(feedRagged(*decoder, encodeAac(32000, 1, 1.0), d));
  EXPECT_EQ(d.rate, 32000);
  ASSERT_EQ(d.channels, 2);
  ASSERT_FALSE(d.pcm.empty());
  // Samples alternate between left and right, so each pair holds the same moment on both sides.
  for (std::size_t i = 0; i + 1 < d.pcm.size(); i += 2) ASSERT_EQ(d.pcm[i], d.pcm[i + 1]) << i;
  EXPECT_NEAR(frequency(d, 0), 440, 15);
}

TEST(AacDecoder, FindsTheFramesWhenJoiningMidStream) {
  std::string const stream = encodeAac(48000, 2, 1.0);
  // Half a frame and some noise that looks like a frame start come first.
  std::string joined = stream.substr(stream.size() / 2 + 101);
  // The inserted bytes open with the sync bits of an ADTS header but lead to no real frame, so the
  // decoder must give up that false start and go on searching.
  joined.insert(0, std::string("\xFF\xF1\x50\x80\x02\x1F\xFC junk", 12));
  auto decoder = AacDecoder::make();
  ASSERT_TRUE(decoder);
  Decoded d;
  ASSERT_TRUE(feedRagged(*decoder, joined, d));
  EXPECT_EQ(d.rate, 48000);
  // About half a second, or 24000 frames, is left after the cut, and up to four AAC frames may be
  // lost while the decoder finds its place.
  EXPECT_GT(d.pcm.size() / 2, 48000u / 2 - 4 * 1024);
  EXPECT_NEAR(frequency(d, 0), 440, 20);
}

TEST(AacDecoder, AStreamThatIsNotAacFailsForGood) {
  auto decoder = AacDecoder::make();
  ASSERT_TRUE(decoder);
  std::string noise;
  // The mask keeps each byte below 0x80. An ADTS frame starts with 0xFF, so no frame start can
  // occur anywhere in the noise.
  for (int i = 0; i < 70000; ++i) noise += static_cast<char>((i * 37 + i / 3) & 0x7F);
  Decoded d;
  EXPECT_FALSE(feedRagged(*decoder, noise, d));
  EXPECT_TRUE(d.pcm.empty());
  std::string const good = encodeAac(44100, 2, 0.5);
  // The same decoder refuses even a valid stream after it has failed; a fresh one is needed to go
  // on.
  EXPECT_FALSE(decoder->feed(good.data(), good.size(), [](float const*, int, int, int) {}));
}

TEST(AacDecoders, KeepDecodersByIdAndReportWhichOneDecoded) {
  std::vector<int> ids;
  AacDecoders decoders([&](int id, float const*, int frames, int rate, int channels) {
    EXPECT_GT(frames, 0);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    // Notes an id only when it changes, so the many callbacks of one decoder leave a single entry,
    // and interleaved output would show up as repeated ids.
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  });
  std::string const stream = encodeAac(44100, 2, 0.5);
  int const length = static_cast<int>(stream.size());

  EXPECT_FALSE(decoders.feed(7, stream.data(), length)) << "no decoder 7 yet";
  ASSERT_TRUE(decoders.create(7));
  ASSERT_TRUE(decoders.create(8));
  // A null pointer or a length of zero is accepted as nothing to do and does not put the decoder
  // in its failed state: the real stream still decodes next.
  EXPECT_TRUE(decoders.feed(7, nullptr, 5));
  EXPECT_TRUE(decoders.feed(7, stream.data(), 0));
  EXPECT_TRUE(decoders.feed(7, stream.data(), length));
  EXPECT_TRUE(decoders.feed(8, stream.data(), length));
  EXPECT_EQ(ids, (std::vector<int>{7, 8}));

  decoders.destroy(7);
  decoders.destroy(7);   // again: nothing
  decoders.destroy(99);  // unknown: nothing
  EXPECT_FALSE(decoders.feed(7, stream.data(), length));
  // Destroying 7 must leave 8 with its own state, ready to take more data.
  EXPECT_TRUE(decoders.feed(8, stream.data(), length));
}

}  // namespace
