#pragma once
// The hangman options menu: one line per option showing its value, a list
// of choices behind each line, two step keys, a line that validates and one
// that restores the defaults. It hands the validated options, the JSON of
// hangman::Settings, to `onDone`; back drops the edits. A server table
// (`table` true) shows all seven options, the local game the first four
// (errors, level, words, language).

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "frame/screen.h"

namespace orv {

struct Context;

// The caller pushes the menu. `current` may be empty (the defaults).
std::unique_ptr<Screen> makeHangmanOptions(Context& ctx, nlohmann::json const& current, bool table,
                                           std::function<void(Context&, nlohmann::json const&)> onDone);

}  // namespace orv
