#include "session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace orv::shell {

void keepBusOffTheDisplay() {
  char const* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named && *named) return;
  // The user's bus, which the library finds by itself.
  if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat s {};
    if (::stat((std::string(runtime) + "/bus").c_str(), &s) == 0 && S_ISSOCK(s.st_mode)) return;
  }
  // An address of no kind the library knows: asking for the bus fails at
  // once, and quietly.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace orv::shell
