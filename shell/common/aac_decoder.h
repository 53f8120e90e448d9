#pragma once
// AAC decoding for the hosts' radio, over FAAD2. A decoder takes an ADTS
// byte stream in pieces of any length, finds the frames (checking that the
// next frame follows before it trusts a frame start, so that it never locks
// onto a chance pattern), and hands out each decoded frame as interleaved
// floats. FAAD2 gives mono as two equal channels and nothing for the very
// first frame.
//
// `AacDecoders` is the table of decoders by the core's ids: create, feed and
// destroy come from the radio player's threads, one thread per decoder;
// decoders of different stations decode at the same time.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace orv::shell {

class AacDecoder {
 public:
  using Output = std::function<void(float const* pcm, int frames, int rate, int channels)>;

  // Null when FAAD2 cannot make a decoder.
  static std::unique_ptr<AacDecoder> make();
  ~AacDecoder();
  AacDecoder(AacDecoder const&) = delete;
  AacDecoder& operator=(AacDecoder const&) = delete;

  // Decodes every whole frame the bytes complete and keeps the rest for the
  // next call. False once the stream proved not to be AAC that FAAD2 can
  // decode: then for good.
  bool feed(void const* data, std::size_t length, Output const& output);

 private:
  explicit AacDecoder(void* decoder) : decoder_(decoder) {}
  // Decodes the frame at `at` of `length` bytes; false when it would not.
  bool decodeFrame(std::size_t at, std::size_t length, Output const& output);

  void* decoder_;  // NeAACDecHandle; replaced after a failed init
  std::vector<unsigned char> pending_;
  bool ready_ = false;   // the decoder knows the stream's format
  bool failed_ = false;
  std::size_t skipped_ = 0;  // bytes passed over since the last good frame
  int badFrames_ = 0;        // frames in a row that would not decode
};

class AacDecoders {
 public:
  using Output = std::function<void(int id, float const* pcm, int frames, int rate, int channels)>;

  // `output` receives every decoded piece, inside feed and on its thread.
  explicit AacDecoders(Output output) : output_(std::move(output)) {}

  // True when decoder `id` was made; it replaces one under the same id.
  bool create(int id);
  // True unless decoding failed or `id` has no decoder; no bytes: true.
  bool feed(int id, void const* data, int length);
  // Forgets decoder `id`; a feed in progress keeps it until it returns.
  void destroy(int id);

 private:
  Output const output_;
  std::mutex mutex_;  // guards decoders_ only; decoding runs outside it
  std::map<int, std::shared_ptr<AacDecoder>> decoders_;
};

}  // namespace orv::shell
