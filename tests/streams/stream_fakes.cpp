#include "stream_fakes.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "support/temp_dir.h"

namespace orv::test {

class FakeDownload final : public StreamDownload {
 public:
  explicit FakeDownload(FakeServer& server) : server_(server) {}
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
    if (reply_.hangs) block(lock);
    if (cancelled_) return false;
    response = {reply_.status, reply_.contentType, reply_.name, reply_.metaint};
    return true;
  }

  std::size_t read(void* buffer, std::size_t max) override {
    std::unique_lock lock(server_.mutex_);
    if (!cancelled_ && at_ == reply_.body.size() && reply_.endless) block(lock);
    if (cancelled_) return 0;
    std::size_t n = std::min({max, reply_.chunk, reply_.body.size() - at_});
    if (reply_.ragged && n > 0) {
      step_ = step_ * 1103515245u + 12345u;
      n = 1 + (step_ >> 8) % n;
    }
    reply_.body.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    return n;
  }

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

std::function<std::unique_ptr<StreamDownload>()> FakeServer::factory() {
  return [this]() -> std::unique_ptr<StreamDownload> {
    std::lock_guard lock(mutex_);
    ++made_;
    ++alive_;
    return std::make_unique<FakeDownload>(*this);
  };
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

std::string makeMp3(std::filesystem::path const& folder, int rate, int channels, double seconds) {
  std::filesystem::path const path = folder / ("tone-" + std::to_string(rate) + ".mp3");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return {};
  auto const frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    double const t = static_cast<double>(i) / rate;
    samples[i * channels] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
    if (channels == 2) samples[i * 2 + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 660 * t));
  }
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
  return readFile(path);
}

std::string withMetadata(std::string const& audio, std::int64_t metaint, std::vector<std::string> const& texts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t at = 0; at < audio.size(); at += static_cast<std::size_t>(metaint)) {
    out += audio.substr(at, static_cast<std::size_t>(metaint));
    if (at + static_cast<std::size_t>(metaint) > audio.size()) break;
    std::string block = texts.empty() ? std::string() : texts[next++ % texts.size()];
    block.resize((block.size() + 15) / 16 * 16, '\0');
    out += static_cast<char>(block.size() / 16);
    out += block;
  }
  return out;
}

}  // namespace orv::test
