#pragma once
// The remembered login in the host's secure store, under the entry "session".
// Used by the online client when the host gives store_read and store_write.

#include <string>

struct ApiInstance;

namespace orv::api {

// The stored session; "" when there is none.
std::string loadSession(ApiInstance& h);
// Keeps the session ("" erases it): the store's own answer, true only when
// it kept the text. A refusal is logged (without the text); the online
// client then keeps the session in its owner-only file.
bool storeSession(ApiInstance& h, std::string const& text);

}  // namespace orv::api
