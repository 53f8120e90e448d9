#include "secret_store.h"

#include <libsecret/secret.h>

#include <cstring>
#include <limits>

namespace orv::desktop {

namespace {

SecretSchema const* schema() {
  static SecretSchema const s{"org.orvane.Orvane",
                              SECRET_SCHEMA_NONE,
                              {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

}  // namespace

std::optional<std::string> SecretStore::read(std::string const& key) {
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "account", key.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);
  return out;
}

bool SecretStore::write(std::string const& key, std::string const& value) {
  GError* error = nullptr;
  bool ok = false;
  if (value.empty()) {
    // False without an error only means there was no item: removed all the same.
    secret_password_clear_sync(schema(), nullptr, &error, "account", key.c_str(), nullptr);
    ok = error == nullptr;
  } else {
    // A dismissed unlock prompt answers false without an error: not kept.
    std::string const label = "Orvane " + key;
    ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                    &error, "account", key.c_str(), nullptr) != FALSE &&
         error == nullptr;
  }
  if (error) g_error_free(error);
  return ok;
}

int readInto(std::function<std::optional<std::string>()> const& read, char* buffer, int capacity) {
  std::optional<std::string> const value = read ? read() : std::nullopt;
  if (!value || value->empty()) return 0;
  if (value->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  int const length = static_cast<int>(value->size());
  if (buffer && length <= capacity) std::memcpy(buffer, value->data(), value->size());
  return length;
}

}  // namespace orv::desktop
