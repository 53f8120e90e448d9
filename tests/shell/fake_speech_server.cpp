/*
 * Plays the server side of a line-based speech protocol on a Unix socket, so that a test can see
 * which texts a client sent. One thread polls the stop pipe, the listener and the clients, and
 * alone owns the client states. Finished texts go to spoken_ under the mutex, where spoken()
 * copies them from other threads.
 */
#include "fake_speech_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace orv::test {

namespace {

struct Client {
  std::string buffer;
  bool text = false;  // between SPEAK and the line "."
  std::string said;   // the text so far
};

// MSG_NOSIGNAL keeps a client that has hung up from ending the whole test program with SIGPIPE.
void send(int socket, std::string const& bytes) {
  [[maybe_unused]] ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

FakeSpeechServer::FakeSpeechServer(std::filesystem::path socket, int answered)
    : socket_(std::move(socket)), answered_(answered) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string const path = socket_.string();
  // The path must leave room in sun_path for its terminating zero.
  if (path.size() >= sizeof address.sun_path || ::pipe(stop_) != 0) return;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // bind fails on a path that exists, such as a socket file left behind.
  std::filesystem::remove(socket_);
  int const s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 8) != 0) {
    ::close(s);
    return;
  }
  listener_ = s;
  thread_ = std::thread(&FakeSpeechServer::serve, this);
}

FakeSpeechServer::~FakeSpeechServer() {
  if (thread_.joinable()) {
    // The thread's poll has no timeout; this byte wakes it. The descriptors are closed only after
    // the join, when serve no longer uses them.
    [[maybe_unused]] ssize_t n = ::write(stop_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {listener_, stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
  std::error_code error;
  std::filesystem::remove(socket_, error);
}

std::vector<std::string> FakeSpeechServer::spoken() const {
  std::lock_guard lock(mutex_);
  return spoken_;
}

void FakeSpeechServer::serve() {
  std::map<int, Client> clients;
  int nextMessage = 1;
  for (;;) {
    std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (auto const& [fd, client] : clients) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) {
      int const fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients[fd];
    }
    // fds was built before the accept, so a new client is first read in the next round, and
    // erasing from clients does not disturb this loop.
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      int const fd = fds[i].fd;
      char bytes[4096];
      ssize_t const n = ::read(fd, bytes, sizeof bytes);
      if (n <= 0) {
        ::close(fd);
        clients.erase(fd);
        continue;
      }
      Client& c = clients[fd];
      c.buffer.append(bytes, static_cast<std::size_t>(n));
      // A read may end inside a line or bring several; an unfinished tail stays in the buffer.
      for (std::size_t end; (end = c.buffer.find("\r\n")) != std::string::npos;) {
        std::string const line = c.buffer.substr(0, end);
        c.buffer.erase(0, end + 2);
        if (c.text && line != ".") {  // a line of the text itself, its leading dot doubled
          if (!c.said.empty()) c.said += '\n';
          c.said += line.starts_with("..") ? line.substr(1) : line;
          continue;
        }
        // SPEAK and the closing dot count, text lines do not. With answered_ at 1, SPEAK is
        // answered but the dot is not, and its text is never recorded.
        int const count = ++commands_;
        if (answered_ != kAnswersAll && count > answered_) continue;  // silent from now on
        if (c.text) {
          c.text = false;
          {
            // Recorded before the reply, so a client that has its 225 finds the text in spoken().
            std::lock_guard lock(mutex_);
            spoken_.push_back(std::exchange(c.said, {}));
          }
          std::string const id = std::to_string(nextMessage++);
          send(fd, "225-" + id + "\r\n225 OK MESSAGE QUEUED\r\n");
          send(fd, "702-" + id + "\r\n702-1\r\n702 END\r\n");
        } else if (line == "SPEAK" || line == "speak") {
          c.text = true;
          send(fd, "230 OK RECEIVING DATA\r\n");
        } else {
          send(fd, "200 OK\r\n");
        }
      }
    }
  }
  for (auto const& [fd, client] : clients) ::close(fd);
}

}  // namespace orv::test
