#include "net/public_host.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "net/public_address.h"

namespace orv::online {
namespace {

constexpr std::size_t kMaxUrl = 1000;

// One part of a numeric host as the resolver (inet_aton, by strtoul) reads
// it: "0x" hexadecimal, a leading 0 octal, else decimal, with any number of
// leading zeros. A value past 32 bits is no address to it.
std::optional<std::uint32_t> numericPart(std::string_view part) {
  unsigned base = 10;
  if (part.size() > 2 && part[0] == '0' && part[1] == 'x') {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() > 1 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > 0xffffffff) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The host as an IPv4 address in the forms resolvers accept: one to four
// parts, the last filling the bytes left ("127.1" is 127.0.0.1).
std::optional<std::uint32_t> resolverIpv4(std::string_view host) {
  // The resolver stops reading at white space.
  host = host.substr(0, host.find_first_of(" \t\n\v\f\r"));
  std::vector<std::uint64_t> parts;
  while (true) {
    std::size_t const dot = host.find('.');
    auto const part = numericPart(host.substr(0, dot));
    if (!part || parts.size() == 4) return std::nullopt;
    parts.push_back(*part);
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  std::uint64_t address = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] > 255) return std::nullopt;
    address |= parts[i] << (8 * (3 - i));
  }
  std::uint64_t const last = parts.back();
  if (last >= (std::uint64_t{1} << (8 * (5 - parts.size())))) return std::nullopt;
  return static_cast<std::uint32_t>(address | last);
}

// Four decimal numbers at the start of the host, whatever follows them, as
// a "%d.%d.%d.%d" scan reads them.
std::optional<std::vector<std::int64_t>> leadingDotted(std::string_view host) {
  std::vector<std::int64_t> numbers;
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= host.size() || host[at] != '.') return std::nullopt;
      ++at;
    }
    bool negative = false;
    if (at < host.size() && (host[at] == '+' || host[at] == '-')) negative = host[at++] == '-';
    std::size_t const start = at;
    std::int64_t value = 0;
    while (at < host.size() && host[at] >= '0' && host[at] <= '9') {
      if (value < 1'000'000'000'000) value = value * 10 + (host[at] - '0');
      ++at;
    }
    if (at == start) return std::nullopt;
    numbers.push_back(negative ? -value : value);
  }
  return numbers;
}

}  // namespace

bool isPublicHost(std::string const& url) {
  if (url.size() > kMaxUrl) return false;
  std::string const lower = lowerAscii(url);
  std::string_view rest = lower;
  if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else {
    return false;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t const at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return false;
  std::string_view host = authority.substr(0, authority.find(':'));
  if (host.find('%') != std::string_view::npos) return false;
  // "localhost." and "nas.local." are the same hosts to a resolver.
  while (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty() || host == "localhost" || host.find('.') == std::string_view::npos) return false;
  for (std::string_view suffix : {".local", ".localhost", ".internal", ".lan", ".home"}) {
    if (host.ends_with(suffix)) return false;
  }
  // IDNA reads full-width and circled digits and the ideographic full stop
  // as ASCII digits and dots: a host that is not plain ASCII is refused
  // rather than judged.
  if (std::any_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
  if (auto const address = resolverIpv4(host)) return isPublicIpv4(*address);
  if (auto const dotted = leadingDotted(host)) {
    // Numbers a resolver would never read as an address are refused rather
    // than guessed at.
    std::uint32_t address = 0;
    for (std::int64_t const part : *dotted) {
      if (part < 0 || part > 255) return false;
      address = address << 8 | static_cast<std::uint32_t>(part);
    }
    return isPublicIpv4(address);
  }
  return true;
}

}  // namespace orv::online
