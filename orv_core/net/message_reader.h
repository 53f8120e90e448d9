#pragma once
// Reading the game server's messages. Parsing never throws; a member is read
// with its default when absent, and a member of the wrong JSON type throws
// MessageError, which ends the handling of that one message. Numbers are
// read without undefined behaviour: fractions cut toward zero, then clamped
// to the target's range.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::net {

// Deeper nesting than this makes a message unreadable.
inline constexpr int kMaxMessageDepth = 64;

// The parsed text, or a discarded value (is_discarded()) when it is not JSON
// or nests deeper than kMaxMessageDepth. Comments are not allowed.
nlohmann::json parseMessage(std::string_view text);

// A member of the wrong JSON type.
class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict: a present member must be a string.
std::string readText(nlohmann::json const& message, std::string_view key, std::string fallback = {});
// Any number, fraction cut and clamped; a boolean counts as 0 or 1.
std::int32_t readI32(nlohmann::json const& message, std::string_view key, std::int32_t fallback = 0);
// Any number, fraction cut and clamped; a boolean is refused.
std::int64_t readI64(nlohmann::json const& message, std::string_view key, std::int64_t fallback = 0);
// Any number as a double (a finite value; infinities clamp to the largest).
double readDouble(nlohmann::json const& message, std::string_view key, double fallback = 0.0);
// Strict: a present member must be a boolean.
bool readFlag(nlohmann::json const& message, std::string_view key, bool fallback = false);
// True when the member exists (null included).
bool hasMember(nlohmann::json const& message, std::string_view key);
// The member, or null when absent.
nlohmann::json const* member(nlohmann::json const& message, std::string_view key);

// Walks a list member: an array's elements, an object's member values, a
// single other value as one element, null or absent as nothing.
template <typename Fn>
void walkList(nlohmann::json const& message, std::string_view key, Fn&& fn) {
  auto const* list = member(message, key);
  if (!list || list->is_null()) return;
  if (list->is_array() || list->is_object()) {
    for (auto const& element : *list) fn(element);
  } else {
    fn(*list);
  }
}

// The string elements of a list member, others skipped.
std::vector<std::string> readNames(nlohmann::json const& message, std::string_view key);
// A list element that must be an object.
nlohmann::json const& asObject(nlohmann::json const& element);

// Compact JSON text of a value (members sorted, raw UTF-8).
std::string compactJson(nlohmann::json const& value);

// Server text made safe for one log line: control characters are escaped
// ("\n", "\x1b"), so a message can never forge or break a line.
std::string logSafe(std::string_view text);

}  // namespace orv::net
