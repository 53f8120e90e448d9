/*
 * Cuts addresses, playlists and metadata up by plain string searches and keeps nothing between
 * calls. The parts of an address are looked for from just after its "://", so the slashes of the
 * scheme are not taken for the start of a path. A playlist entry comes back absolute where its
 * base allows it; whether it may be played is a separate question, put to the scheme and address
 * checks.
 */
#include "streams/stream_helpers.h"

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "base/utf8.h"

namespace orv::stream {
namespace {

// Code points of the Windows-1252 bytes 0x80 to 0x9F; the five bytes the code
// page leaves unassigned stand for the C1 control of the same number.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The end of the "scheme://" of an address, or npos.
std::size_t authorityStart(std::string_view url) {
  std::size_t const scheme = url.find("://");
  return scheme == std::string_view::npos ? scheme : scheme + 3;
}

std::string resolve(std::string const& entry, std::string const& address) {
  if (entry.find("://") != std::string::npos) return entry;
  std::size_t const start = authorityStart(address);
  if (start == std::string::npos) return entry;
  // A query or fragment of the playlist's address is no part of its folder.
  std::string const base = address.substr(0, address.find_first_of("?#", start));
  std::size_t const path = base.find('/', start);
  if (path == std::string::npos) return entry.starts_with('/') ? base + entry : base + "/" + entry;
  if (entry.starts_with('/')) return base.substr(0, path) + entry;
  return base.substr(0, base.rfind('/') + 1) + entry;
}

}  // namespace

std::string toUtf8(std::string const& text) {
  if (utf8::valid(text)) return text;
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    auto const byte = static_cast<unsigned char>(c);
    // Only 0x80 to 0x9F need the table: 0x80 becomes U+20AC, while 0xE9 is already the number of
    // its code point, U+00E9.
    utf8::append(out, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : char32_t{byte});
  }
  return out;
}

std::string icyTitle(std::string const& metadata) {
  constexpr std::string_view kMark = "StreamTitle='";
  if (metadata.size() < kMark.size()) return {};
  std::size_t const mark = metadata.find(kMark);
  if (mark == std::string::npos) return {};
  std::size_t const start = mark + kMark.size();
  // The end is a quote with a semicolon, not the first quote, so that "StreamTitle='Don't';" gives
  // "Don't".
  std::size_t end = metadata.find("';", start);
  if (end == std::string::npos) {
    // Without that pair the last quote of the block ends the title. When it is the opening quote
    // itself, `end` is `start` - 1 and there is no title.
    end = metadata.rfind('\'');
    if (end < start) return {};
  }
  return std::string(trimmed(toUtf8(metadata.substr(start, end - start))));
}

bool looksLikePlaylist(std::string const& url, std::string const& contentType) {
  std::string const type = lowerAscii(contentType);
  if (type.find("mpegurl") != std::string::npos || type.find("scpls") != std::string::npos ||
      startsWith(type, "text/")) {
    return true;
  }
  // The query goes first, so that "/a.M3U?id=1" still ends in ".m3u".
  std::string const path = lowerAscii(std::string_view(url).substr(0, url.find_first_of("#?")));
  return endsWith(path, ".m3u") || endsWith(path, ".m3u8") || endsWith(path, ".pls");
}

std::string firstEntry(std::string const& body, std::string const& base, bool* hls) {
  // Looked for in the whole body before the scan, so the flag is set even when no entry is found.
  if (hls) *hls = body.find("#EXT-X-") != std::string::npos;
  std::string_view rest = body;
  // Editors on some systems start UTF-8 text with a byte-order mark; left in,
  // it hides the "#EXTM3U" or "[playlist]" header behind it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  while (!rest.empty()) {
    std::size_t const end = rest.find('\n');
    std::string_view const line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == '[') continue;
    std::size_t const equals = line.find('=');
    if (equals != std::string_view::npos && startsWith(lowerAscii(line), "file")) {
      // An empty "File1=" names nothing; a later entry may still do.
      std::string_view const entry = trimmed(line.substr(equals + 1));
      if (!entry.empty()) return resolve(std::string(entry), base);
    } else if (equals == std::string_view::npos || line.find("://") != std::string_view::npos) {
      return resolve(std::string(line), base);
    }
  }
  return {};
}

bool allowedScheme(std::string const& url) {
  std::string const address = lowerAscii(trimmed(url));
  return startsWith(address, "http://") || startsWith(address, "https://");
}

bool playableAddress(std::string const& url) {
  // Runs on the untrimmed text, as trimming first could hide a line break at the end.
  for (char const c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  std::string const address(trimmed(url));
  if (!allowedScheme(address) || address.find(' ') != std::string::npos) return false;
  std::string const host = hostOf(address);
  std::size_t const user = host.rfind('@');
  return host.size() > (user == std::string::npos ? 0 : user + 1);
}

std::string hostOf(std::string const& url) {
  std::size_t const start = authorityStart(url);
  if (url.size() < 3 || start == std::string::npos) return url;
  std::size_t const end = url.find_first_of("/:?", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string forLog(std::string const& url) {
  std::string address = url.substr(0, url.find_first_of("?#"));
  std::size_t const start = authorityStart(address);
  if (start == std::string::npos) return address;
  std::size_t const end = address.find('/', start);
  std::size_t const at = address.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at != std::string::npos && at >= start) address.erase(start, at + 1 - start);
  return address;
}

}  // namespace orv::stream
