/*
 * Reads and writes one text entry through the host's store callbacks. Loading gives nullopt while
 * the host's answer is pending, an empty string when nothing could be read, and otherwise the
 * text.
 */
#include "api/session_store.h"

#include <vector>

#include "api/api_instance.h"
#include "base/log.h"

namespace orv::api {
namespace {

constexpr char const* kEntry = "session";
constexpr int kFirstCapacity = 1024;

}  // namespace

std::optional<std::string> loadSession(ApiInstance& h) {
  if (!h.host.store_read) return std::string();
  std::vector<char> buffer(kFirstCapacity, 0);
  int n = h.host.store_read(h.host.context, kEntry, buffer.data(), kFirstCapacity);
  // Tested first, so that a pending answer is not taken for a missing session or a length.
  if (n == ORV_STORE_PENDING) return std::nullopt;
  if (n <= 0) return std::string();
  // A count above the capacity is the room needed: 1500 leads to a second read with 1500 bytes.
  if (n <= kFirstCapacity) return std::string(buffer.data(), static_cast<std::size_t>(n));
  // Longer than the first buffer: ask once more with exactly that room; a
  // value that grew in between reads as none.
  int const capacity = n;
  buffer.assign(static_cast<std::size_t>(capacity), 0);
  n = h.host.store_read(h.host.context, kEntry, buffer.data(), capacity);
  if (n == ORV_STORE_PENDING) return std::nullopt;
  if (n <= 0 || n > capacity) return std::string();
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

int storeSession(ApiInstance& h, std::string const& text) {
  // Without store_write the answer is 0, logged and returned like a refusal.
  int const answer = h.host.store_write ? h.host.store_write(h.host.context, kEntry, text.c_str()) : 0;
  if (answer == ORV_STORE_PENDING) return net::OnlineClient::kStorePending;
  if (answer != 0) return 1;
  log::write(text.empty() ? "api: the secure store did not erase the session"
                          : "api: the secure store did not keep the session");
  return 0;
}

}  // namespace orv::api
