#pragma once
// Plays one internet-radio station at a time on the stream bus. Each station
// gets a thread of its own that opens the address through a download the
// host provides, follows playlists, strips the ICY metadata (its titles
// become the player's title), decodes MP3 itself and AAC through a decoder
// the host provides, converts to stereo at the engine's rate and fills a
// ring of ten seconds. The sound reads the ring through `Pcm`, which plays
// only once two seconds are buffered, and again after every underrun.
//
// Threads: the main thread calls everything public; the station's thread
// runs `run` and what it calls; the audio thread reads `Pcm`. `mutex_`
// guards the texts, the events and `download_`; it is taken before a
// download's own lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/audio_engine.h"
#include "audio/data_source.h"
#include "audio/ring_buffer.h"
#include "streams/stream_audio_decoder.h"
#include "streams/stream_download.h"

namespace orv {

class IcyReader;

class StreamPlayer {
 public:
  struct Event {
    enum Kind : std::int32_t { Playing = 0, Failed = 1, Ended = 2 };
    std::int32_t kind = Playing;
    // Playing: the station name; Failed: "unreachable" (no answer at the
    // address), "not_found" (HTTP 404 or 410), "server_error" (any other
    // HTTP error), "not_audio" (a web page, or a playlist naming no
    // station), "open" (any other failure to start), "refused" (it leads off
    // the public internet), "hls", "unsupported" or "error" (the station's
    // thread failed unexpectedly).
    std::string text;
  };

  // The ring of a station, read by the sound on the audio thread.
  class Pcm final : public audio::DataSource {
   public:
    explicit Pcm(unsigned rate) : ring(2, std::size_t{rate} * 10), rate(rate) {}
    unsigned channels() const override { return 2; }
    unsigned sampleRate() const override { return rate; }
    // Always the whole request: silence while fewer than two seconds are
    // buffered after the start or an underrun. No lock, no allocation.
    std::uint64_t read(float* out, std::uint64_t frames) override;

    audio::RingBuffer ring;  // stereo frames, ten seconds
    unsigned const rate;
    std::atomic<bool> primed{false};
  };

  // A download; with `publicOnly` one that connects to public addresses only.
  using DownloadFactory = std::function<std::unique_ptr<StreamDownload>(bool publicOnly)>;
  using DecoderFactory = std::function<std::unique_ptr<StreamAudioDecoder>()>;

  // Without a decoder factory AAC stations fail as unsupported.
  StreamPlayer(AudioEngine& engine, DownloadFactory makeDownload, DecoderFactory makeDecoder);
  ~StreamPlayer();
  StreamPlayer(StreamPlayer const&) = delete;
  StreamPlayer& operator=(StreamPlayer const&) = delete;

  // Who hears a station: the player alone, or everyone at the table, for
  // whom it must not lead into anyone's own network: a playlist entry must
  // name a public host, and every download connects to public addresses
  // only; else the station fails as refused.
  enum class Listeners { Me, Table };

  // Stops the current station and starts this one.
  void play(std::string const& url, Listeners listeners = Listeners::Me);
  // Stops and waits for the station's thread; queues no event.
  void stop();
  // Once per frame: makes the sound once audio is coming, and reaps a
  // station that failed or ended.
  void update();
  // Moves the oldest event into `out`; false when there is none.
  bool nextEvent(Event& out);

  std::string url() const;
  std::string station() const;
  std::string title() const;
  // From play until the station's thread has finished.
  bool running() const { return running_.load(); }
  // Running, and its audio is not coming yet (up to the download's time-out).
  bool connecting() const { return running_.load() && !audioReady_.load(); }
  // The ring of the current station; null while idle.
  Pcm* pcm() const { return pcm_.get(); }

 private:
  void run(std::string url, std::uint64_t generation);
  // Opens the station, then decodes it until it ends (true), is stopped or
  // fails (false, `reason` set on failure). `download` and `decoder` are
  // run's, so that it can unpublish the download before either goes.
  bool playStation(std::unique_ptr<StreamDownload>& download, std::unique_ptr<StreamAudioDecoder>& decoder,
                   std::string& address, std::uint64_t generation, std::string& reason);
  // Opens the address and follows playlists; "" when audio is coming, else
  // the reason of the failure. `address` ends as the address of the audio.
  std::string openStation(std::unique_ptr<StreamDownload>& download, StreamDownload::Response& response,
                          std::string& address);
  // Decodes until the stream ends (true), the station is stopped (false) or
  // decoding fails (false with `reason` set).
  bool decode(StreamAudioDecoder& decoder, IcyReader& reader, bool aac, std::string const& name,
              std::string const& address, std::uint64_t generation, std::string& reason);
  void announce(std::string const& name, std::string const& detail, std::string const& address);
  void setDownload(StreamDownload* download);
  void post(Event event);
  bool push(float const* frames, std::uint64_t count);

  AudioEngine& engine_;
  DownloadFactory makeDownload_;
  DecoderFactory makeDecoder_;
  // Set by play before the station's thread starts, read only by it.
  Listeners listeners_ = Listeners::Me;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> generation_{0};

  mutable std::mutex mutex_;
  std::string url_;
  std::string station_;
  std::string title_;
  std::deque<Event> events_;
  StreamDownload* download_ = nullptr;  // owned by the station's thread

  std::unique_ptr<Pcm> pcm_;
  std::unique_ptr<Sound> sound_;
  std::atomic<bool> audioReady_{false};
};

}  // namespace orv
