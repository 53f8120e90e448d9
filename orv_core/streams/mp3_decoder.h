#pragma once
// MP3 (and MPEG layers 1 and 2) decoded by libmpg123 in feed mode: bytes go
// in as they come, nothing is ever sought. Player thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "streams/stream_audio_decoder.h"

struct mpg123_handle_struct;

namespace orv {

class Mp3Decoder final : public StreamAudioDecoder {
 public:
  // Stream bytes that may pass before the first frame, besides an ID3v2 tag
  // at the start; more means the stream is not MPEG audio.
  static constexpr std::size_t kProbeBytes = 65536;

  // Null when libmpg123 cannot make a decoder.
  static std::unique_ptr<Mp3Decoder> make();
  ~Mp3Decoder() override;

  // False on a decoding error, or when too many bytes went in without a frame.
  bool decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate,
              int& channels) override;

 private:
  explicit Mp3Decoder(mpg123_handle_struct* handle) : handle_(handle) {}
  void noteId3(void const* data, std::size_t length);

  mpg123_handle_struct* handle_;
  long rate_ = 0;
  int channels_ = 0;
  std::size_t fedBeforeAudio_ = 0;
  std::size_t probeLimit_ = kProbeBytes;
  std::string head_;  // the first ten bytes, to find an ID3v2 tag
  bool formatPending_ = false;  // a new format was announced after audio of the old one
};

}  // namespace orv
