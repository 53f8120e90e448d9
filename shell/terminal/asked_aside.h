#pragma once
// The system's repeat settings, asked on a thread of their own so that no
// question to the system lies between reading a key and acting on it: a
// display whose server is stopped, or a desktop that does not answer, holds
// that thread and nothing else. read() answers at once with the latest
// answer (none before the first); the thread asks at start, when told the
// settings may have changed, and again every `every`.

#include <chrono>
#include <memory>
#include <optional>

#include "repeat_settings.h"

namespace orv::shell {

class AskedAside : public RepeatSource {
 public:
  explicit AskedAside(std::unique_ptr<RepeatSource> source,
                      std::chrono::milliseconds every = std::chrono::milliseconds(2000));
  // Waits a moment for a thread between questions; one held by a server
  // that does not answer is left behind (it ends with the program).
  ~AskedAside() override;
  AskedAside(AskedAside const&) = delete;
  AskedAside& operator=(AskedAside const&) = delete;

  std::optional<RepeatSettings> read() override;
  void askAgain() override;

  // A question was left hanging: the library it is inside must not be torn
  // down under it, so the program ends without running exit's destructors.
  static bool anyLeftBehind();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace orv::shell
