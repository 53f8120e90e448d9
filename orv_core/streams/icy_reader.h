#pragma once
// A download seen as a plain stream of audio bytes: the ICY metadata blocks
// that the server interleaves every `metaint` bytes are taken out, and the
// title of each block is handed to `onTitle` (an empty one when the block has
// none). Player thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "streams/stream_download.h"

namespace orv {

class IcyReader {
 public:
  // A `metaint` below 1 means the stream carries no metadata.
  IcyReader(StreamDownload& download, std::int64_t metaint, std::function<void(std::string const&)> onTitle);

  // Up to `n` audio bytes; 0 at the end of the stream.
  std::size_t read(void* buffer, std::size_t n);

 private:
  bool skipMetadata();

  StreamDownload& download_;
  std::int64_t metaint_;
  std::int64_t remaining_;  // audio bytes before the next metadata block
  std::function<void(std::string const&)> onTitle_;
  std::string block_;
};

}  // namespace orv
