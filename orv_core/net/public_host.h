#pragma once
// Whether an address points at the public internet, so that a station shared
// at a table may be played for everyone there. Pure; any thread.

#include <string>

namespace orv::online {

// Only http and https addresses of at most 1000 bytes. False for an empty
// host, "localhost", a bracketed IPv6 host, a host holding "%", a name without
// a dot or under ".local", ".localhost", ".internal", ".lan" or ".home" (a
// trailing dot changes nothing), a host holding a byte that is not ASCII
// (IDNA may map it to a digit or a dot), and an IPv4 address that is not
// globally reachable (net/public_address.h), written as four decimal numbers
// (alone or followed by more text) or in any shorter, octal or hexadecimal
// form a resolver accepts, with any number of leading zeros;
// true for every other host. A name is judged as written: where it leads is
// for the download to check on every connection.
bool isPublicHost(std::string const& url);

}  // namespace orv::online
