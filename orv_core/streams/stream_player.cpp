#include "streams/stream_player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/take_front.h"
#include "net/public_host.h"
#include "streams/icy_reader.h"
#include "streams/mp3_decoder.h"
#include "streams/stereo_converter.h"
#include "streams/stream_helpers.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kReadBytes = 4096;
constexpr std::size_t kMaxPlaylistBytes = 65536;
constexpr int kMaxPlaylistDepth = 3;  // playlists followed in a row
constexpr unsigned kBufferedSeconds = 6;  // the writer waits above this
constexpr unsigned kPrimeSeconds = 2;     // the reader starts at this

bool contains(std::string const& text, char const* part) { return text.find(part) != std::string::npos; }

// A web page (HTML, or XML such as a site's error page) is no list of
// stations, whatever its lines hold.
bool looksLikePage(std::string const& type, std::string const& body) {
  if (type.starts_with("text/html") || contains(type, "xml")) return true;
  std::size_t const first = body.find_first_not_of(" \t\r\n");
  return first != std::string::npos && body[first] == '<';
}

}  // namespace

std::uint64_t StreamPlayer::Pcm::read(float* out, std::uint64_t frames) {
  if (!primed.load(std::memory_order_relaxed) && ring.readable() >= std::size_t{rate} * kPrimeSeconds) {
    primed.store(true, std::memory_order_relaxed);
  }
  std::size_t got = 0;
  if (primed.load(std::memory_order_relaxed)) {
    got = ring.read(out, static_cast<std::size_t>(frames));
    if (got < frames) primed.store(false, std::memory_order_relaxed);
  }
  std::fill(out + got * 2, out + frames * 2, 0.0f);
  return frames;
}

StreamPlayer::StreamPlayer(AudioEngine& engine, DownloadFactory makeDownload, DecoderFactory makeDecoder)
    : engine_(engine), makeDownload_(std::move(makeDownload)), makeDecoder_(std::move(makeDecoder)) {}

StreamPlayer::~StreamPlayer() { stop(); }

void StreamPlayer::play(std::string const& url, Listeners listeners) {
  stop();
  listeners_ = listeners;
  {
    std::lock_guard lock(mutex_);
    url_ = url;
    station_ = stream::hostOf(url);
    title_.clear();
  }
  try {
    pcm_ = std::make_unique<Pcm>(engine_.sampleRate());
    running_ = true;
    std::uint64_t const generation = ++generation_;
    thread_ = std::thread(&StreamPlayer::run, this, url, generation);
  } catch (std::exception const&) {
    // No memory for the ring or no thread: the station cannot start.
    pcm_.reset();
    running_ = false;
    log::write("stream: failed (open) " + stream::forLog(url));
    post({Event::Failed, "open"});
  }
}

void StreamPlayer::stop() {
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    if (download_) download_->cancel();
  }
  if (thread_.joinable()) thread_.join();
  sound_.reset();
  pcm_.reset();
  running_ = false;
  audioReady_ = false;
  stopping_ = false;
  std::lock_guard lock(mutex_);
  title_.clear();
}

void StreamPlayer::update() {
  if (audioReady_ && !sound_ && pcm_) {
    sound_ = engine_.fromDataSource(pcm_.get(), Bus::Stream);
    if (sound_) sound_->play();
  }
  // A station that failed or ended is reaped at once; what is still in the
  // ring is not played out.
  if (!running_ && thread_.joinable()) stop();
}

bool StreamPlayer::nextEvent(Event& out) {
  std::lock_guard lock(mutex_);
  return takeFront(events_, out);
}

std::string StreamPlayer::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

std::string StreamPlayer::station() const {
  std::lock_guard lock(mutex_);
  return station_;
}

