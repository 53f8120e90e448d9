#pragma once
// How long the connection screen waits between attempts to reconnect: the
// first at once, then a wait that doubles from kFirstWait to kLongestWait,
// each drawn a little longer or shorter (up to a fifth either way), so that
// the players a server dropped together do not all knock again in the same
// second.

#include <cstdint>
#include <random>

namespace orv {

class ReconnectBackoff {
 public:
  static constexpr double kFirstWait = 1.0;
  static constexpr double kLongestWait = 30.0;

  ReconnectBackoff();
  // The wait before the next attempt; each call doubles the next one.
  double next();
  // Back to the first wait.
  void reset() { tries_ = 0; }
  std::uint32_t tries() const { return tries_; }

 private:
  std::uint32_t tries_ = 0;
  std::minstd_rand random_;
};

}  // namespace orv
