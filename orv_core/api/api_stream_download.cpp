#include "api/api_stream_download.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "api/api_instance.h"
#include "base/text.h"

namespace orv::api {
namespace {

using namespace std::chrono_literals;

constexpr auto kResponseWait = 15s;
constexpr auto kReadWait = 20s;

// The downloads the host may still report on, by id. Never destroyed: host
// events may arrive on other threads while the process exits.
struct DownloadRegistry {
  std::mutex mutex;
  std::map<int, ApiStreamDownload*> downloads;
};
DownloadRegistry& downloadRegistry() {
  static auto* r = new DownloadRegistry;
  return *r;
}

// Runs fn on the registered download `id` under the registry lock, so that
// the download cannot be destroyed meanwhile; nothing for an unknown id.
template <typename Fn>
void withDownload(int id, Fn&& fn) {
  DownloadRegistry& r = downloadRegistry();
  std::lock_guard lock(r.mutex);
  auto const found = r.downloads.find(id);
  if (found != r.downloads.end()) fn(*found->second);
}

}  // namespace

ApiStreamDownload::~ApiStreamDownload() {
  if (markCancelled()) cancelOnHost();
  DownloadRegistry& r = downloadRegistry();
  std::lock_guard lock(r.mutex);
  r.downloads.erase(static_cast<int>(id));
}

bool ApiStreamDownload::open(std::string const& url, Response& response) {
  auto const start = publicOnly ? host.stream_start_public : host.stream_start;
  if (!start) {
    // A host that cannot keep to public addresses is never asked.
    std::lock_guard lock(mutex_);
    refused_ = publicOnly;
    return false;
  }
  {
    DownloadRegistry& r = downloadRegistry();
    std::lock_guard registered(r.mutex);
    std::lock_guard lock(mutex_);
    // Cancelled before it began: the host is never asked.
    if (cancelled_) return false;
    r.downloads[static_cast<int>(id)] = this;
    started_ = true;
    starting_ = true;
  }

  // Events may arrive before this returns; the registry already knows us.
  start(host.context, static_cast<int>(id), url.c_str());

  std::unique_lock lock(mutex_);
  starting_ = false;
  if (cancelAfterStart_) {
    // The cancel that came while the host was starting its download is
    // carried out now, so the host's download cannot run on.
    lock.unlock();
    cancelOnHost();
    return false;
  }
  auto const deadline = std::chrono::steady_clock::now() + kResponseWait;
  while (!responded_) {
    if (ended_ || cancelled_) return false;
    if (condition_.wait_until(lock, deadline) == std::cv_status::timeout && !responded_) return false;
  }
  if (cancelled_) return false;
  response = response_;
  return true;
}

std::size_t ApiStreamDownload::read(void* buffer, std::size_t max) {
  std::unique_lock lock(mutex_);
  condition_.wait_for(lock, kReadWait, [&] { return !bytes_.empty() || ended_ || cancelled_; });
  if (cancelled_ || bytes_.empty()) return 0;
  std::size_t const n = std::min(bytes_.size(), max);
  std::copy_n(bytes_.begin(), n, static_cast<char*>(buffer));
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
  // Half the queue is free again before the host goes on, so that it is not
  // paused and resumed for every piece.
  bool const resume = paused_ && bytes_.size() <= kMostQueuedBytes / 2;
  if (resume) paused_ = false;
  lock.unlock();
  if (resume) host.stream_resume(host.context, static_cast<int>(id));
  return n;
}

void ApiStreamDownload::cancel() {
  if (markCancelled()) cancelOnHost();
}

bool ApiStreamDownload::markCancelled() {
  bool now = false;
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_ && started_) {
      if (starting_) {
        cancelAfterStart_ = true;
      } else {
        now = true;
      }
    }
    cancelled_ = true;
  }
  condition_.notify_all();
  return now;
}

void ApiStreamDownload::cancelOnHost() const {
  if (host.stream_cancel) host.stream_cancel(host.context, static_cast<int>(id));
}

void ApiStreamDownload::respond(Response response) {
  {
    std::lock_guard lock(mutex_);
    response_ = std::move(response);
    responded_ = true;
  }
  condition_.notify_all();
}

bool ApiStreamDownload::append(void const* data, std::size_t length) {
  {
    std::lock_guard lock(mutex_);
    // A cancelled download reads nothing more: late pieces are dropped.
    if (cancelled_) return true;
    // Refused only when the host can be told to go on.
    if (bytes_.size() >= kMostQueuedBytes && host.stream_resume) {
      paused_ = true;
      return false;
    }
    auto const* bytes = static_cast<char const*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + length);
  }
  condition_.notify_all();
  return true;
}

void ApiStreamDownload::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  condition_.notify_all();
}

void ApiStreamDownload::refuse() {
  {
    std::lock_guard lock(mutex_);
    // Only a download that asked for public addresses can be refused.
    refused_ = publicOnly && !responded_;
    ended_ = true;
  }
  condition_.notify_all();
}

bool ApiStreamDownload::refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

}  // namespace orv::api

using orv::api::ApiStreamDownload;

void orv_stream_response(orv_handle* h, int id, int status, char const* contentType, char const* icyName,
                         int metaint) {
  if (!h) return;
  orv::api::guarded("orv_stream_response", [&] {
    // Built before any lock is taken.
    ApiStreamDownload::Response response;
    response.status = status;
    response.contentType = orv::lowerAscii(contentType ? contentType : "");
    response.name = icyName ? icyName : "";
    response.metaint = std::max(metaint, 0);
    orv::api::withDownload(id, [&](ApiStreamDownload& d) { d.respond(std::move(response)); });
  });
}

int orv_stream_data(orv_handle* h, int id, void const* data, int length) {
  if (!h || !data || length < 1) return 1;
  return orv::api::guarded("orv_stream_data", 1, [&] {
    bool taken = true;
    orv::api::withDownload(id, [&](ApiStreamDownload& d) { taken = d.append(data, static_cast<std::size_t>(length)); });
    return taken ? 1 : 0;
  });
}

void orv_stream_end(orv_handle* h, int id) {
  if (!h) return;
  orv::api::guarded("orv_stream_end", [&] { orv::api::withDownload(id, [](ApiStreamDownload& d) { d.end(); }); });
}

void orv_stream_refused(orv_handle* h, int id) {
  if (!h) return;
  orv::api::guarded("orv_stream_refused", [&] { orv::api::withDownload(id, [](ApiStreamDownload& d) { d.refuse(); }); });
}
