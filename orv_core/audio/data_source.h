#pragma once
// What a sound plays: interleaved float frames at a fixed rate and channel
// count. read and seek run on the audio thread and must not allocate, lock,
// log or touch files; setLooping runs on the main thread.

#include <cstdint>

namespace orv::audio {

class DataSource {
 public:
  virtual ~DataSource() = default;

  virtual unsigned channels() const = 0;
  virtual unsigned sampleRate() const = 0;
  // Writes up to `frames` frames; fewer only when the end is reached (a
  // looping source never ends). A live source that runs dry writes silence.
  virtual std::uint64_t read(float* out, std::uint64_t frames) = 0;
  // Moves the read position; false when the source cannot seek.
  virtual bool seek(std::uint64_t) { return false; }
  // Length in frames; 0 when unknown.
  virtual std::uint64_t length() const { return 0; }
  // Whether read wraps from the end (or the loop range's end) to the start.
  virtual void setLooping(bool) {}
};

}  // namespace orv::audio
