#pragma once
// An AAC decoder that the host provides. The host decodes on the calling
// thread inside its aac_feed callback and hands back every decoded piece
// through orv_aac_output before it returns; the pieces are collected in a
// sink that belongs to the decoding thread, so several stations may decode
// at once. Used on the radio player's thread only.

#include <cstdint>

#include "api/orv.h"
#include "streams/stream_audio_decoder.h"

namespace orv::api {

class ApiAacDecoder final : public StreamAudioDecoder {
 public:
  // Asks the host for decoder `id`; a refused decoder fails every decode.
  ApiAacDecoder(orv_host const& host, std::uint32_t id);
  // Frees the host's decoder when the host made one.
  ~ApiAacDecoder() override;
  ApiAacDecoder(ApiAacDecoder const&) = delete;
  ApiAacDecoder& operator=(ApiAacDecoder const&) = delete;

  bool decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate, int& channels) override;

  orv_host const host;
  std::uint32_t const id;
  bool const created;
};

}  // namespace orv::api
