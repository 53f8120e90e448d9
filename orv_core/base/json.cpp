#include "base/json.h"

#include "base/regular_file.h"

namespace orv {

namespace {

// Whether arrays and objects nest deeper than `limit` anywhere in the text,
// strings left aside: one pass over the bytes, so that a file of nothing
// but brackets is refused before the parser walks all of it (a megabyte of
// them held an import for seconds).
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

nlohmann::json parseJson(std::string_view text) {
  if (nestsDeeperThan(text, kMaxJsonDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  // The parser itself keeps its own stack, so it survives any depth; the
  // callback only notes that the limit was passed and drops what lies below.
  bool tooDeep = false;
  auto const limit = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    bool const opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), limit, false);
  if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
  return j;
}

nlohmann::json parseJsonFile(std::filesystem::path const& path, std::size_t maxBytes) {
  std::optional<std::string> const text = readRegularFile(path, maxBytes);
  if (!text) return nlohmann::json(nlohmann::json::value_t::discarded);
  return parseJson(*text);
}

nlohmann::json const* jsonMember(nlohmann::json const& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::string jsonText(nlohmann::json const& j, std::string_view key, std::string fallback) {
  auto const* v = jsonMember(j, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool jsonFlag(nlohmann::json const& j, std::string_view key, bool fallback) {
  auto const* v = jsonMember(j, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::optional<std::int64_t> jsonInt64(nlohmann::json const& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    auto const max = std::numeric_limits<std::int64_t>::max();
    return u > static_cast<std::uint64_t>(max) ? max : static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> jsonInt64(nlohmann::json const& j, std::string_view key) {
  auto const* v = jsonMember(j, key);
  return v ? jsonInt64(*v) : std::nullopt;
}

}  // namespace orv
