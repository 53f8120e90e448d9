#include "streams/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace orv {

std::unique_ptr<Mp3Decoder> Mp3Decoder::make() {
  int error = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (!handle) return nullptr;
  std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(handle));
  // Float output at whatever rate and channel count the stream has; no
  // messages on stderr.
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle);
  long const* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i) {
    if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK) {
      return nullptr;
    }
  }
  if (mpg123_open_feed(handle) != MPG123_OK) return nullptr;
  return decoder;
}

Mp3Decoder::~Mp3Decoder() { mpg123_delete(handle_); }

// An ID3v2 tag (cover art included) may be far longer than the probe; the
// decoder skips it, so it does not count.
void Mp3Decoder::noteId3(void const* data, std::size_t length) {
  constexpr std::size_t kHeader = 10;
  if (head_.size() >= kHeader) return;
  head_.append(static_cast<char const*>(data), std::min(length, kHeader - head_.size()));
  if (head_.size() < kHeader || !head_.starts_with("ID3")) return;
  std::size_t size = 0;
  for (std::size_t i = 6; i < kHeader; ++i) {
    auto const byte = static_cast<unsigned char>(head_[i]);
    if (byte & 0x80) return;  // not a tag size
    size = size << 7 | byte;
  }
  bool const footer = static_cast<unsigned char>(head_[5]) & 0x10;
  probeLimit_ += kHeader + size + (footer ? kHeader : 0);
}

bool Mp3Decoder::decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate,
                        int& channels) {
  if (length > 0 && mpg123_feed(handle_, static_cast<unsigned char const*>(data), length) != MPG123_OK) {
    return false;
  }
  if (formatPending_) {
    // The frames of the format announced last time come now.
    formatPending_ = false;
    int encoding = 0;
    mpg123_getformat(handle_, &rate_, &channels_, &encoding);
  }
  std::size_t const before = pcm.size();
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    int const result = mpg123_decode_frame(handle_, &frame, &audio, &bytes);
    if (result == MPG123_NEW_FORMAT) {
      // Audio already appended keeps its format: the new one applies from
      // the next call, and mpg123 keeps the fed bytes until then.
      if (pcm.size() > before) {
        formatPending_ = true;
        break;
      }
      int encoding = 0;
      mpg123_getformat(handle_, &rate_, &channels_, &encoding);
      continue;
    }
    if (result == MPG123_NEED_MORE) break;
    if (result != MPG123_OK) return false;
    std::size_t const samples = bytes / sizeof(float);
    pcm.resize(pcm.size() + samples);
    std::memcpy(pcm.data() + pcm.size() - samples, audio, samples * sizeof(float));
  }
  if (rate_ == 0) {
    noteId3(data, length);
    fedBeforeAudio_ += length;
    if (fedBeforeAudio_ > probeLimit_) return false;
  }
  rate = static_cast<int>(rate_);
  channels = channels_;
  return true;
}

}  // namespace orv
