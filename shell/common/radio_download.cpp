#include "radio_download.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace orv::shell {

namespace {

// No data for this long ends a download, as does a connection that takes
// longer to open; a stream itself may run for days.
constexpr long kIdleSeconds = 20;
constexpr long kLongestSeconds = 7 * 24 * 3600;
constexpr long kMostRedirects = 8;
constexpr int kWorkerWaitMs = 1000;  // the worker also wakes for every request

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The value of an "icy-metaint" header: 0 unless it is a decimal 32-bit
// number (a negative one is passed on as it is).
int metaintOf(std::string_view value) {
  int n = 0;
  auto const [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  return error == std::errc() && end == value.data() + value.size() ? n : 0;
}

bool validUrl(std::string const& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool const valid = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(parsed);
  return valid;
}

void initCurlOnce() {
  static bool const initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

}  // namespace

struct StreamDownloads::Task {
  Task(StreamDownloads& owner, int id) : owner(owner), id(id) {}
  ~Task() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  Task(Task const&) = delete;
  Task& operator=(Task const&) = delete;

  StreamDownloads& owner;
  int const id;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // The head of the response being received: the worker's own.
  std::string contentType;
  std::string icyName;
  int metaint = 0;
  bool location = false;
  bool responded = false;
  bool paused = false;  // the receiver refused a piece: the worker's own
  bool refused = false;  // an address was not admitted: the worker's own
};

StreamDownloads::StreamDownloads(Events events, AddressCheck isPublic, SetOption setOption)
    : events_(std::move(events)),
      isPublic_(std::move(isPublic)),
      setOption_(setOption ? setOption : &curl_easy_setopt),
      multi_((initCurlOnce(), curl_multi_init())) {
  if (multi_) worker_ = std::thread(&StreamDownloads::run, this);
}

StreamDownloads::~StreamDownloads() {
  close();
  if (multi_) curl_multi_cleanup(multi_);
}

void StreamDownloads::close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (worker_.joinable()) {
    curl_multi_wakeup(multi_);
    worker_.join();
  }
  // Tasks hold easy handles, which go before the multi handle.
  std::lock_guard lock(mutex_);
  tasks_.clear();
  toAdd_.clear();
  toRemove_.clear();
  toResume_.clear();
}

void StreamDownloads::start(int id, std::string const& url, bool publicOnly) {
  auto task = std::make_shared<Task>(*this, id);
  task->easy = curl_easy_init();
  task->headers = curl_slist_append(nullptr, "Icy-MetaData: 1");
  if (!multi_ || !task->easy || !task->headers || !validUrl(url)) {
    if (events_.end) events_.end(id);
    return;
  }
  // Shoutcast servers answer with "ICY 200 OK" instead of an HTTP status
  // line. Read-only, shared by every download.
  static curl_slist* const icyStatus = curl_slist_append(nullptr, "ICY 200 OK");
  CURL* const e = task->easy;
  // Every option is checked: a libcurl that refuses one (too old, or built
  // without it) would run without the rule it stands for, so nothing is
  // fetched then.
  bool taken = true;
  auto set = [&](CURLoption option, auto value) { taken = setOption_(e, option, value) == CURLE_OK && taken; };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_HTTPHEADER, task->headers);
  set(CURLOPT_HTTP200ALIASES, icyStatus);
  set(CURLOPT_USERAGENT, "Orvane");
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMostRedirects);
  set(CURLOPT_CONNECTTIMEOUT, kIdleSeconds);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, kIdleSeconds);
  set(CURLOPT_TIMEOUT, kLongestSeconds);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HEADERFUNCTION, &StreamDownloads::onHeader);
  set(CURLOPT_HEADERDATA, task.get());
  set(CURLOPT_WRITEFUNCTION, &StreamDownloads::onBody);
  set(CURLOPT_WRITEDATA, task.get());
  if (publicOnly) {
    set(CURLOPT_PROXY, "");  // none, not even from the environment
    set(CURLOPT_OPENSOCKETFUNCTION, &StreamDownloads::onOpenSocket);
    set(CURLOPT_OPENSOCKETDATA, task.get());
    set(CURLOPT_PREREQFUNCTION, &StreamDownloads::onRequest);
    set(CURLOPT_PREREQDATA, task.get());
  }
  if (!taken) {
    if (events_.end) events_.end(id);
    return;
  }

  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      if (auto old = tasks_.find(id); old != tasks_.end()) toRemove_.push_back(old->second);
      tasks_[id] = task;
      toAdd_.push_back(std::move(task));
      queued = true;
    }
  }
  if (!queued) {
    // Closed: nothing will fetch it.
    if (events_.end) events_.end(id);
    return;
  }
  curl_multi_wakeup(multi_);
}

