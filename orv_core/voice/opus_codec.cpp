/*
 * Wraps libopus so that owning pointers free each codec and every call uses the same fixed frame
 * and packet limits.
 */
#include "voice/opus_codec.h"

#include <opus.h>

namespace orv::voice {

void EncoderDeleter::operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
void DecoderDeleter::operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }

Encoder makeEncoder() {
  int error = OPUS_OK;
  Encoder encoder(opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error));
  if (error != OPUS_OK || !encoder) return nullptr;
  OpusEncoder* e = encoder.get();
  // Returning early destroys the encoder through its deleter, so a half-configured one never gets
  // out.
  if (opus_encoder_ctl(e, OPUS_SET_BITRATE(32000)) != OPUS_OK ||
      opus_encoder_ctl(e, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)) != OPUS_OK ||
      opus_encoder_ctl(e, OPUS_SET_DTX(1)) != OPUS_OK ||
      opus_encoder_ctl(e, OPUS_SET_COMPLEXITY(8)) != OPUS_OK)
    return nullptr;
  return encoder;
}

Decoder makeDecoder() {
  int error = OPUS_OK;
  Decoder decoder(opus_decoder_create(kSampleRate, 1, &error));
  if (error != OPUS_OK) return nullptr;
  return decoder;
}

int encode(OpusEncoder& encoder, float const* samples, unsigned char* packet) {
  return opus_encode_float(&encoder, samples, kFrameSamples, packet, kMaxPacket);
}

int decode(OpusDecoder& decoder, unsigned char const* packet, int length, float* out) {
  // `out` needs room for 5760 samples whatever the packet holds, as that is the limit libopus is
  // given.
  return opus_decode_float(&decoder, packet, length, out, kMaxDecoded, 0);
}

int conceal(OpusDecoder& decoder, float* out) {
  // A null packet asks libopus to conceal a loss; the frame size then sets how much it makes up.
  return opus_decode_float(&decoder, nullptr, 0, out, kFrameSamples, 0);
}

}  // namespace orv::voice
