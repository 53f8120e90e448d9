/*
 * Looks up a status's log name by its numeric value, so the array must follow the enumeration's
 * order.
 */
#include "net/status.h"

namespace orv::net {

char const* statusName(Status status) {
  static constexpr char const* names[] = {"offline", "connecting",      "connected", "failed",
                                          "lost",    "update required", "kicked"};
  auto const i = static_cast<std::uint32_t>(status);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

}  // namespace orv::net
