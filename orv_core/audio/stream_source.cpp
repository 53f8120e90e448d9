/*
 * Plays a file through a ring between two threads: run decodes and resamples chunks into it, and
 * read takes them out on the audio thread. A seek is a handshake by counters: seek posts a target
 * and raises seeksAsked_, takeSeek moves the file and answers through seekStart_ and seeksDone_,
 * and read gives silence until the counts agree. The end is a ring position, so read reports it
 * only when it has got that far.
 */
#include "audio/stream_source.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "base/regular_file.h"
#include "base/log.h"

namespace orv::audio {

namespace {

constexpr auto kIdle = std::chrono::milliseconds(5);

}  // namespace

std::unique_ptr<StreamSource> StreamSource::open(std::filesystem::path const& path, unsigned rate) {
  SF_INFO info{};
  // A regular file only, opened without blocking: a pipe of that name
  // would hold the caller for good.
  int const fd = openRegularFile(path);
  if (fd < 0) return {};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!file) return nullptr;
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0 || rate == 0 ||
      (info.seekable == 0)) {
    sf_close(file);
    return nullptr;
  }
  // From here the source owns the file: the return below closes it through the destructor, which
  // skips the join as no thread runs yet.
  std::unique_ptr<StreamSource> source(new StreamSource(file, info, rate));
  if (source->resampler_ && !source->resampler_->ok()) return nullptr;
  // The ring fills on the decoding thread, not in the caller's frame: a
  // sound played before its first chunk is there starts with a moment of
  // silence.
  source->thread_ = std::thread(&StreamSource::run, source.get());
  return source;
}

// length_ counts engine frames: 441000 frames at 44100 Hz become 480000 at 48000 Hz.
StreamSource::StreamSource(SNDFILE* file, SF_INFO const& info, unsigned rate)
    : file_(file),
      channels_(static_cast<unsigned>(info.channels)),
      fileRate_(static_cast<unsigned>(info.samplerate)),
      fileFrames_(info.frames),
      rate_(rate),
      length_(static_cast<std::uint64_t>(static_cast<double>(info.frames) * rate / fileRate_)),
      ring_(channels_, rate / 2),
      decoded_(kChunk * channels_) {
  if (fileRate_ != rate_) resampler_ = std::make_unique<Resampler>(channels_, fileRate_, rate_);
}

StreamSource::~StreamSource() {
  if (thread_.joinable()) {
    {
      // Under the lock, quit_ cannot change between run's check and its sleep, so the wake-up is
      // not missed. The join comes before sf_close because the thread uses file_.
      std::lock_guard lock(wakeLock_);
      quit_.store(true);
    }
    wake_.notify_one();
    thread_.join();
  }
  sf_close(file_);
}

void StreamSource::setLooping(bool looping) { looping_.store(looping, std::memory_order_relaxed); }

bool StreamSource::seek(std::uint64_t frame) {
  seekTarget_.store(frame, std::memory_order_relaxed);
  // Release order makes the target visible to a decoder that sees the new count. Of several seeks
  // posted between two decoding steps, only the last target counts.
  seeksAsked_.fetch_add(1, std::memory_order_release);
  return true;
}

std::uint64_t StreamSource::read(float* out, std::uint64_t frames) {
  std::uint32_t done = seeksDone_.load(std::memory_order_acquire);
  std::uint64_t got = 0;
  if (done == seeksAsked_.load(std::memory_order_relaxed)) {
    if (done != seeksSkipped_) {
      ring_.skipTo(seekStart_.load(std::memory_order_relaxed));
      seeksSkipped_ = done;
    }
    got = ring_.read(out, static_cast<std::size_t>(frames));
    // With 256 frames asked for and 100 in the ring, the result is 100 at the end of the file,
    // otherwise 256 with the last 156 silent.
    if (got < frames && ring_.readPosition() == endAt_.load(std::memory_order_acquire)) return got;
  }
  // Still seeking, or the decoder is behind: silence, and no end.
  std::memset(out + got * channels_, 0, static_cast<std::size_t>((frames - got) * channels_) * sizeof(float));
  return frames;
}

