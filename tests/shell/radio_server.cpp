/*
 * Serves canned HTTP answers and endless looping audio over loopback sockets. One thread accepts
 * connections and starts another for each, which reads the request head, records it, copies the
 * matching route and sends the answer, paced if it is a station. The mutex guards the routes, the
 * recorded heads and the list of open sockets, and is not held while sending. Shutting down relies
 * on stopping_, which the loops poll, and on the acceptor ending before the connection threads are
 * joined.
 */
#include "radio_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace orv::test {

namespace {

using namespace std::chrono_literals;

constexpr auto kStationLife = 60s;
constexpr std::size_t kLongestHead = 16384;

// Sends everything; false once the client has gone.
bool sendAll(int socket, char const* data, std::size_t length) {
  // send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a closed
  // connection into an error return; otherwise SIGPIPE could end the whole test process.
  while (length > 0) {
    ssize_t const n = ::send(socket, data, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool sendAll(int socket, std::string const& text) { return sendAll(socket, text.data(), text.size()); }

// Whether the client closed its side.
bool clientGone(int socket) {
  pollfd p{socket, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char byte;
  // MSG_PEEK leaves the byte unread. A readable socket that yields 0 bytes means the client has
  // closed its side.
  return ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One ICY metadata block: a length byte in sixteens, then the padded text.
std::string metadataBlock(std::string const& title) {
  std::string text = "StreamTitle='" + title + "';";
  // Rounds up to a multiple of 16: the title "First song" makes 25 characters, padded to 32, so
  // the length byte is 2.
  text.resize((text.size() + 15) / 16 * 16, '\0');
  return static_cast<char>(text.size() / 16) + text;
}

}  // namespace

RadioServer::RadioServer() {
  int const s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system picks a free port
  socklen_t size = sizeof address;
  // On failure listener_ stays -1 and no thread starts, which listening() reports as false.
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (s >= 0) ::close(s);
    return;
  }
  listener_ = s;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread(&RadioServer::accept, this);
}

RadioServer::~RadioServer() {
  stopping_ = true;
  // With the acceptor gone, no socket or thread can be added any more. The lock below is released
  // before the joins, because serve() takes it once more to leave open_.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int socket : open_) ::shutdown(socket, SHUT_RDWR);
  }
  for (std::thread& t : threads_) t.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string RadioServer::url(std::string const& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RadioServer::route(std::string const& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::vector<std::string> RadioServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RadioServer::connections() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(open_.size());
}

bool RadioServer::waitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return open_.empty(); });
}

void RadioServer::accept() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // Wakes every 50 ms at the latest, so that stopping_ is noticed without a new connection.
    if (::poll(&p, 1, 50) <= 0) continue;
    int const socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard lock(mutex_);
    open_.push_back(socket);
    threads_.emplace_back(&RadioServer::serve, this, socket);
  }
}

void RadioServer::serve(int socket) {
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kLongestHead && !stopping_) {
    pollfd p{socket, POLLIN, 0};
    if (::poll(&p, 1, 100) == 0) continue;
    ssize_t const n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }

  Route route{.status = "HTTP/1.0 404 Not Found", .headers = {"Content-Type: text/plain"}, .body = "none"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
    // "GET /path HTTP/1.1"
    std::size_t const start = head.find(' ') + 1;
    // For "GET /live HTTP/1.1" start is 4 and the next space is at 9, giving "/live". Without any
    // space start wraps to 0 and the whole head becomes the path, which falls to the 404 unless it
    // is routed.
    std::string const path = head.substr(start, head.find(' ', start) - start);
    if (auto const found = routes_.find(path); found != routes_.end()) route = found->second;
  }
  bool const metadata = lower(head).find("\r\nicy-metadata: 1\r\n") != std::string::npos;

  std::string answer = route.status + "\r\n";
  for (std::string const& line : route.headers) answer += line + "\r\n";
  if (route.station && metadata) answer += "icy-metaint: " + std::to_string(route.metaint) + "\r\n";
  answer += "\r\n";
  if (sendAll(socket, answer)) {
    if (route.station) {
      sendStation(socket, route, metadata);
    } else {
      sendAll(socket, route.body);
    }
  }

  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  std::lock_guard lock(mutex_);
  open_.erase(std::find(open_.begin(), open_.end(), socket));
  if (open_.empty()) idle_.notify_all();
}

void RadioServer::sendStation(int socket, Route const& route, bool metadata) {
  // Pieces of a twentieth of a second, at the station's pace.
  auto const piece = static_cast<std::size_t>(std::max(route.bytesPerSecond / 20, 1));
  std::size_t audioAt = 0;         // position in the looping audio
  std::size_t untilMetadata = static_cast<std::size_t>(route.metaint);
  std::size_t title = 0;
  auto const start = std::chrono::steady_clock::now();
  auto next = start;
  // An empty body must not enter the loop: no piece would ever fill, and the wrap below divides by
  // its size.
  while (!stopping_ && !route.body.empty() && std::chrono::steady_clock::now() - start < kStationLife) {
    std::string out;
    while (out.size() < piece) {
      std::size_t n = std::min(piece - out.size(), route.body.size() - audioAt);
      // Cuts the audio so that a block falls exactly after metaint bytes, even inside a piece.
      // With 2400-byte pieces and a metaint of 16000, the seventh piece holds 1600 bytes of audio,
      // then the block, then more audio up to 2400.
      if (metadata) n = std::min(n, untilMetadata);
      out.append(route.body, audioAt, n);
      audioAt = (audioAt + n) % route.body.size();
      if (metadata && (untilMetadata -= n) == 0) {
        out += metadataBlock(route.titles.empty() ? "" : route.titles[title++ % route.titles.size()]);
        untilMetadata = static_cast<std::size_t>(route.metaint);
      }
    }
    if (clientGone(socket) || !sendAll(socket, out)) return;
    // The deadline moves in fixed steps, so time spent sending doesn't add up and slow the
    // station.
    next += 50ms;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace orv::test
