#include "streams/icy_reader.h"

#include <algorithm>

#include "streams/stream_helpers.h"

namespace orv {

IcyReader::IcyReader(StreamDownload& download, std::int64_t metaint,
                     std::function<void(std::string const&)> onTitle)
    : download_(download), metaint_(metaint), remaining_(metaint), onTitle_(std::move(onTitle)) {}

std::size_t IcyReader::read(void* buffer, std::size_t n) {
  if (metaint_ < 1) return download_.read(buffer, n);
  if (remaining_ == 0 && !skipMetadata()) return 0;
  std::size_t const want = std::min(n, static_cast<std::size_t>(remaining_));
  std::size_t const got = download_.read(buffer, want);
  remaining_ -= static_cast<std::int64_t>(got);
  return got;
}

// Reads one length byte L and L x 16 bytes of metadata; false when the
// stream ended inside. A length of 0 is an empty block that changes nothing.
bool IcyReader::skipMetadata() {
  unsigned char length = 0;
  if (download_.read(&length, 1) == 0) return false;
  if (length > 0) {
    block_.resize(std::size_t{length} * 16);
    std::size_t done = 0;
    while (done < block_.size()) {
      std::size_t const got = download_.read(block_.data() + done, block_.size() - done);
      if (got == 0) return false;
      done += got;
    }
    onTitle_(stream::icyTitle(block_));
  }
  remaining_ = metaint_;
  return true;
}

}  // namespace orv
