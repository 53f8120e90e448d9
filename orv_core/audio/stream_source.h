#pragma once
// A file played as it is read: a thread of its own decodes it, resamples it
// to the engine rate and fills a ring; the audio thread only reads the ring
// and plays silence when it runs dry. Seeks and loops are carried out by the
// decoding thread; the audio thread only posts them.

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/data_source.h"
#include "audio/resampler.h"
#include "audio/ring_buffer.h"

namespace orv::audio {

class StreamSource final : public DataSource {
 public:
  // Null for a missing or undecodable file.
  static std::unique_ptr<StreamSource> open(std::filesystem::path const& path, unsigned rate);
  ~StreamSource() override;

  unsigned channels() const override { return channels_; }
  unsigned sampleRate() const override { return rate_; }
  std::uint64_t read(float* out, std::uint64_t frames) override;
  bool seek(std::uint64_t frame) override;
  std::uint64_t length() const override { return length_; }
  void setLooping(bool looping) override;

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  static constexpr std::size_t kChunk = 1024;  // file frames decoded at once

  StreamSource(SNDFILE* file, SF_INFO const& info, unsigned rate);
  void run();
  // Decoding thread: one step of work; false when there was nothing to do.
  bool decodeStep();
  void takeSeek();
  bool flushPending();

  SNDFILE* file_;
  unsigned channels_;
  unsigned fileRate_;
  sf_count_t fileFrames_;
  unsigned rate_;
  std::uint64_t length_;
  std::unique_ptr<Resampler> resampler_;  // null when the file has the engine rate
  RingBuffer ring_;

  // Decoding thread's state.
  std::vector<float> decoded_;
  std::vector<float> pending_;  // resampled frames not yet in the ring
  std::size_t pendingAt_ = 0;   // frames of pending_ already written
  bool fileEnded_ = false;
  std::uint32_t seeksTaken_ = 0;

  // Between the threads.
  std::atomic<bool> looping_{false};
  std::atomic<std::uint64_t> seekTarget_{0};
  std::atomic<std::uint32_t> seeksAsked_{0};  // written by the audio thread
  std::atomic<std::uint32_t> seeksDone_{0};   // written by the decoding thread
  std::atomic<std::uint64_t> seekStart_{0};   // ring position where the seeked audio begins
  std::atomic<std::uint64_t> endAt_{kNone};   // ring position of the end of the file
  std::atomic<bool> quit_{false};

  // Audio thread's state.
  std::uint32_t seeksSkipped_ = 0;

  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace orv::audio
