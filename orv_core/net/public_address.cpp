/*
 * Decides whether an IPv4 or IPv6 address is publicly reachable by finding the longest matching
 * prefix in a fixed table. Both families are widened to 16 bytes, IPv4 in its mapped form, so one
 * bitwise comparison serves them. An address in no range is public, and one in a range that
 * carries IPv4 is judged by the IPv4 address inside it. The parsed ranges stand in the same order
 * as kRanges, and an index found in one is used in the other.
 */
#include "net/public_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orv::online {
namespace {

using enum SpecialRange::Verdict;

// Globally reachable entries inside a refused block are listed too: the most
// specific range decides.
constexpr SpecialRange kRanges[] = {
    {"0.0.0.0/8", Refused, "this network"},
    {"0.0.0.0/32", Refused, "this host on this network"},
    {"10.0.0.0/8", Refused, "private use"},
    {"100.64.0.0/10", Refused, "shared address space"},
    {"127.0.0.0/8", Refused, "loopback"},
    {"169.254.0.0/16", Refused, "link-local"},
    {"172.16.0.0/12", Refused, "private use"},
    {"192.0.0.0/24", Refused, "IETF protocol assignments"},
    {"192.0.0.0/29", Refused, "IPv4 service continuity prefix"},
    {"192.0.0.8/32", Refused, "IPv4 dummy address"},
    {"192.0.0.9/32", Reachable, "port control protocol anycast"},
    {"192.0.0.10/32", Reachable, "traversal using relays around NAT anycast"},
    {"192.0.0.170/32", Refused, "NAT64/DNS64 discovery"},
    {"192.0.0.171/32", Refused, "NAT64/DNS64 discovery"},
    {"192.0.2.0/24", Refused, "documentation"},
    {"192.31.196.0/24", Reachable, "AS112-v4"},
    {"192.52.193.0/24", Reachable, "automatic multicast tunneling"},
    {"192.88.99.0/24", Refused, "6to4 relay anycast"},
    {"192.88.99.2/32", Refused, "6a44 relay anycast"},
    {"192.168.0.0/16", Refused, "private use"},
    {"192.175.48.0/24", Reachable, "direct delegation AS112 service"},
    {"198.18.0.0/15", Refused, "benchmarking"},
    {"198.51.100.0/24", Refused, "documentation"},
    {"203.0.113.0/24", Refused, "documentation"},
    {"224.0.0.0/4", Refused, "multicast"},
    {"240.0.0.0/4", Refused, "reserved"},
    {"255.255.255.255/32", Refused, "limited broadcast"},
    {"::/128", Refused, "unspecified"},
    {"::1/128", Refused, "loopback"},
    {"::/96", CarriesIpv4, "IPv4-compatible"},
    {"::ffff:0:0/96", CarriesIpv4, "IPv4-mapped"},
    {"::ffff:0:0:0/96", CarriesIpv4, "IPv4-translated"},
    {"::/64", Refused, "reserved"},
    {"64:ff9b::/96", CarriesIpv4, "IPv4-IPv6 translation"},
    {"64:ff9b:1::/48", Refused, "local IPv4-IPv6 translation"},
    {"100::/64", Refused, "discard-only"},
    {"100:0:0:1::/64", Refused, "dummy IPv6 prefix"},
    {"2001::/23", Refused, "IETF protocol assignments"},
    {"2001::/32", Refused, "Teredo"},
    {"2001:1::1/128", Reachable, "port control protocol anycast"},
    {"2001:1::2/128", Reachable, "traversal using relays around NAT anycast"},
    {"2001:1::3/128", Reachable, "DNS-SD service registration protocol anycast"},
    {"2001:2::/48", Refused, "benchmarking"},
    {"2001:3::/32", Reachable, "automatic multicast tunneling"},
    {"2001:4:112::/48", Reachable, "AS112-v6"},
    {"2001:10::/28", Refused, "deprecated ORCHID"},
    {"2001:20::/28", Reachable, "ORCHIDv2"},
    {"2001:30::/28", Reachable, "drone remote ID entity tags"},
    {"2001:db8::/32", Refused, "documentation"},
    {"2002::/16", CarriesIpv4, "6to4"},
    {"2620:4f:8000::/48", Reachable, "direct delegation AS112 service"},
    {"3fff::/20", Refused, "documentation"},
    {"5f00::/16", Refused, "segment routing"},
    {"fc00::/7", Refused, "unique-local"},
    {"fe80::/10", Refused, "link-local"},
    {"fec0::/10", Refused, "site-local"},
    {"ff00::/8", Refused, "multicast"},
};

// A range as 16 bytes and a length in bits; IPv4 ranges as IPv4-mapped ones,
// so that one comparison serves both families.
struct Parsed {
  std::array<std::uint8_t, 16> bytes{};
  // From 0 to 128, counted over the 16 bytes, so an IPv4 range has its own length plus 96.
  int bits = 0;
  int ipv4At = 0;  // where a CarriesIpv4 range holds its IPv4 address
};

constexpr std::array<std::uint8_t, 12> kMappedHead{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The caller must pass exactly 4 bytes: they fill places 12 to 15, and more would run past the
// array.
std::array<std::uint8_t, 16> mapped(std::span<std::uint8_t const> ipv4) {
  std::array<std::uint8_t, 16> out{};
  std::copy(kMappedHead.begin(), kMappedHead.end(), out.begin());
  std::copy(ipv4.begin(), ipv4.end(), out.begin() + 12);
  return out;
}

// Pushes one entry for each table row, in order, since rangeOf returns an index that callers apply
// to kRanges as well.
std::vector<Parsed> parseRanges() {
  std::vector<Parsed> parsed;
  for (SpecialRange const& range : kRanges) {
    std::string const text(range.prefix);
    std::size_t const slash = text.find('/');
    std::string const address = text.substr(0, slash);
    Parsed p;
    p.bits = std::stoi(text.substr(slash + 1));
    std::array<std::uint8_t, 4> ipv4{};
    // IPv6 text is not valid for AF_INET, so a result other than 1 sends the row to the IPv6
    // branch.
    if (inet_pton(AF_INET, address.c_str(), ipv4.data()) == 1) {
      p.bytes = mapped(ipv4);
      p.bits += 96;
    } else {
      inet_pton(AF_INET6, address.c_str(), p.bytes.data());
    }
    // Set for every row but read only for carriers. 6to4 holds the IPv4 address right after its
    // 16-bit prefix, the other carriers in their last 4 bytes; a carrier with another layout needs
    // its own offset here.
    p.ipv4At = range.prefix.starts_with("2002:") ? 2 : 12;
    parsed.push_back(p);
  }
  return parsed;
}

bool within(std::array<std::uint8_t, 16> const& address, Parsed const& range) {
  int const whole = range.bits / 8;
  if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.begin())) return false;
  int const rest = range.bits % 8;
  // Also keeps a 128-bit range from reading a byte past the end.
  if (rest == 0) return true;
  auto const mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (address[static_cast<std::size_t>(whole)] & mask) == (range.bytes[static_cast<std::size_t>(whole)] & mask);
}

