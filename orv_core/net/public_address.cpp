#include "net/public_address.h"

#include <algorithm>
#include <array>

namespace orv::online {
namespace {

bool startsWith(std::span<std::uint8_t const> address, std::initializer_list<std::uint8_t> prefix) {
  return std::equal(prefix.begin(), prefix.end(), address.begin());
}

bool embeddedIpv4(std::span<std::uint8_t const> address, std::size_t at) {
  return isPublicIpv4(address[at], address[at + 1]);
}

}  // namespace

bool isPublicIpv4(std::int64_t first, std::int64_t second) {
  std::int64_t const a = first;
  std::int64_t const b = second;
  return !(a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168) || (a == 100 && b >= 64 && b <= 127) || a >= 224);
}

bool isPublicAddress(std::span<std::uint8_t const> address) {
  if (address.size() == 4) return embeddedIpv4(address, 0);
  if (address.size() != 16) return false;
  // ::a.b.c.d (which holds :: and ::1), ::ffff:a.b.c.d and ::ffff:0:a.b.c.d.
  bool const zeroHead = std::all_of(address.begin(), address.begin() + 8, [](std::uint8_t b) { return b == 0; });
  if (zeroHead) {
    std::array<std::uint8_t, 4> const middle{address[8], address[9], address[10], address[11]};
    using Middle = std::array<std::uint8_t, 4>;
    if (middle == Middle{0, 0, 0, 0} || middle == Middle{0, 0, 0xff, 0xff} || middle == Middle{0xff, 0xff, 0, 0})
      return embeddedIpv4(address, 12);
    return false;
  }
  if (startsWith(address, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) return embeddedIpv4(address, 12);
  if (startsWith(address, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01})) return false;
  if (startsWith(address, {0x20, 0x02})) return embeddedIpv4(address, 2);
  if (startsWith(address, {0x20, 0x01, 0x00, 0x00})) return false;
  std::uint8_t const first = address[0];
  if ((first & 0xfe) == 0xfc) return false;                    // unique-local
  if (first == 0xfe && (address[1] & 0x80) == 0x80) return false;  // link- and site-local
  if (first == 0xff) return false;                             // multicast
  return true;
}

}  // namespace orv::online
