// The bytes a terminal sends to the terminal host, or a paste into it, as
// its key reader takes them: the first byte chooses how the rest is cut
// into reads (the terminal hands them over in pieces of any size) and
// whether a line feed is Enter (keys piped in) or Ctrl+J (a raw terminal).
// Properties: every read returns (a hang is the fuzzer's time-out); once the
// terminal falls silent, expire settles every sequence, so that nothing is
// left waiting; the events do not depend on how the bytes were cut.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "key_reader.h"

namespace {

using orv::shell::KeyReader;
using orv::shell::TermEvent;

void append(std::vector<TermEvent>& to, std::vector<TermEvent> const& events) {
  to.insert(to.end(), events.begin(), events.end());
}

// All the bytes in one read, then silence.
std::vector<TermEvent> whole(std::string_view bytes, bool lineFeedIsCtrlJ) {
  KeyReader reader;
  reader.setLineFeedIsCtrlJ(lineFeedIsCtrlJ);
  std::vector<TermEvent> events = reader.feed(bytes);
  append(events, reader.expire());
  ORV_FUZZ_CHECK(!reader.pending());
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t seed = data[0];
  bool const lineFeedIsCtrlJ = (seed & 1) != 0;
  std::string_view const bytes(reinterpret_cast<char const*>(data) + 1, size - 1);

  // The same bytes in pieces of 1 to 16 bytes, with no pause between them.
  KeyReader reader;
  reader.setLineFeedIsCtrlJ(lineFeedIsCtrlJ);
  std::vector<TermEvent> pieces;
  for (std::size_t at = 0; at < bytes.size();) {
    seed = static_cast<std::uint8_t>(seed * 37 + 11);
    std::size_t const n = std::min<std::size_t>(1 + seed % 16, bytes.size() - at);
    append(pieces, reader.feed(bytes.substr(at, n)));
    at += n;
  }
  append(pieces, reader.expire());
  ORV_FUZZ_CHECK(!reader.pending());
  // A second silence settles nothing more.
  ORV_FUZZ_CHECK(reader.expire().empty());
  ORV_FUZZ_CHECK(pieces == whole(bytes, lineFeedIsCtrlJ));

  return 0;
}
