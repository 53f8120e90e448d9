#pragma once
// A station's body handed out in pieces whose sizes a seed byte chooses, so
// that a target meets every way the network can cut a response.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "streams/stream_download.h"

namespace orv::fuzz {

class PieceDownload : public orv::StreamDownload {
 public:
  // `piece` gives the largest next piece (at least 1) for each turn of the seed.
  PieceDownload(std::string_view body, std::uint8_t seed, std::size_t (*piece)(std::uint8_t))
      : body_(body), seed_(seed), piece_(piece) {}
  bool open(std::string const&, Response&) override { return true; }
  std::size_t read(void* buffer, std::size_t max) override {
    if (at_ == body_.size() || max == 0) return 0;
    seed_ = static_cast<std::uint8_t>(seed_ * 33 + 7);
    std::size_t const n = std::min({max, body_.size() - at_, piece_(seed_)});
    std::copy_n(body_.data() + at_, n, static_cast<char*>(buffer));
    at_ += n;
    return n;
  }
  void cancel() override {}

 private:
  std::string_view body_;
  std::size_t at_ = 0;
  std::uint8_t seed_;
  std::size_t (*piece_)(std::uint8_t);
};

}  // namespace orv::fuzz
