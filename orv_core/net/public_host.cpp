#include "net/public_host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::online {
namespace {

// The host of an address in lower case, without user information and port;
// bracketed IPv6 hosts keep their brackets.
std::string hostPart(std::string_view url) {
  std::size_t const scheme = url.find("://");
  std::string_view authority = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (std::size_t const at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (!authority.starts_with('[')) authority = authority.substr(0, authority.find(':'));
  std::string host(authority);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

// Four decimal numbers of 0 to 255 joined by dots.
std::optional<std::array<unsigned, 4>> dottedIpv4(std::string_view host) {
  std::array<unsigned, 4> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t const dot = host.find('.');
    if ((i < 3) == (dot == std::string_view::npos)) return std::nullopt;
    std::string_view const part = host.substr(0, dot);
    if (part.empty() || part.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    parts[i] = value;
    host = i < 3 ? host.substr(dot + 1) : std::string_view();
  }
  return parts;
}

bool isPublicIpv4(std::array<unsigned, 4> const& a) {
  return !(a[0] == 0 || a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) ||
           (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168) ||
           (a[0] == 100 && a[1] >= 64 && a[1] <= 127) || a[0] >= 224);
}

}  // namespace

bool isPublicHost(std::string const& url) {
  std::string const host = hostPart(url);
  if (host.empty() || host == "localhost" || host.starts_with('[')) return false;
  if (host.find('.') == std::string::npos) return false;
  for (std::string_view suffix : {".local", ".localhost", ".internal", ".lan", ".home"}) {
    if (host.ends_with(suffix)) return false;
  }
  if (auto const address = dottedIpv4(host)) return isPublicIpv4(*address);
  return true;
}

}  // namespace orv::online