std::string StreamPlayer::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void StreamPlayer::post(Event event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void StreamPlayer::setDownload(StreamDownload* download) {
  std::lock_guard lock(mutex_);
  download_ = download;
}

void StreamPlayer::run(std::string url, std::uint64_t generation) {
  // Declared in this order so that the decoder goes before the download.
  std::unique_ptr<StreamDownload> download;
  std::unique_ptr<StreamAudioDecoder> decoder;
  std::string address = url;
  std::string reason;
  std::string detail;  // what went wrong, for the log
  bool ended = false;
  // An exception must not end the program from this thread: the station
  // fails instead, and the player can start the next one.
  try {
    ended = playStation(download, decoder, address, generation, reason);
  } catch (std::exception const& e) {
    reason = "error";
    detail = std::string(": ") + e.what();
  } catch (...) {
    reason = "error";
  }

  // Unpublished before the download is destroyed, so stop() never cancels a
  // destroyed download.
  setDownload(nullptr);
  try {
    if (!stopping_) {
      if (!reason.empty()) {
        log::write("stream: failed (" + reason + detail + ") " + stream::forLog(url));
        post({Event::Failed, reason});
      } else if (ended) {
        log::write("stream: ended " + stream::forLog(address));
        post({Event::Ended, ""});
      }
    }
  } catch (...) {
    // No memory left even to say so; the station still ends below.
  }
  running_ = false;
}

bool StreamPlayer::playStation(std::unique_ptr<StreamDownload>& download,
                               std::unique_ptr<StreamAudioDecoder>& decoder, std::string& address,
                               std::uint64_t generation, std::string& reason) {
  StreamDownload::Response response;
  reason = openStation(download, response, address);

  bool aac = false;
  if (reason.empty()) {
    // A type too short to name anything goes to the MP3 decoder, like an
    // empty or unknown one.
    std::string const& type = response.contentType;
    if (type.size() >= 3) {
      if (contains(type, "aac")) {
        aac = true;
      } else if (contains(type, "ogg") || contains(type, "opus") || contains(type, "flac")) {
        reason = "unsupported";
      }
    }
  }
  if (reason.empty()) {
    if (aac) {
      if (makeDecoder_) decoder = makeDecoder_();
    } else {
      decoder = Mp3Decoder::make();
    }
    if (!decoder) reason = "unsupported";
  }

  if (!reason.empty()) return false;
  IcyReader reader(*download, response.metaint, [this](std::string const& title) {
    std::lock_guard lock(mutex_);
    title_ = title;
  });
  return decode(*decoder, reader, aac, response.name, address, generation, reason);
}

std::string StreamPlayer::openStation(std::unique_ptr<StreamDownload>& download, StreamDownload::Response& response,
                                      std::string& address) {
  bool const table = listeners_ == Listeners::Table;
  download = makeDownload_(table);
  if (!download) return "open";
  setDownload(download.get());
  // stop() sets the flag before it cancels under the lock, so a download
  // published after that cancel is caught here.
  if (stopping_) return "open";
  for (int depth = 0;; ++depth) {
    if (!download->open(address, response)) {
      if (stopping_) return "open";
      return download->refused() ? "refused" : "unreachable";
    }
    if (response.status == 404 || response.status == 410) return "not_found";
    if (response.status >= 400) return "server_error";
    if (!stream::looksLikePlaylist(address, response.contentType)) return {};
    if (depth == kMaxPlaylistDepth) return "open";

    std::string body;
    std::array<char, kReadBytes> chunk;
    while (body.size() < kMaxPlaylistBytes) {
      std::size_t const got = download->read(chunk.data(), chunk.size());
      if (got == 0) break;
      body.append(chunk.data(), got);
    }
    if (looksLikePage(response.contentType, body)) return "not_audio";
    bool hls = false;
    std::string const entry = stream::firstEntry(stream::toUtf8(body), address, &hls);
    if (hls) return "hls";
    // A web page, or a list that names no station one can play.
    if (entry.empty() || !stream::allowedScheme(entry)) return "not_audio";
    if (table && !online::isPublicHost(entry)) return "refused";
    address = entry;

    // Published before the old one is destroyed, so stop() never cancels a
    // destroyed download.
    std::unique_ptr<StreamDownload> next = makeDownload_(table);
    setDownload(next.get());
    download = std::move(next);
    if (!download || stopping_) return "open";
  }
}

bool StreamPlayer::decode(StreamAudioDecoder& decoder, IcyReader& reader, bool aac, std::string const& name,
                          std::string const& address, std::uint64_t generation, std::string& reason) {
  std::array<char, kReadBytes> input;
  std::vector<float> samples;
  std::vector<float> stereo;
  std::unique_ptr<StereoConverter> converter;
  bool started = false;
  while (!stopping_ && generation_ == generation) {
    std::size_t const got = reader.read(input.data(), input.size());
    if (got == 0) {
      // A body that ends before any audio came out of it (empty, or too
      // short for the decoder to give up on) was no stream it could play.
      if (!started) reason = "unsupported";
      return started;
    }
    samples.clear();
    int rate = 0;
    int channels = 0;
    if (!decoder.decode(input.data(), got, samples, rate, channels)) {
      reason = "unsupported";
      return false;
    }
    if (samples.empty() || rate <= 0 || channels <= 0) continue;
    auto const inRate = static_cast<unsigned>(rate);
    auto const inChannels = static_cast<unsigned>(channels);
    if (!converter || converter->inRate() != inRate || converter->inChannels() != inChannels) {
      converter.reset();
      converter = StereoConverter::make(inRate, inChannels, pcm_->rate);
      if (!converter) {
        reason = "unsupported";
        return false;
      }
    }
    converter->convert(samples.data(), samples.size() / inChannels, stereo);
    if (!started) {
      started = true;
      announce(name,
               aac ? "(AAC, " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels) " : "",
               address);
    }
    if (!push(stereo.data(), stereo.size() / 2)) break;
  }
  return false;
}

void StreamPlayer::announce(std::string const& name, std::string const& detail, std::string const& address) {
  std::lock_guard lock(mutex_);
  if (!name.empty()) station_ = stream::toUtf8(name);
  log::write("stream: playing " + detail + "\"" + station_ + "\" " + stream::forLog(address));
  events_.push_back({Event::Playing, station_});
  audioReady_ = true;
}

bool StreamPlayer::push(float const* frames, std::uint64_t count) {
  audio::RingBuffer& ring = pcm_->ring;
  std::size_t const most = std::size_t{pcm_->rate} * kBufferedSeconds;
  std::uint64_t done = 0;
  while (!stopping_) {
    if (done == count) return true;
    if (ring.capacity() - ring.writable() > most) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    std::size_t const wrote = ring.write(frames + done * 2, static_cast<std::size_t>(count - done));
    done += wrote;
    if (wrote == 0) std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace orv
