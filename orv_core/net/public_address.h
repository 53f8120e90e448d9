#pragma once
// Whether a numeric address is reachable on the public internet, so that a
// station shared at a table may connect to it. Pure; any thread.

#include <cstdint>
#include <span>
#include <string_view>

namespace orv::online {

// One entry of the table of special-purpose ranges: the IANA registries of
// special-purpose IPv4 and IPv6 addresses (with multicast and the reserved
// IPv4 ranges), each with what it means for a connection.
struct SpecialRange {
  enum Verdict { Refused, Reachable, CarriesIpv4 };
  std::string_view prefix;  // "10.0.0.0/8", "fc00::/7"
  Verdict verdict;
  std::string_view reason;
};

// The whole table.
std::span<SpecialRange const> specialRanges();

// The most specific range holding the address (4 bytes IPv4, 16 bytes IPv6,
// network byte order); null where no range holds it.
SpecialRange const* specialRange(std::span<std::uint8_t const> address);

// False inside a Refused range; inside a CarriesIpv4 range (IPv4-mapped,
// -compatible and -translated, NAT64 64:ff9b::/96, 6to4 2002::/16) the
// embedded IPv4 address decides; true elsewhere. Any other length is false.
bool isPublicAddress(std::span<std::uint8_t const> address);

// The same for an IPv4 address held as a number (192.0.2.1 is 0xc0000201).
bool isPublicIpv4(std::uint32_t address);

}  // namespace orv::online
