// The remembered session: name and token kept between runs, in the host's
// secure store when it has one, else in "account.json" (owner-only).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/log.h"
#include "base/paths.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {
namespace {

std::string sessionText(std::string const& name, std::string const& token) {
  nlohmann::json const session = nlohmann::json::object({{"name", name}, {"token", token}});
  return session.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

void removeFile(std::filesystem::path const& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Writes the file through a fresh temporary that only the owner can read,
// created with that mode before any content is written, then renamed over
// the target. The previous file stays when anything fails.
void writePrivateFile(std::filesystem::path const& path, std::string const& text) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);  // whatever the umask
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  bool const ok = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::rename(tmp, path, ignored);
}

}  // namespace

std::filesystem::path OnlineClient::accountPath() { return paths::dataDir() / "account.json"; }

std::string OnlineClient::readStored() {
  if (loadSession) {
    std::string text = loadSession();
    if (!text.empty()) return text;
  }
  std::ifstream in(accountPath(), std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (!text.empty() && storeSession && storeSession(text)) {
    removeFile(accountPath());
    log::write("online: the remembered session moved to the platform's store");
  }
  return text;
}

void OnlineClient::saveSession() {
  std::string const text = sessionText(ownName, token);
  // With a secure store the session never goes to a plain file.
  if (storeSession) {
    if (storeSession(text)) removeFile(accountPath());
    return;
  }
  writePrivateFile(accountPath(), text);
}

void OnlineClient::eraseStored() {
  if (storeSession) storeSession("");
  removeFile(accountPath());
}

void OnlineClient::forgetSession() {
  token.clear();
  remember = false;
  eraseStored();
}

void OnlineClient::loadRemembered() {
  std::string const text = readStored();
  if (text.empty()) return;
  auto const session = parseMessage(text);
  if (!session.is_object()) return;
  auto const* t = member(session, "token");
  if (!t || !t->is_string() || t->get<std::string>().empty()) return;
  auto const* n = member(session, "name");
  // A name of another type counts as no session, like a bad token.
  if (n && !n->is_string()) return;
  token = t->get<std::string>();
  ownName = n ? n->get<std::string>() : std::string();
  remember = true;
}

}  // namespace orv::net
