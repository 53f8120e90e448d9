#pragma once
// A small internet-radio server for the tests, on 127.0.0.1 at a free port:
// plain sockets, one thread per connection, answers as HTTP/1.0 (or with
// Shoutcast's "ICY 200 OK"). A path serves a fixed answer, or a station:
// its audio sent again and again at a steady pace, with a metadata block of
// the next title after every `metaint` bytes when the request asked for
// metadata ("Icy-MetaData: 1"), as Icecast and Shoutcast do. A station stops
// by itself after a minute; the server stops every connection when it goes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

class RadioServer {
 public:
  struct Route {
    std::string status = "HTTP/1.0 200 OK";
    std::vector<std::string> headers;  // whole lines, "Content-Type: audio/mpeg"
    std::string body;                  // sent once, or a station's audio
    bool station = false;
    int metaint = 16000;              // a station's metadata interval
    std::vector<std::string> titles;  // a station's titles, in turn
    int bytesPerSecond = 64000;       // a station's pace
  };

  RadioServer();
  ~RadioServer();
  RadioServer(RadioServer const&) = delete;
  RadioServer& operator=(RadioServer const&) = delete;

  bool listening() const { return listener_ >= 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:<port><path>"
  std::string url(std::string const& path) const;
  void route(std::string const& path, Route route);

  // The request heads received so far, in order.
  std::vector<std::string> requests() const;
  // Connections being served now.
  int connections() const;
  // Waits until no connection is being served; false after `limit`.
  bool waitIdle(std::chrono::milliseconds limit);

 private:
  void accept();
  void serve(int socket);
  void sendStation(int socket, Route const& route, bool metadata);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::vector<int> open_;  // sockets being served
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace orv::test
