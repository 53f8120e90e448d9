#include "api/session_store.h"

#include <vector>

#include "api/api_instance.h"
#include "base/log.h"

namespace orv::api {
namespace {

constexpr char const* kEntry = "session";
constexpr int kFirstCapacity = 1024;

}  // namespace

std::string loadSession(ApiInstance& h) {
  if (!h.host.store_read) return {};
  std::vector<char> buffer(kFirstCapacity, 0);
  int n = h.host.store_read(h.host.context, kEntry, buffer.data(), kFirstCapacity);
  if (n <= 0) return {};
  if (n <= kFirstCapacity) return std::string(buffer.data(), static_cast<std::size_t>(n));
  // Longer than the first buffer: ask once more with exactly that room; a
  // value that grew in between reads as none.
  int const capacity = n;
  buffer.assign(static_cast<std::size_t>(capacity), 0);
  n = h.host.store_read(h.host.context, kEntry, buffer.data(), capacity);
  if (n <= 0 || n > capacity) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool storeSession(ApiInstance& h, std::string const& text) {
  if (h.host.store_write && h.host.store_write(h.host.context, kEntry, text.c_str()) != 0) return true;
  log::write(text.empty() ? "api: the secure store did not erase the session"
                          : "api: the secure store did not keep the session");
  return false;
}

}  // namespace orv::api
