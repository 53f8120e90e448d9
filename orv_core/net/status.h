#pragma once
// The state of the connection to the game server.

#include <cstdint>

namespace orv::net {

enum class Status : std::uint32_t {
  Offline = 0,
  Connecting = 1,      // socket asked for, no "welcome" yet
  Connected = 2,       // "welcome" received
  Failed = 3,          // the connection never became connected
  Lost = 4,            // an established connection ended
  UpdateRequired = 5,  // the server refuses this client version
  Kicked = 6,          // the server removed this session
};

// The name the log gives a status; "?" for a value outside the enumeration.
char const* statusName(Status status);

}  // namespace orv::net
