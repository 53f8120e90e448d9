#include "stream_fakes.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace orv::test {

class FakeDownload final : public StreamDownload {
 public:
  FakeDownload(FakeServer& server, bool publicOnly) : server_(server), publicOnly_(publicOnly) {}
  ~FakeDownload() override {
    std::lock_guard lock(server_.mutex_);
    --server_.alive_;
  }

  bool open(std::string const& url, Response& response) override {
    std::unique_lock lock(server_.mutex_);
    server_.opened_.push_back(url);
    auto const found = server_.replies_.find(url);
    if (found == server_.replies_.end() || !found->second.answers) return false;
    reply_ = found->second;
    if (publicOnly_ && reply_.leadsPrivate) {
      refused_ = true;
      return false;
    }
    if (reply_.hangs) block(lock);
    if (cancelled_) return false;
    response = {reply_.status, reply_.contentType, reply_.name, reply_.metaint};
    return true;
  }

  std::size_t read(void* buffer, std::size_t max) override {
    std::unique_lock lock(server_.mutex_);
    if (!cancelled_ && at_ == reply_.body.size() && reply_.endless) block(lock);
    if (cancelled_) return 0;
    if (reply_.throws && at_ == reply_.body.size())
      throw std::system_error(std::make_error_code(std::errc::io_error), "read");
    std::size_t n = std::min({max, reply_.chunk, reply_.body.size() - at_});
    if (reply_.ragged && n > 0) {
      step_ = step_ * 1103515245u + 12345u;
      n = 1 + (step_ >> 8) % n;
    }
    reply_.body.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    return n;
  }

  bool refused() const override { return refused_; }

  void cancel() override {
    std::lock_guard lock(server_.mutex_);
    cancelled_ = true;
    wake_.notify_all();
  }

 private:
  void block(std::unique_lock<std::mutex>& lock) {
    ++server_.blocking_;
    server_.blocked_.notify_all();
    wake_.wait(lock, [&] { return cancelled_; });
    --server_.blocking_;
  }

  FakeServer& server_;
  bool const publicOnly_;
  bool refused_ = false;
  std::condition_variable wake_;
  Reply reply_;
  std::size_t at_ = 0;
  bool cancelled_ = false;
  std::uint32_t step_ = 1;
};

void FakeServer::set(std::string const& url, Reply reply) {
  std::lock_guard lock(mutex_);
  replies_[url] = std::move(reply);
}

std::function<std::unique_ptr<StreamDownload>(bool)> FakeServer::factory() {
  return [this](bool publicOnly) -> std::unique_ptr<StreamDownload> {
    std::lock_guard lock(mutex_);
    ++made_;
    if (publicOnly) ++madePublicOnly_;
    ++alive_;
    return std::make_unique<FakeDownload>(*this, publicOnly);
  };
}

int FakeServer::madePublicOnly() const {
  std::lock_guard lock(mutex_);
  return madePublicOnly_;
}

std::vector<std::string> FakeServer::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

int FakeServer::made() const {
  std::lock_guard lock(mutex_);
  return made_;
}

int FakeServer::alive() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

bool FakeServer::waitUntilBlocked() {
  std::unique_lock lock(mutex_);
  return blocked_.wait_for(lock, std::chrono::seconds(5), [&] { return blocking_ > 0; });
}

bool FakeAacDecoder::decode(void const* data, std::size_t length, std::vector<float>& pcm, int& outRate,
                            int& outChannels) {
  bool const switched = fed_ >= switchAfter;
  fed_ += length;
  if (fed_ > failAfter) return false;
  int const ch = switched ? channels2 : channels;
  pending_.append(static_cast<char const*>(data), length);
  std::size_t const usable = pending_.size() / static_cast<std::size_t>(ch) * static_cast<std::size_t>(ch);
  for (std::size_t i = 0; i < usable; ++i) {
    pcm.push_back((static_cast<float>(static_cast<unsigned char>(pending_[i])) - 128.0f) / 128.0f);
  }
  pending_.erase(0, usable);
  if (usable > 0) {
    outRate = switched ? rate2 : rate;
    outChannels = ch;
  }
  return true;
}

}  // namespace orv::test
