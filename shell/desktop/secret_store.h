#pragma once
// The core's secure store in the desktop's keyring, through libsecret and
// the Secret Service: one item per key, found by the application's name and
// the key. The calls are synchronous (the keyring may ask the player to
// unlock it). Used only when a Secret Service runs; without one the core
// keeps its own file.

#include <functional>
#include <optional>
#include <string>

namespace orv::desktop {

class SecretStore {
 public:
  // The value of `key`; nothing when there is none or the keyring refused.
  static std::optional<std::string> read(std::string const& key);
  // An empty value removes the item (no item counts as removed). True only
  // when the keyring kept the value (or removed it).
  static bool write(std::string const& key, std::string const& value);
};

// store_read's rules over any reader: 0 when there is no value; otherwise
// the value's full length, the bytes copied (without a terminator) only
// when a buffer is given and the value fits in `capacity`.
int readInto(std::function<std::optional<std::string>()> const& read, char* buffer, int capacity);

}  // namespace orv::desktop
