#pragma once
// Decodes a game's sound files ahead, on threads of their own, so that no
// frame waits for a file: the main thread asks for a folder and takes what is
// finished, once a frame, into the engine's caches. A folder's files are
// decoded side by side on as many threads as the machine spares (one on a
// machine of one or two cores), in the order they were asked for, so that
// a game asks first for what its opening plays. The loader's threads only list, read and decode; they never touch the mixing
// graphs, and the audio threads never meet them. The threads start with the
// first request and end with the loader (after the files they are decoding).
//
// Threads: every member function is the main thread's; the queues between
// the threads are guarded by one lock that only they take.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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
  // `threads`: files decoded at once; 0 for as many as the machine spares.
  explicit SoundLoader(unsigned rate, unsigned threads = 0);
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
  // Waits until nothing asked for is unfinished (tests; not while held).
  void wait();
  // Tests: no file is begun from now until release(), as on a machine too
  // busy to decode anything.
  void hold();
  void release();
  unsigned threads() const { return threadCount_; }

 private:
  struct Job {
    std::shared_ptr<FolderRequest const> request;
    std::string folder;          // the request's key
    std::filesystem::path file;  // empty: list the folder
  };
  void run();
  std::vector<std::filesystem::path> list(FolderRequest const& request) const;
  bool make(FolderRequest const& request, std::filesystem::path const& path, ReadySound& sound) const;
  // One job of the folder done (with the lock): the folder is finished
  // with its last.
  void done(std::string const& folder);

  unsigned rate_;
  unsigned threadCount_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::vector<ReadySound> ready_;
  // Looked up by every frame that waits for a game's sounds.
  std::unordered_set<std::string> asked_;     // folders ever asked for
  std::unordered_set<std::string> finished_;  // folders whose files are all made
  std::unordered_map<std::string, std::size_t> left_;  // jobs of each unfinished folder
  unsigned busy_ = 0;
  bool held_ = false;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orv::audio
