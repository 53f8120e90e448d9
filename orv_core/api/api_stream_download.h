#pragma once
// A radio download that the host carries out: open asks the host's
// stream_start for the address (stream_start_public for a download that
// connects to public addresses only, refused at once by a host without it),
// and the host answers from any thread with orv_stream_response,
// orv_stream_data and orv_stream_end (or orv_stream_refused), which find the
// download by its id in one process-wide registry. Every download the host
// started gets exactly one stream_cancel: from cancel, or from the
// destructor after a normal end.
//
// The body waits in a queue of at most kMostQueuedBytes: once it is full,
// the host's next piece is refused and the host pauses its transfer until
// stream_resume tells it that the player has read half of the queue. A host
// without stream_resume cannot pause, so its pieces are always taken.
//
// Locks: the registry before a download's own lock. No lock is held while
// the host is called.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "api/orv.h"
#include "streams/stream_download.h"

namespace orv::api {

class ApiStreamDownload final : public StreamDownload {
 public:
  // Several seconds of any station, yet no whole long file in memory.
  static constexpr std::size_t kMostQueuedBytes = std::size_t{4} << 20;

  // Keeps its own copy of the table, so that it needs no handle.
  ApiStreamDownload(orv_host const& host, std::uint32_t id, bool publicOnly)
      : host(host), id(id), publicOnly(publicOnly) {}
  // Cancels like cancel(), then leaves the registry.
  ~ApiStreamDownload() override;
  ApiStreamDownload(ApiStreamDownload const&) = delete;
  ApiStreamDownload& operator=(ApiStreamDownload const&) = delete;

  // Waits up to 15 seconds for the response.
  bool open(std::string const& url, Response& response) override;
  // Waits up to 20 seconds for body bytes. Tells a paused host to go on
  // once the queue is down to half.
  std::size_t read(void* buffer, std::size_t max) override;
  void cancel() override;
  bool refused() const override;

  // The host events for this download; they wake every waiter.
  void respond(Response response);
  // False, taking nothing, while the queue is full and the host can pause.
  bool append(void const* data, std::size_t length);
  void end();
  // Ends it because an address it reached is not public.
  void refuse();

  orv_host const host;
  std::uint32_t const id;
  bool const publicOnly;

 private:
  // Sets `cancelled`; true when the host download must be cancelled now.
  bool markCancelled();
  void cancelOnHost() const;

  mutable std::mutex mutex_;  // guards every member below
  std::condition_variable condition_;
  Response response_;
  std::deque<char> bytes_;  // body bytes received and not yet read
  bool paused_ = false;  // a piece was refused and the host not yet told to go on
  bool responded_ = false;
  bool ended_ = false;
  bool refused_ = false;
  bool cancelled_ = false;
  bool started_ = false;   // registered, and the host was or is being asked to start
  bool starting_ = false;  // stream_start has not returned yet
  bool cancelAfterStart_ = false;  // a cancel came while starting: sent once stream_start returns
};

}  // namespace orv::api