void StreamSource::run() {
  try {
    std::unique_lock lock(wakeLock_);
    while (!quit_.load()) {
      lock.unlock();
      bool worked = decodeStep();
      lock.lock();
      if (!worked) wake_.wait_for(lock, kIdle, [this] { return quit_.load(); });
    }
  } catch (std::exception const& e) {
    // Out of memory, or a lock that failed: the file ends where the ring
    // stands instead of ending the program.
    endAt_.store(ring_.writePosition(), std::memory_order_release);
    log::write(std::string("audio: a streamed file stopped decoding: ") + e.what());
  } catch (...) {
    endAt_.store(ring_.writePosition(), std::memory_order_release);
    log::write("audio: a streamed file stopped decoding");
  }
}

void StreamSource::takeSeek() {
  std::uint32_t asked = seeksAsked_.load(std::memory_order_acquire);
  if (asked == seeksTaken_) return;
  seeksTaken_ = asked;
  std::uint64_t target = seekTarget_.load(std::memory_order_relaxed);
  auto fileFrame = static_cast<sf_count_t>(static_cast<double>(target) * fileRate_ / rate_);
  sf_seek(file_, std::min(fileFrame, fileFrames_), SEEK_SET);
  if (resampler_) resampler_->clear();
  pending_.clear();
  pendingAt_ = 0;
  fileEnded_ = false;
  endAt_.store(kNone, std::memory_order_relaxed);
  // Frames written from here on belong to the new place, so pending_ had to be emptied first.
  // seeksDone_ is stored last, with release order, so that a read seeing it also sees this mark
  // and the cleared end.
  seekStart_.store(ring_.writePosition(), std::memory_order_relaxed);
  seeksDone_.store(asked, std::memory_order_release);
}

bool StreamSource::flushPending() {
  std::size_t left = pending_.size() / channels_ - pendingAt_;
  pendingAt_ += ring_.write(&pending_[pendingAt_ * channels_], left);
  if (pendingAt_ * channels_ < pending_.size()) return false;
  pending_.clear();
  pendingAt_ = 0;
  return true;
}

bool StreamSource::decodeStep() {
  takeSeek();
  // Leftovers go out before more is decoded, which keeps the frames in order and puts the end mark
  // after the last of them.
  if (!pending_.empty()) return flushPending();
  if (fileEnded_) {
    if (!looping_.load(std::memory_order_relaxed)) {
      if (endAt_.load(std::memory_order_relaxed) == kNone)
        endAt_.store(ring_.writePosition(), std::memory_order_release);
      return false;
    }
    // Looping was turned on after the end: go on from the start.
    endAt_.store(kNone, std::memory_order_relaxed);
    fileEnded_ = false;
    sf_seek(file_, 0, SEEK_SET);
    if (resampler_) resampler_->clear();
  }
  // A chunk's length at the engine rate plus a margin: from 44100 to 48000 Hz, 1114 + 256 = 1370
  // frames. At equal rates it is 1280, so the direct write of up to 1024 frames below fits whole.
  std::size_t room = static_cast<std::size_t>(static_cast<double>(kChunk) * rate_ / fileRate_) + 256;
  if (ring_.writable() < room) return false;

  sf_count_t got = sf_readf_float(file_, decoded_.data(), static_cast<sf_count_t>(kChunk));
  if (got > 0) {
    if (resampler_) {
      resampler_->process(decoded_.data(), static_cast<std::size_t>(got), pending_);
      flushPending();
    } else {
      ring_.write(decoded_.data(), static_cast<std::size_t>(got));
    }
  } else if (looping_.load(std::memory_order_relaxed)) {
    // The resampler is neither drained nor cleared here, so its state carries over the seam of the
    // loop.
    sf_seek(file_, 0, SEEK_SET);
  } else {
    fileEnded_ = true;
    if (resampler_) {
      resampler_->drain(pending_);
      flushPending();
    }
  }
  return true;
}

}  // namespace orv::audio
