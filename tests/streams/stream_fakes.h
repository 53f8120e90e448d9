#pragma once
// Doubles for the stream player: a fake web server whose downloads serve
// replies from memory and a fake AAC decoder (MP3 and ICY test data are in
// support/radio_audio.h).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "streams/stream_audio_decoder.h"
#include "streams/stream_download.h"
#include "support/radio_audio.h"

namespace orv::test {

struct Reply {
  bool answers = true;  // false: open fails
  bool hangs = false;   // open waits until cancelled
  bool endless = false; // after the body, read waits until cancelled
  std::int32_t status = 200;
  std::string contentType = "audio/mpeg";
  std::string name;
  std::int64_t metaint = 0;
  std::string body;
  std::size_t chunk = 4096;  // most bytes one read hands out
  bool ragged = false;       // reads hand out 1 to `chunk` bytes, varying
  bool throws = false;       // read throws once the body has been handed out
  bool leadsPrivate = false; // a download for public addresses only is refused
};

// The replies by address, and what the downloads did. Thread-safe.
class FakeServer {
 public:
  void set(std::string const& url, Reply reply);
  std::function<std::unique_ptr<StreamDownload>(bool publicOnly)> factory();

  std::vector<std::string> opened() const;  // addresses in the order opened
  int madePublicOnly() const;               // downloads made for public addresses only
  int made() const;                         // downloads made
  int alive() const;                        // downloads not yet destroyed
  // Waits up to five seconds until a download waits in open or read for
  // more than the server has.
  bool waitUntilBlocked();

 private:
  friend class FakeDownload;
  mutable std::mutex mutex_;
  std::condition_variable blocked_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> opened_;
  int made_ = 0;
  int madePublicOnly_ = 0;
  int alive_ = 0;
  int blocking_ = 0;
};

// Decodes one byte into one sample ((byte - 128) / 128) at `rate` with
// `channels`, switching to `rate2` and `channels2` once `switchAfter` bytes
// went in; fails once `failAfter` bytes went in.
struct FakeAacDecoder : StreamAudioDecoder {
  int rate = 48000;
  int channels = 2;
  std::size_t switchAfter = SIZE_MAX;
  int rate2 = 0;
  int channels2 = 0;
  std::size_t failAfter = SIZE_MAX;

  bool decode(void const* data, std::size_t length, std::vector<float>& pcm, int& outRate,
              int& outChannels) override;

 private:
  std::size_t fed_ = 0;
  std::string pending_;
};

}  // namespace orv::test
