// Addresses shared at a table, as the check that decides whether a station
// may be played for everyone there reads them. The first four bytes are an
// IPv4 address and the fifth the form it is written in; the rest is an
// address of its own.
// Properties: an IPv4 host is refused exactly when it lies in a range that
// is not globally reachable,
// in the dotted forms a resolver accepts (decimal, octal, three parts; one
// number, decimal or hexadecimal, is refused as a name without a dot); an
// accepted address is http or https of at most 1000 bytes; the case of the
// address, a trailing dot after its host and what follows the host change
// nothing; a host holding a byte that is not ASCII is never accepted.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/public_host.h"

namespace {

using orv::online::isPublicHost;

bool privateRange(std::uint32_t ip) {
  struct Block {
    std::uint32_t base;
    int bits;
    bool reachable;
  };
  // The special-purpose IPv4 ranges; the two reachable /32s inside 192.0.0.0/24 come first.
  constexpr Block blocks[] = {
      {0xc0000009, 32, true}, {0xc000000a, 32, true}, {0x00000000, 8, false}, {0x0a000000, 8, false},
      {0x64400000, 10, false}, {0x7f000000, 8, false}, {0xa9fe0000, 16, false}, {0xac100000, 12, false},
      {0xc0000000, 24, false}, {0xc0000200, 24, false}, {0xc0586300, 24, false}, {0xc0a80000, 16, false},
      {0xc6120000, 15, false}, {0xc6336400, 24, false}, {0xcb007100, 24, false}, {0xe0000000, 3, false},
  };
  for (Block const& b : blocks) {
    if ((ip >> (32 - b.bits)) == (b.base >> (32 - b.bits))) return !b.reachable;
  }
  return false;
}

std::string written(std::uint32_t ip, unsigned form) {
  unsigned const a = ip >> 24, b = (ip >> 16) & 0xff, c = (ip >> 8) & 0xff, d = ip & 0xff;
  char text[64];
  switch (form % 5) {
    case 0: std::snprintf(text, sizeof text, "%u.%u.%u.%u", a, b, c, d); break;
    case 1: std::snprintf(text, sizeof text, "%u", ip); break;
    case 2: std::snprintf(text, sizeof text, "0x%x", ip); break;
    case 3: std::snprintf(text, sizeof text, "0%o.0%o.0%o.0%o", a, b, c, d); break;
    default: std::snprintf(text, sizeof text, "%u.%u.%u", a, b, (c << 8) | d); break;
  }
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t const ip = std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 | std::uint32_t{data[2]} << 8 | data[3];
  std::string const host = written(ip, data[4]);
  std::string const tail = data[4] & 0x80 ? ":8000/live?x=1" : "/";
  // One number is a name without a dot to the check, and refused as such.
  bool const expected = host.find('.') != std::string::npos && !privateRange(ip);
  for (char const* scheme : {"http://", "https://", "HTTPS://"}) {
    ORV_FUZZ_CHECK(isPublicHost(scheme + host + tail) == expected);
    ORV_FUZZ_CHECK(isPublicHost(scheme + host + "." + tail) == expected);
  }
  ORV_FUZZ_CHECK(!isPublicHost("ftp://" + host + tail));

  std::string const url(reinterpret_cast<char const*>(data) + 5, size - 5);
  bool const isPublic = isPublicHost(url);
  if (isPublic) {
    ORV_FUZZ_CHECK(url.size() <= 1000);
    std::string const scheme = upper(url.substr(0, 8));
    ORV_FUZZ_CHECK(scheme.starts_with("HTTP://") || scheme.starts_with("HTTPS://"));
  }
  ORV_FUZZ_CHECK(isPublicHost(upper(url)) == isPublic);
  // The host alone, as it stands between the scheme and what follows it.
  auto const scheme = url.find("://");
  if (scheme != std::string::npos) {
    auto const start = scheme + 3;
    auto const end = url.find_first_of("/?#", start);
    std::string const authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string host = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    host = host.substr(0, host.find(':'));
    bool const ascii = std::none_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!ascii) ORV_FUZZ_CHECK(!isPublic);
    if (authority.find_first_of("@:[%") == std::string::npos && !authority.empty() && authority.back() != '.') {
      std::string const head = url.substr(0, start) + authority;
      ORV_FUZZ_CHECK(isPublicHost(head + "./") == isPublicHost(head + "/"));
      if (head.size() + 20 <= 1000) ORV_FUZZ_CHECK(isPublicHost(head + "/other/path?q=1") == isPublicHost(head + "/"));
    }
  }
  return 0;
}
