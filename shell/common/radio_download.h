#pragma once
// The hosts' HTTP client for internet radio, over libcurl. Each download
// the core asks for by id is fetched with a GET that asks for ICY metadata
// ("Icy-MetaData: 1"), following redirects within http and https, and
// reported back as the response head (status, content type, "icy-name",
// "icy-metaint"), then the body in pieces as they arrive, then the end,
// which a failed request reports alone. One worker thread drives every
// transfer and makes every report; a cancel takes effect at its next turn,
// and nothing more is reported for a cancelled id. A piece of the body that
// the receiver refuses pauses the transfer (libcurl keeps the piece) until
// resume, which takes effect at the worker's next turn and offers the piece
// again.
//
// A download for public addresses only (a station played for the online
// table) judges every address before it connects and again before each
// request, since a redirect or a reused connection opens no new socket, and
// uses no proxy, whose own address would be judged instead of the station's.
// Refused, it ends with `refused` instead of `end`.
//
// Threads: start and cancel from any thread. `mutex_` guards the registered
// downloads and the worker's requests; it is never held while reporting.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::shell {

class StreamDownloads {
 public:
  struct Events {
    std::function<void(int id, int status, std::string const& contentType, std::string const& icyName,
                       int metaint)>
        response;
    // False when the piece was not taken: the transfer pauses until resume.
    std::function<bool(int id, void const* data, int length)> data;
    std::function<void(int id)> end;
    // A download for public addresses only stopped before any response at
    // an address `isPublic` refused; reported instead of `end`.
    std::function<void(int id)> refused;
  };
  // Whether a download for public addresses only may connect to `address`
  // (`length` bytes, 4 or 16, in network order) at `port`; called on the
  // worker thread. Without it every such download is refused.
  using AddressCheck = std::function<bool(std::uint8_t const* address, int length, int port)>;

  // How an option is handed to libcurl: curl_easy_setopt, or a test's
  // stand-in. A download any of whose options is refused ends at once, on
  // the calling thread, unfetched.
  using SetOption = CURLcode (*)(CURL*, CURLoption, ...);

  explicit StreamDownloads(Events events, AddressCheck isPublic = {}, SetOption setOption = nullptr);
  ~StreamDownloads();
  StreamDownloads(StreamDownloads const&) = delete;
  StreamDownloads& operator=(StreamDownloads const&) = delete;

  // Starts download `id`, for public addresses only when `publicOnly`; an
  // address that does not parse, or an option libcurl does not take, ends
  // at once, on the calling thread. A
  // download already running under `id` is dropped.
  void start(int id, std::string const& url, bool publicOnly = false);
  // Stops download `id` and reports nothing more of it; an unknown id does
  // nothing.
  void cancel(int id);
  // Lets download `id` go on after a refused piece; an unknown id, or one
  // that is not paused, does nothing.
  void resume(int id);
  // Stops every transfer without reporting it, and the worker; from then on
  // every start ends at once. The destructor closes too.
  void close();

 private:
  struct Task;
  using TaskPtr = std::shared_ptr<Task>;

  static std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* task);
  static std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* task);
  static curl_socket_t onOpenSocket(void* task, curlsocktype purpose, curl_sockaddr* address);
  static int onRequest(void* task, char* primaryIp, char* localIp, int primaryPort, int localPort);
  // Whether `task` may talk to the address; marks it refused when not.
  static bool admit(Task& task, int family, void const* address, int port);
  // Whether `task` is still the download registered under its id.
  bool registered(Task const& task);
  // Reports the response head once, while the task is registered.
  void respond(Task& task);
  void run();
  void finish(TaskPtr const& task);

  Events const events_;
  AddressCheck const isPublic_;
  SetOption const setOption_;
  CURLM* const multi_;

  std::mutex mutex_;
  std::map<int, TaskPtr> tasks_;  // registered downloads by id
  std::vector<TaskPtr> toAdd_;    // for the worker to start
  std::vector<TaskPtr> toRemove_;  // for the worker to stop
  std::vector<TaskPtr> toResume_;  // for the worker to go on with
  bool stopping_ = false;

  std::map<CURL*, TaskPtr> running_;  // the worker's own
  std::thread worker_;
};

}  // namespace orv::shell
