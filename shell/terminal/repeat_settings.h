#pragma once
// The keyboard's auto-repeat, as the system that makes it tells: how long a
// key is held before it repeats, and how often it repeats then. Each place
// that may know it is a source; the first that answers is believed.

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orv::shell {

struct RepeatSettings {
  std::chrono::milliseconds delay{};     // the first delay
  std::chrono::milliseconds interval{};  // between repeats
  bool repeats = true;                   // false: auto-repeat is off

  bool operator==(RepeatSettings const&) const = default;
};

class RepeatSource {
 public:
  virtual ~RepeatSource() = default;
  // The settings in force now; nullopt where this source cannot tell.
  virtual std::optional<RepeatSettings> read() = 0;
  // The settings may have changed (the terminal was left and came back).
  virtual void askAgain() {}
};

// Asks its sources in order; the first answer counts.
class FirstAnswer : public RepeatSource {
 public:
  explicit FirstAnswer(std::vector<std::unique_ptr<RepeatSource>> sources) : sources_(std::move(sources)) {}
  std::optional<RepeatSettings> read() override {
    for (auto const& s : sources_)
      if (auto got = s->read()) return got;
    return std::nullopt;
  }

 private:
  std::vector<std::unique_ptr<RepeatSource>> sources_;
};

}  // namespace orv::shell
