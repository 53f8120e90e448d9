/*
 * Leaves a socket file behind by binding a Unix socket and closing it without unlinking its path.
 */
#include "support/socket_in_the_way.h"

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv::test {

bool bindSocketAt(std::filesystem::path const& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string const name = path.string();
  // An equal length is refused too, because the copy below needs one more byte for the terminating
  // zero.
  if (name.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  bool const bound = ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
  ::close(fd);  // the file stays
  return bound;
}

}  // namespace orv::test
