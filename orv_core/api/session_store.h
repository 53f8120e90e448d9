#pragma once
// The remembered login in the host's secure store, under the entry "session".
// Used by the online client when the host gives store_read and store_write.

#include <string>

struct ApiInstance;

namespace orv::api {

// The stored session; "" when there is none.
std::string loadSession(ApiInstance& h);
// Keeps the session ("" erases it). Always true: when the store refuses it,
// the session is kept in memory for this run and logged (without its text),
// so that it never falls back to a plain file.
bool storeSession(ApiInstance& h, std::string const& text);

}  // namespace orv::api
