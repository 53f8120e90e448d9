#pragma once
// A decoder of a compressed audio stream, fed in pieces of any length that
// need not follow its frames. Used on the player thread only.

#include <cstddef>
#include <vector>

namespace orv {

class StreamAudioDecoder {
 public:
  virtual ~StreamAudioDecoder() = default;

  // Decodes the next piece: appends the interleaved float samples it could
  // decode to `pcm` (possibly none) and sets the rate and channel count of
  // what it appended. False when decoding failed.
  virtual bool decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate,
                      int& channels) = 0;
};

}  // namespace orv
