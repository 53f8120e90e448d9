#pragma once
// What the client may send to the game server, written down from the
// protocol itself rather than taken from the client: every message is one
// compact JSON object with its members in byte order, its type in "t", and
// exactly the members its type has, of their kinds.

#include <string>

namespace orv::fuzz {

// Empty when `text` is a message the protocol allows, else what is wrong.
std::string protocolFault(std::string const& text);

}  // namespace orv::fuzz
