// What an internet radio station sends: a playlist (M3U, M3U8, PLS) with
// its address and content type, or an audio body with ICY metadata blocks
// every `metaint` bytes, read as the stream player does. The first byte
// chooses (even: playlist, odd: ICY stream).
// Properties: the log form of any address carries neither user information
// nor query; character-set repair is stable; the ICY reader hands on
// exactly the audio bytes, in order, and one title per non-empty block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "piece_download.h"
#include "streams/icy_reader.h"
#include "streams/stream_helpers.h"

namespace {

namespace stream = orv::stream;

void checkAddress(std::string const& url) {
  std::string const logged = stream::forLog(url);
  ORV_FUZZ_CHECK(logged.find_first_of("?#") == std::string::npos);
  auto const scheme = logged.find("://");
  if (scheme != std::string::npos) {
    auto const start = scheme + 3;
    auto const path = logged.find('/', start);
    auto const authority = logged.substr(start, path == std::string::npos ? std::string::npos : path - start);
    ORV_FUZZ_CHECK(authority.find('@') == std::string::npos);
  }
  (void)stream::hostOf(url);
  (void)stream::allowedScheme(url);
}

void playlist(std::string_view input) {
  auto const first = input.find('\n');
  std::string const address(input.substr(0, first));
  std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  auto const second = rest.find('\n');
  std::string const contentType(rest.substr(0, second));
  std::string const body(second == std::string_view::npos ? std::string_view() : rest.substr(second + 1));

  (void)stream::looksLikePlaylist(address, contentType);
  std::string const text = stream::toUtf8(body);
  ORV_FUZZ_CHECK(stream::toUtf8(text) == text);
  bool hls = false;
  std::string const entry = stream::firstEntry(text, address, &hls);
  ORV_FUZZ_CHECK(hls == (text.find("#EXT-X-") != std::string::npos));
  if (!entry.empty()) checkAddress(entry);
  checkAddress(address);
  // The name a station gives itself in its response head.
  std::string const name = stream::toUtf8(contentType);
  ORV_FUZZ_CHECK(stream::toUtf8(name) == name);
}

void icyStream(std::string_view input) {
  if (input.size() < 3) return;
  auto const metaint = static_cast<std::int64_t>((static_cast<std::uint8_t>(input[0]) << 8 |
                                                  static_cast<std::uint8_t>(input[1])) % 2048);
  auto const seed = static_cast<std::uint8_t>(input[2]);
  std::string_view const body = input.substr(3);

  // What the reader must hand on, worked out plainly.
  std::string audio;
  std::size_t blocks = 0;
  if (metaint < 1) {
    audio = body;
  } else {
    std::size_t at = 0;
    while (at < body.size()) {
      std::size_t const take = std::min<std::size_t>(static_cast<std::size_t>(metaint), body.size() - at);
      audio.append(body.substr(at, take));
      at += take;
      if (take < static_cast<std::size_t>(metaint) || at == body.size()) break;
      std::size_t const length = std::size_t{static_cast<std::uint8_t>(body[at])} * 16;
      at += 1;
      if (length > 0 && at + length <= body.size()) ++blocks;
      at += length;
    }
  }

  orv::fuzz::PieceDownload download(body, seed, [](std::uint8_t turn) { return std::size_t{1} + turn % 97; });
  std::vector<std::string> titles;
  orv::IcyReader reader(download, metaint, [&titles](std::string const& title) { titles.push_back(title); });
  std::string got;
  char buffer[4096];
  for (std::size_t n = 1 + seed % 4096;; n = 1 + (n * 7 + 13) % 4096) {
    std::size_t const read = reader.read(buffer, n);
    if (read == 0) break;
    ORV_FUZZ_CHECK(read <= n);
    got.append(buffer, read);
    ORV_FUZZ_CHECK(got.size() <= body.size());
  }
  ORV_FUZZ_CHECK(got == audio);
  ORV_FUZZ_CHECK(titles.size() == blocks);
  for (auto const& title : titles) {
    ORV_FUZZ_CHECK(stream::toUtf8(title) == title);
    ORV_FUZZ_CHECK(title.empty() || (title.front() != ' ' && title.back() != ' '));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view const input(reinterpret_cast<char const*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    playlist(input);
  } else {
    icyStream(input);
  }
  return 0;
}
