#pragma once
// Whether an address points at the public internet, so that it may be shared
// with the other people at a table. Pure; any thread.

#include <string>

namespace orv::online {

// False for an empty host, "localhost", a bracketed IPv6 host, a name without
// a dot or under ".local", ".localhost", ".internal", ".lan" or ".home", and
// a dotted IPv4 address of a private, loopback, link-local, shared or
// multicast and later range; true for every other host.
bool isPublicHost(std::string const& url);

}  // namespace orv::online
