#pragma once
// A repeat source that tells fixed figures, or nothing: the tests' stand-in
// for the console, X or the desktop.

#include <memory>
#include <optional>

#include "repeat_settings.h"

namespace orv::shell {

inline std::unique_ptr<RepeatSource> toldRepeat(std::optional<RepeatSettings> figures) {
  struct Told : RepeatSource {
    std::optional<RepeatSettings> figures;
    std::optional<RepeatSettings> read() override { return figures; }
  };
  auto source = std::make_unique<Told>();
  source->figures = figures;
  return source;
}

}  // namespace orv::shell
