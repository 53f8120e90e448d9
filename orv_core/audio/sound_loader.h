#pragma once
// Decodes a game's sound files ahead, on a thread of its own, so that no
// frame waits for a file: the main thread asks for a folder and takes what is
// finished, once a frame, into the engine's caches. The loader's thread only
// lists, reads and decodes; it never touches the mixing graphs, and the
// audio threads never meet it. The thread starts with the first request and
// ends with the loader (after the file it is decoding).
//
// Threads: every member function is the main thread's; the queues between
// the two threads are guarded by one lock that only they take.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "audio/resource_cache.h"
#include "audio/sound_shapes.h"

namespace orv::audio {

// What to make ready of a folder: every sound file in it (not below it)
// that preloading takes, at the engine's rate. A `folder` that names one
// file makes that file alone.
struct FolderRequest {
  std::filesystem::path folder;
  unsigned long maxBytes = kPreloadBytes;
  // Also the one-channel loop that placed sounds play.
  bool mono = false;
  // Files (by name without extension) made only as the stands' sides mix,
  // each with its centre.
  std::vector<std::pair<std::string, float>> sides;
};

// One file made ready; the forms not asked for are null.
struct ReadySound {
  std::string key;  // the file's path as the caches name it
  std::shared_ptr<DecodedAudio const> plain;
  std::shared_ptr<std::vector<float> const> mono;
  std::shared_ptr<std::vector<float> const> sides;
  float centre = 0.0f;
};

class SoundLoader {
 public:
  explicit SoundLoader(unsigned rate);
  ~SoundLoader();
  SoundLoader(SoundLoader const&) = delete;
  SoundLoader& operator=(SoundLoader const&) = delete;

  // Queues the folder; a folder asked for before (finished or not) is not
  // made again.
  void request(FolderRequest request);
  // The files made since the last call, in the order they were finished.
  std::vector<ReadySound> take();
  // Whether the folder was asked for and every file of it has been made
  // (taken or not).
  bool finished(std::filesystem::path const& folder) const;
  // Waits until nothing asked for is unfinished (tests).
  void wait();

 private:
  void run();
  void make(FolderRequest const& request);

  unsigned rate_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<FolderRequest> queue_;
  std::vector<ReadySound> ready_;
  // Looked up by every frame that waits for a game's sounds.
  std::unordered_set<std::string> asked_;     // folders ever asked for
  std::unordered_set<std::string> finished_;  // folders whose files are all made
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orv::audio
