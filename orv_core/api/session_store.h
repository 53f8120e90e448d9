#pragma once
// The remembered login in the host's secure store, under the entry "session".
// Used by the online client when the host gives store_read and store_write.

#include <optional>
#include <string>

struct ApiInstance;

namespace orv::api {

// The stored session; "" when there is none, nothing while the store's
// answer is pending (it comes through orv_store_answered).
std::optional<std::string> loadSession(ApiInstance& h);
// Keeps the session ("" erases it): the store's own answer, 1 only when it
// kept the text, 0 when it refused, OnlineClient::kStorePending when it
// answers later. A refusal is logged (without the text); the online client
// then keeps the session in its owner-only file.
int storeSession(ApiInstance& h, std::string const& text);

}  // namespace orv::api