std::vector<Parsed> const& parsedRanges() {
  // Parsed once, on first use; the language makes this initialisation safe between threads.
  static std::vector<Parsed> const ranges = parseRanges();
  return ranges;
}

// The index of the most specific range holding the address, or -1.
int rangeOf(std::array<std::uint8_t, 16> const& address) {
  std::vector<Parsed> const& ranges = parsedRanges();
  int best = -1;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (within(address, ranges[i]) && (best < 0 || ranges[i].bits > ranges[static_cast<std::size_t>(best)].bits))
      best = static_cast<int>(i);
  }
  return best;
}

// Accepts 4 or 16 bytes in network order; any other length gives nullopt, which isPublicAddress
// turns into false.
std::optional<std::array<std::uint8_t, 16>> widened(std::span<std::uint8_t const> address) {
  if (address.size() == 4) return mapped(address);
  if (address.size() != 16) return std::nullopt;
  std::array<std::uint8_t, 16> out{};
  std::copy(address.begin(), address.end(), out.begin());
  return out;
}

bool isPublic(std::array<std::uint8_t, 16> const& address, bool nested) {
  int const index = rangeOf(address);
  if (index < 0) return true;
  SpecialRange const& range = kRanges[index];
  if (range.verdict != CarriesIpv4) return range.verdict == Reachable;
  // The IPv4 ranges are held as IPv4-mapped ones: a mapped address in none
  // of them is public. Any other carrier is judged as its mapped address.
  if (nested) return true;
  int const at = parsedRanges()[static_cast<std::size_t>(index)].ipv4At;
  auto const ipv4 = std::span<std::uint8_t const>(address).subspan(static_cast<std::size_t>(at), 4);
  return isPublic(mapped(ipv4), true);
}

}  // namespace

std::span<SpecialRange const> specialRanges() { return kRanges; }

// Null means either no range or a wrong length, so it does not by itself show that an address is
// public. For a carrier such as 6to4 the result is the carrier's own range, without a look at the
// IPv4 address inside.
SpecialRange const* specialRange(std::span<std::uint8_t const> address) {
  auto const wide = widened(address);
  if (!wide) return nullptr;
  int const index = rangeOf(*wide);
  // An IPv4 address is held as a mapped one, which is no range of its own.
  if (index < 0 || (address.size() == 4 && kRanges[index].verdict == CarriesIpv4)) return nullptr;
  return &kRanges[index];
}

bool isPublicAddress(std::span<std::uint8_t const> address) {
  auto const wide = widened(address);
  return wide && isPublic(*wide, false);
}

bool isPublicIpv4(std::uint32_t address) {
  // The highest byte is the first octet: 0x7f000001 is 127.0.0.1. A value in network order on a
  // little-endian machine must be converted before the call.
  std::array<std::uint8_t, 4> const bytes{static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                                          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  return isPublicAddress(bytes);
}

}  // namespace orv::online
