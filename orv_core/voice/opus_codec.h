#pragma once
// Voice chat's Opus encoder and decoders (libopus): 48 kHz mono, 10 ms
// frames. Each codec is used by one thread at a time.

#include <memory>

struct OpusEncoder;
struct OpusDecoder;

namespace orv::voice {

constexpr int kSampleRate = 48000;
constexpr int kFrameSamples = 480;    // 10 ms
constexpr int kMaxPacket = 1000;      // bytes of one encoded frame
constexpr int kMaxDecoded = 5760;     // samples of the longest Opus packet (120 ms)

struct EncoderDeleter {
  void operator()(OpusEncoder* encoder) const;
};
struct DecoderDeleter {
  void operator()(OpusDecoder* decoder) const;
};
using Encoder = std::unique_ptr<OpusEncoder, EncoderDeleter>;
using Decoder = std::unique_ptr<OpusDecoder, DecoderDeleter>;

// The encoder for speech: VoIP application, 32 kbit/s, voice signal,
// discontinuous transmission, complexity 8, set in that order. Null when
// libopus refuses.
Encoder makeEncoder();
// A decoder without forward error correction; null when libopus refuses.
Decoder makeDecoder();

// One frame of 480 samples into at most kMaxPacket bytes; the packet's
// length, or below 1 for an error. Silence under discontinuous transmission
// gives packets of 1 or 2 bytes.
int encode(OpusEncoder& encoder, float const* samples, unsigned char* packet);
// Decodes one packet into at most kMaxDecoded samples; the samples made, or
// below 1 for an error.
int decode(OpusDecoder& decoder, unsigned char const* packet, int length, float* out);
// 10 ms made up by the decoder in place of a lost packet (480 samples, or
// below 1 for an error).
int conceal(OpusDecoder& decoder, float* out);

}  // namespace orv::voice
