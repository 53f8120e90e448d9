#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orv {
namespace {

std::optional<std::string> refuse(FileRefusal* refusal, FileRefusal::Kind kind, int error = 0) {
  if (refusal) *refusal = FileRefusal{kind, error};
  return std::nullopt;
}

}  // namespace

int openRegularFile(std::filesystem::path const& path, FileRefusal* refusal, struct stat* status) {
  using Kind = FileRefusal::Kind;
  auto const refused = [&](Kind kind, int error = 0) {
    refuse(refusal, kind, error);
    return -1;
  };
  // Looked at before it is opened: opening a device may already do
  // something (a tape rewinds, a terminal is taken).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return refused(Kind::Unreadable, errno);
  if (!S_ISREG(st.st_mode)) return refused(Kind::NotAFile);
  // O_NONBLOCK: what is opened may have been swapped for a pipe since, and
  // opening a pipe waits for a writer.
  int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refused(Kind::Unreadable, errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int const error = errno;
    ::close(fd);
    return S_ISREG(st.st_mode) ? refused(Kind::Unreadable, error) : refused(Kind::NotAFile);
  }
  // A regular file never blocks; its reader may be a library that expects
  // a descriptor that does.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (status) *status = st;
  return fd;
}

std::optional<std::string> readRegularFile(std::filesystem::path const& path, std::size_t maxBytes,
                                           FileRefusal* refusal) {
  using Kind = FileRefusal::Kind;
  struct stat st {};
  int const fd = openRegularFile(path, refusal, &st);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) return refuse(refusal, Kind::TooLarge);

  // The size may change while it is read: never more than the limit is
  // taken in, one byte beyond it tells that the file grew past it.
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (text.size() > maxBytes) return refuse(refusal, Kind::TooLarge);
      text.resize(std::min(maxBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
    }
    ssize_t const n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(refusal, Kind::Unreadable, errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

}  // namespace orv
