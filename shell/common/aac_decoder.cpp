#include "aac_decoder.h"

#include <neaacdec.h>

namespace orv::shell {

namespace {

// Past this many bytes without a frame that decodes, or this many frames in
// a row that do not, the stream is not AAC that can be played.
constexpr std::size_t kMostSkipped = 65536;
constexpr int kMostBadFrames = 16;
constexpr std::size_t kHeaderBytes = 7;

// An ADTS frame header: sync word, layer 0, a known sampling rate.
bool isHeader(unsigned char const* p) { return p[0] == 0xFF && (p[1] & 0xF6) == 0xF0 && ((p[2] >> 2) & 0x0F) < 13; }

std::size_t frameLength(unsigned char const* p) {
  return (static_cast<std::size_t>(p[3] & 0x03) << 11) | (static_cast<std::size_t>(p[4]) << 3) |
         (static_cast<std::size_t>(p[5]) >> 5);
}

std::size_t headerLength(unsigned char const* p) { return (p[1] & 0x01) ? 7 : 9; }

// A FAAD2 decoder set to hand out floats, surround mixed down to stereo;
// null when FAAD2 cannot make one.
NeAACDecHandle openDecoder() {
  NeAACDecHandle decoder = NeAACDecOpen();
  if (!decoder) return nullptr;
  NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder);
  config->outputFormat = FAAD_FMT_FLOAT;
  config->downMatrix = 1;  // surround to stereo
  NeAACDecSetConfiguration(decoder, config);
  return decoder;
}

}  // namespace

std::unique_ptr<AacDecoder> AacDecoder::make() {
  NeAACDecHandle decoder = openDecoder();
  if (!decoder) return nullptr;
  return std::unique_ptr<AacDecoder>(new AacDecoder(decoder));
}

AacDecoder::~AacDecoder() {
  if (decoder_) NeAACDecClose(static_cast<NeAACDecHandle>(decoder_));
}

bool AacDecoder::feed(void const* data, std::size_t length, Output const& output) {
  if (failed_) return false;
  auto const* bytes = static_cast<unsigned char const*>(data);
  pending_.insert(pending_.end(), bytes, bytes + length);

  std::size_t at = 0;
  while (!failed_ && pending_.size() - at >= kHeaderBytes) {
    unsigned char const* p = pending_.data() + at;
    std::size_t const frame = frameLength(p);
    if (!isHeader(p) || frame < headerLength(p)) {
      ++at;
      failed_ = ++skipped_ > kMostSkipped;
      continue;
    }
    // The frame counts once the next one is seen to start right after it.
    if (pending_.size() - at < frame + 2) break;
    if (pending_[at + frame] != 0xFF || (pending_[at + frame + 1] & 0xF6) != 0xF0) {
      ++at;
      failed_ = ++skipped_ > kMostSkipped;
      continue;
    }
    if (decodeFrame(at, frame, output)) {
      skipped_ = 0;
      badFrames_ = 0;
    } else {
      failed_ = ++badFrames_ > kMostBadFrames;
    }
    at += frame;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  return !failed_;
}

bool AacDecoder::decodeFrame(std::size_t at, std::size_t length, Output const& output) {
  unsigned char* frame = pending_.data() + at;
  if (!ready_) {
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (NeAACDecInit(static_cast<NeAACDecHandle>(decoder_), frame, static_cast<unsigned long>(length), &rate,
                     &channels) < 0) {
      // A failed init may have set up part of the decoder (its filter bank),
      // which the next init would leak: the next frame tries a fresh one.
      NeAACDecClose(static_cast<NeAACDecHandle>(decoder_));
      decoder_ = openDecoder();
      failed_ = decoder_ == nullptr;
      return false;
    }
    ready_ = true;
  }
  auto const decoder = static_cast<NeAACDecHandle>(decoder_);
  NeAACDecFrameInfo info{};
  auto const* pcm =
      static_cast<float const*>(NeAACDecDecode(decoder, &info, frame, static_cast<unsigned long>(length)));
  if (info.error != 0) return false;
  if (pcm && info.samples > 0 && info.channels > 0 && info.samplerate > 0) {
    output(pcm, static_cast<int>(info.samples / info.channels), static_cast<int>(info.samplerate), info.channels);
  }
  return true;
}

bool AacDecoders::create(int id) {
  std::shared_ptr<AacDecoder> decoder = AacDecoder::make();
  if (!decoder) return false;
  std::lock_guard lock(mutex_);
  decoders_[id] = std::move(decoder);
  return true;
}

bool AacDecoders::feed(int id, void const* data, int length) {
  if (!data || length < 1) return true;
  std::shared_ptr<AacDecoder> decoder;
  {
    std::lock_guard lock(mutex_);
    auto const found = decoders_.find(id);
    if (found == decoders_.end()) return false;
    decoder = found->second;
  }
  return decoder->feed(data, static_cast<std::size_t>(length), [&](float const* pcm, int frames, int rate, int channels) {
    output_(id, pcm, frames, rate, channels);
  });
}

void AacDecoders::destroy(int id) {
  std::shared_ptr<AacDecoder> gone;  // freed after the lock is released
  std::lock_guard lock(mutex_);
  auto const found = decoders_.find(id);
  if (found == decoders_.end()) return;
  gone = std::move(found->second);
  decoders_.erase(found);
}

}  // namespace orv::shell