void StreamDownloads::cancel(int id) {
  {
    std::lock_guard lock(mutex_);
    auto const found = tasks_.find(id);
    if (found == tasks_.end()) return;
    toRemove_.push_back(std::move(found->second));
    tasks_.erase(found);
  }
  curl_multi_wakeup(multi_);
}

void StreamDownloads::resume(int id) {
  {
    std::lock_guard lock(mutex_);
    auto const found = tasks_.find(id);
    if (found == tasks_.end()) return;
    toResume_.push_back(found->second);
  }
  curl_multi_wakeup(multi_);
}

bool StreamDownloads::registered(Task const& task) {
  std::lock_guard lock(mutex_);
  auto const found = tasks_.find(task.id);
  return found != tasks_.end() && found->second.get() == &task;
}

void StreamDownloads::respond(Task& task) {
  if (task.responded) return;
  task.responded = true;
  long status = 0;
  curl_easy_getinfo(task.easy, CURLINFO_RESPONSE_CODE, &status);
  if (events_.response && registered(task))
    events_.response(task.id, static_cast<int>(status), task.contentType, task.icyName, task.metaint);
}

std::size_t StreamDownloads::onHeader(char* bytes, std::size_t size, std::size_t count, void* data) {
  Task& task = *static_cast<Task*>(data);
  std::size_t const length = size * count;
  std::string_view const line = trimmed(std::string_view(bytes, length));
  if (task.responded) return length;  // trailers

  if (line.starts_with("HTTP/") || line.starts_with("ICY ")) {
    // A new response head: a redirect or an interim answer came before.
    task.contentType.clear();
    task.icyName.clear();
    task.metaint = 0;
    task.location = false;
  } else if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(task.easy, CURLINFO_RESPONSE_CODE, &status);
    bool const interim = status / 100 == 1;
    bool const followed = status / 100 == 3 && task.location;
    if (!interim && !followed) task.owner.respond(task);
  } else if (auto const colon = line.find(':'); colon != std::string_view::npos) {
    std::string const name = lower(trimmed(line.substr(0, colon)));
    std::string_view const value = trimmed(line.substr(colon + 1));
    if (name == "content-type") {
      task.contentType = value;
    } else if (name == "icy-name") {
      task.icyName = value;
    } else if (name == "icy-metaint") {
      task.metaint = metaintOf(value);
    } else if (name == "location") {
      task.location = !value.empty();
    }
  }
  return length;
}

