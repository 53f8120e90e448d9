#pragma once
// Whether a numeric address lies on the public internet, so that a station
// shared at a table may connect to it. Pure; any thread.

#include <cstdint>
#include <span>

namespace orv::online {

// An IPv4 address told by its first two numbers (the last two never
// decide): false in 0.0.0.0/8, 10.0.0.0/8, 127.0.0.0/8, 169.254.0.0/16,
// 172.16.0.0/12, 192.168.0.0/16, 100.64.0.0/10 and from 224.0.0.0 up; a
// number outside 0 to 255 counts as it is.
bool isPublicIpv4(std::int64_t first, std::int64_t second);

// An address in network byte order: 4 bytes IPv4, 16 bytes IPv6; false for
// any other length. IPv6 is false for the unspecified and loopback
// addresses, unique-local (fc00::/7), link- and site-local (fe80::/10,
// fec0::/10), multicast (ff00::/8), Teredo (2001::/32, whose IPv4
// address is hidden) and local NAT64 (64:ff9b:1::/48); an IPv4 address
// carried inside one (IPv4-compatible, IPv4-mapped, IPv4-translated, NAT64
// 64:ff9b::/96, 6to4 2002::/16) is judged as that IPv4 address.
bool isPublicAddress(std::span<std::uint8_t const> address);

}  // namespace orv::online
