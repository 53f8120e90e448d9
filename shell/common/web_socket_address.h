#pragma once
// A game server's address read by libcurl's URL parser, for connecting and
// for the log alike: its parts, or what is wrong with it in words.

#include <string>

namespace orv::host {

// The parts of a ws:// or wss:// address; `valid` false for anything else,
// and then `problem` says what is wrong (never quoting the address, which
// may hold a password).
struct WebSocketAddress {
  bool valid = false;
  bool secure = false;
  std::string host;  // without brackets
  std::string port;
  std::string target;  // path and query, "/" at least
  std::string problem;
};
WebSocketAddress parseWebSocketAddress(std::string const& url);

// For a host's --server option: "" when the address can be used, else a
// line that says what is wrong with it.
std::string serverOptionProblem(std::string const& url);

// An address as the log may show it: scheme, host, port and path, without
// a user name, password, query or fragment (they may hold secrets); for an
// address that cannot be read, only what is wrong with it.
std::string addressForLog(std::string const& url);

}  // namespace orv::host
