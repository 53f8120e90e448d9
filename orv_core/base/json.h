#pragma once
// Safe reading of JSON. Parsing never throws, and the getters take a default
// for a member that is missing, null or of another kind, so a damaged file
// can never stop the core. Numbers are read wide (64-bit or double), clamped,
// and only then narrowed: 1e20 or 4294967396 clamp, they never wrap.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orv {

// Containers nested deeper than this make a text unreadable: copying or
// writing such a value recurses once per level and would overflow the stack.
// Every file and message the core writes stays far below it.
inline constexpr int kMaxJsonDepth = 64;

// The parsed value, or a discarded value (is_discarded()) when the text is
// not JSON or nests arrays and objects more than kMaxJsonDepth deep.
// Comments are not allowed.
nlohmann::json parseJson(std::string_view text);
// The largest JSON file read unless a caller says less. The data folder's
// files stay far below it: the biggest, the game storage, holds ten results
// and one saved game per game, some hundred kilobytes at most. Parsing this
// much takes a fraction of a second and some hundred megabytes at worst.
inline constexpr std::size_t kMaxJsonFileBytes = std::size_t{16} << 20;

// The whole file parsed; a discarded value when it cannot be read or is not
// JSON, and when it is no regular file or larger than `maxBytes`
// (readRegularFile).
nlohmann::json parseJsonFile(std::filesystem::path const& path, std::size_t maxBytes = kMaxJsonFileBytes);

// Member `key` of `j`; null when `j` is not an object or lacks the member.
nlohmann::json const* jsonMember(nlohmann::json const& j, std::string_view key);

// A text member, else `fallback`.
std::string jsonText(nlohmann::json const& j, std::string_view key, std::string fallback = {});
// A boolean member, else `fallback`.
bool jsonFlag(nlohmann::json const& j, std::string_view key, bool fallback);

// A JSON integer (signed or unsigned) as int64, unsigned values above its
// range saturating; nothing for any other kind, a number with a fraction or
// exponent included. The second form reads member `key` of `j`.
std::optional<std::int64_t> jsonInt64(nlohmann::json const& v);
std::optional<std::int64_t> jsonInt64(nlohmann::json const& j, std::string_view key);

// A JSON integer member clamped to lo..hi; any other kind (a number with a
// fraction or exponent included) gives `fallback` unchanged.
template <std::integral T>
  requires(sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>)
T jsonInteger(nlohmann::json const& j, std::string_view key, T fallback,
              T lo = std::numeric_limits<T>::min(), T hi = std::numeric_limits<T>::max()) {
  auto wide = jsonInt64(j, key);
  return wide ? static_cast<T>(std::clamp<std::int64_t>(*wide, lo, hi)) : fallback;
}

// Any JSON number member clamped to lo..hi; fractions are cut towards zero
// when T is an integer type. Anything else gives `fallback` unchanged.
template <typename T>
  requires(std::floating_point<T> ||
           (std::integral<T> && (sizeof(T) < sizeof(std::int64_t) || std::is_signed_v<T>)))
T jsonNumber(nlohmann::json const& j, std::string_view key, T fallback,
             T lo = std::numeric_limits<T>::lowest(), T hi = std::numeric_limits<T>::max()) {
  auto const* v = jsonMember(j, key);
  if (!v || !v->is_number()) return fallback;
  if constexpr (std::integral<T>) {
    if (auto wide = jsonInt64(*v)) return static_cast<T>(std::clamp<std::int64_t>(*wide, lo, hi));
  }
  double d = v->get<double>();
  if (std::isnan(d)) return fallback;
  // Every bound of a type up to 32 bits is exact in a double; for 64-bit
  // types the clamped value is pulled back inside before the cast.
  d = std::clamp(d, static_cast<double>(lo), static_cast<double>(hi));
  if constexpr (std::integral<T>) {
    if (d >= static_cast<double>(hi)) return hi;
    if (d <= static_cast<double>(lo)) return lo;
  }
  return static_cast<T>(d);
}

}  // namespace orv
