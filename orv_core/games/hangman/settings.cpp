/*
 * Carries the options of a game to JSON and back, with the mode written as its name from one table
 * that both directions use. Loading checks the kind of every member it reads before it assigns the
 * first one, so a refused object leaves the settings untouched. Values of the right kind are never
 * refused: they are clamped or replaced by a default.
 */
#include "games/hangman/settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/json.h"

namespace orv::hangman {

namespace {

// The place of a name is its number in enum Mode, so both must keep the same order: "each_timer"
// at index 2 is EachTimer.
constexpr std::array<char const*, 5> kModes{"table_turns", "table_race", "each_timer", "each_race", "chosen"};

// Missing and null members fit, since load keeps the current value for them.
bool kindFits(nlohmann::json const& j, std::string_view key, bool text) {
  auto const* v = jsonMember(j, key);
  if (!v || v->is_null()) return true;
  return text ? v->is_string() : v->is_number();
}

}  // namespace

char const* modeName(std::int32_t mode) {
  return mode >= 0 && mode < static_cast<std::int32_t>(kModes.size()) ? kModes[static_cast<std::size_t>(mode)]
                                                                        : kModes[0];
}

nlohmann::json Settings::save() const {
  return {{"errors", errors},     {"level", level}, {"words", words},
          {"language", language}, {"mode", modeName(mode)},
          {"think_seconds", think_seconds}, {"round_seconds", round_seconds}};
}

bool Settings::load(nlohmann::json const& j) {
  if (!j.is_object()) return false;
  for (char const* key : {"errors", "level", "words", "think_seconds", "round_seconds"})
    if (!kindFits(j, key, false)) return false;
  for (char const* key : {"language", "mode"})
    if (!kindFits(j, key, true)) return false;

  // Each value is brought into range, also one kept from before.
  errors = std::clamp(jsonNumber<std::int32_t>(j, "errors", errors), 4, 10);
  level = std::clamp(jsonNumber<std::int32_t>(j, "level", level), 1, 5);
  words = jsonNumber<std::int32_t>(j, "words", words);
  // Another count becomes 5, not its nearest neighbour: 19 gives 5, not 20.
  if (words != 1 && words != 5 && words != 10 && words != 20) words = 5;
  language = jsonText(j, "language", language);
  if (language != "fr" && language != "en") language.clear();
  std::string const name = jsonText(j, "mode", modeName(mode));
  auto const it = std::find_if(kModes.begin(), kModes.end(), [&](char const* m) { return name == m; });
  // An unknown name selects TableTurns, not the mode held before.
  mode = it == kModes.end() ? TableTurns : static_cast<std::int32_t>(it - kModes.begin());
  think_seconds = std::clamp(jsonNumber<std::int32_t>(j, "think_seconds", think_seconds), 0, 120);
  round_seconds = std::clamp(jsonNumber<std::int32_t>(j, "round_seconds", round_seconds), 30, 600);
  return true;
}

}  // namespace orv::hangman
