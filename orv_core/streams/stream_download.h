#pragma once
// An HTTP download that the host carries out for the stream player. open and
// read run on the player thread and block; cancel may come from any thread
// at any time, more than once, and makes a blocked or later open or read
// return false or 0 promptly.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

class StreamDownload {
 public:
  struct Response {
    std::int32_t status = 0;
    std::string contentType;  // lower-cased
    std::string name;         // the station name of the response head (ICY name), maybe empty
    std::int64_t metaint = 0;  // ICY metadata interval in bytes; 0: no metadata
  };

  // Ends the transfer; called while no other call of the object runs.
  virtual ~StreamDownload() = default;

  // Starts the request and waits for the response head; false when the
  // request failed, was cancelled or timed out.
  virtual bool open(std::string const& url, Response& response) = 0;
  // Waits for body bytes and copies 1 to `max` of them; 0 at the end of the
  // body, after cancel, or when none came in time.
  virtual std::size_t read(void* buffer, std::size_t max) = 0;
  virtual void cancel() = 0;
  // After a failed open: whether it failed because the address, or one it
  // was sent on to, is not on the public internet (only a download made for
  // public addresses refuses).
  virtual bool refused() const { return false; }
};

}  // namespace orv