std::size_t StreamDownloads::onBody(char* bytes, std::size_t size, std::size_t count, void* data) {
  Task& task = *static_cast<Task*>(data);
  std::size_t const length = size * count;
  StreamDownloads& self = task.owner;
  self.respond(task);  // a body always follows a head
  if (length > 0 && self.events_.data && self.registered(task) &&
      !self.events_.data(task.id, bytes, static_cast<int>(length))) {
    // libcurl keeps the piece and offers it again once unpaused.
    task.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  return length;
}

bool StreamDownloads::admit(Task& task, int family, void const* address, int port) {
  AddressCheck const& isPublic = task.owner.isPublic_;
  int const length = family == AF_INET ? 4 : family == AF_INET6 ? 16 : 0;
  bool const admitted =
      length > 0 && isPublic && isPublic(static_cast<std::uint8_t const*>(address), length, port);
  if (!admitted) task.refused = true;
  return admitted;
}

curl_socket_t StreamDownloads::onOpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
  Task& task = *static_cast<Task*>(data);
  // curl_sockaddr holds the whole address, `addrlen` bytes from `addr`.
  auto const* raw = reinterpret_cast<unsigned char const*>(&address->addr);
  bool admitted = false;
  if (address->family == AF_INET && address->addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in in{};
    std::memcpy(&in, raw, sizeof in);
    admitted = admit(task, AF_INET, &in.sin_addr, ntohs(in.sin_port));
  } else if (address->family == AF_INET6 && address->addrlen >= sizeof(sockaddr_in6)) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, raw, sizeof in6);
    admitted = admit(task, AF_INET6, &in6.sin6_addr, ntohs(in6.sin6_port));
  } else {
    admitted = admit(task, address->family, nullptr, 0);
  }
  if (!admitted) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int StreamDownloads::onRequest(void* data, char* primaryIp, char*, int primaryPort, int) {
  Task& task = *static_cast<Task*>(data);
  in6_addr bytes{};
  int family = AF_UNSPEC;
  if (primaryIp && ::inet_pton(AF_INET, primaryIp, &bytes) == 1) {
    family = AF_INET;
  } else if (primaryIp && ::inet_pton(AF_INET6, primaryIp, &bytes) == 1) {
    family = AF_INET6;
  }
  return admit(task, family, &bytes, primaryPort) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

void StreamDownloads::run() {
  for (;;) {
    std::vector<TaskPtr> add;
    std::vector<TaskPtr> remove;
    std::vector<TaskPtr> resume;
    bool stop = false;
    {
      std::lock_guard lock(mutex_);
      add.swap(toAdd_);
      remove.swap(toRemove_);
      resume.swap(toResume_);
      stop = stopping_;
    }
    // Added first, so that a download cancelled before its first turn is
    // removed again at once.
    for (TaskPtr& task : add) {
      if (curl_multi_add_handle(multi_, task->easy) == CURLM_OK) {
        running_[task->easy] = std::move(task);
      }
    }
    for (TaskPtr const& task : remove) {
      if (running_.erase(task->easy) > 0) curl_multi_remove_handle(multi_, task->easy);
    }
    if (stop) break;
    for (TaskPtr const& task : resume) {
      if (!task->paused || !running_.contains(task->easy)) continue;
      task->paused = false;
      // Offers the kept piece again at once, from inside this call; a
      // refusal pauses the transfer anew.
      curl_easy_pause(task->easy, CURLPAUSE_CONT);
    }

    int active = 0;
    curl_multi_perform(multi_, &active);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto const found = running_.find(message->easy_handle);
      if (found == running_.end()) continue;
      TaskPtr const task = found->second;
      running_.erase(found);
      curl_multi_remove_handle(multi_, task->easy);
      finish(task);
    }
    curl_multi_poll(multi_, nullptr, 0, kWorkerWaitMs, nullptr);
  }
  for (auto const& [easy, task] : running_) curl_multi_remove_handle(multi_, easy);
  running_.clear();
}

void StreamDownloads::finish(TaskPtr const& task) {
  {
    std::lock_guard lock(mutex_);
    auto const found = tasks_.find(task->id);
    if (found == tasks_.end() || found->second != task) return;  // cancelled meanwhile
    tasks_.erase(found);
  }
  // Whether it failed or not: the core tells a failure by the missing head
  // or its status.
  if (task->refused && !task->responded && events_.refused) {
    events_.refused(task->id);
  } else if (events_.end) {
    events_.end(task->id);
  }
}

}  // namespace orv::shell
