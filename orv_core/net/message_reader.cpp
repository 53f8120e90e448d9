#include "net/message_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/log.h"

namespace orv::net {
namespace {

using nlohmann::json;

[[noreturn]] void wrongType(char const* wanted, json const& value) {
  throw MessageError(std::string("type must be ") + wanted + ", but is " + value.type_name());
}

// A JSON number as an integer of [lo, hi]: fractions cut toward zero, out of
// range values (infinities included) clamped.
std::int64_t clampNumber(json const& v, std::int64_t lo, std::int64_t hi) {
  if (v.is_number_unsigned()) {
    auto const u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(hi) ? hi : static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    auto const i = v.get<std::int64_t>();
    return i < lo ? lo : (i > hi ? hi : i);
  }
  double const d = std::trunc(v.get<double>());
  if (std::isnan(d)) return 0;
  // 2^63 is exact as a double; anything at or past it clamps before a cast.
  if (d >= static_cast<double>(hi)) return hi;
  if (d <= static_cast<double>(lo)) return lo;
  return static_cast<std::int64_t>(d);
}

[[noreturn]] void outOfSense(std::string_view key, json const& value) {
  throw MessageError("number out of range: " + std::string(key) + " " + value.dump());
}

bool isAny(NumberSense sense) { return sense.lo == kAnyNumber.lo && sense.hi == kAnyNumber.hi; }

// Throws where the number, its fraction cut, lies outside the sense.
void checkSense(json const& v, std::string_view key, NumberSense sense) {
  bool inside = true;
  if (v.is_number_unsigned()) {
    auto const u = v.get<std::uint64_t>();
    inside = sense.hi >= 0 && u <= static_cast<std::uint64_t>(sense.hi) &&
             (sense.lo <= 0 || u >= static_cast<std::uint64_t>(sense.lo));
  } else if (v.is_number_integer()) {
    auto const i = v.get<std::int64_t>();
    inside = i >= sense.lo && i <= sense.hi;
  } else if (v.is_number_float()) {
    double const d = std::trunc(v.get<double>());
    // As doubles the bounds of 64 bits round to +-2^63: the upper one is
    // then excluded, the lower one is exact.
    bool const belowTop = sense.hi == std::numeric_limits<std::int64_t>::max() ? d < 0x1p63
                                                                               : d <= static_cast<double>(sense.hi);
    inside = !std::isnan(d) && d >= static_cast<double>(sense.lo) && belowTop;
  }
  if (!inside) outOfSense(key, v);
}

// The characters of server text that would act beyond the text itself
// become spaces: a NUL ends it wherever it crosses a C string (the host
// interface's included) and takes what follows with it; a bidirectional
// embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069) or
// mark (U+200E, U+200F, U+061C) turns around the rest of the sentence it is
// put into (a name that starts with a right-to-left mark reads its line
// backwards in a window); a line or paragraph separator (U+2028, U+2029)
// breaks a list row or a caption. No registered name holds any of them.
void makeInert(std::string& text) {
  if (text.find_first_of(std::string_view("\0\xe2\xd8", 3)) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto const b = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (b(0) == 0) {
      out += ' ';
    } else if (b(0) == 0xe2 && ((b(1) == 0x80 && ((b(2) >= 0xa8 && b(2) <= 0xae) || b(2) == 0x8e || b(2) == 0x8f)) ||
                                (b(1) == 0x81 && b(2) >= 0xa6 && b(2) <= 0xa9))) {
      out += ' ';
      i += 2;
    } else if (b(0) == 0xd8 && b(1) == 0x9c) {
      out += ' ';
      i += 1;
    } else {
      out += text[i];
    }
  }
  text = std::move(out);
}

}  // namespace

namespace {

// The DOM parser with a bound on nesting and on lists, and every string
// value and key made inert as it is read. Built on the SAX interface: the
// parser's own callback form walks the whole enclosing list after each
// object, which made a list of 5,000 objects cost 25 million steps.
//
// Past kMaxListItems elements (or members), or once the tree holds
// kMaxTreeBytes, a list is read on but nothing more of it is kept: a 16-MB
// list of names would otherwise become half a million strings only to be
// cut where it is handled. How many were left
// out is kept beside a list that is an object's member, as a number under
// the list's key with a NUL before it (no key read can start with one, as
// keys are made inert too); walkList and leftOut read it.
class InertParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  explicit InertParser(json& result) : Base(result, false) {}

  bool null() { return !kept() || Base::null(); }
  bool boolean(bool value) { return !kept() || Base::boolean(value); }
  bool number_integer(json::number_integer_t value) { return !kept() || Base::number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return !kept() || Base::number_unsigned(value); }
  bool number_float(json::number_float_t value, std::string const& text) {
    return !kept() || Base::number_float(value, text);
  }
  bool string(std::string& value) {
    if (!kept()) return true;
    makeInert(value);
    bytes_ += stringBytes(value);
    return Base::string(value);
  }
  bool key(std::string& name) {
    if (skipping_ > 0) return true;
    Level& level = levels_.back();
    if (level.count == kMaxListItems || (levels_.size() > 1 && full())) {
      ++level.left;
      skipNext_ = true;
      return true;
    }
    ++level.count;
    makeInert(name);
    key_ = name;
    bytes_ += kNode + stringBytes(name);
    return Base::key(name);
  }
  bool start_object(std::size_t n) {
    if (!open(false)) return false;
    if (skipping_ > 0) return true;
    bytes_ += sizeof(json::object_t);
    return Base::start_object(n);
  }
  bool end_object() { return close() || (Base::end_object() && noteLeft()); }
  bool start_array(std::size_t n) {
    if (!open(true)) return false;
    if (skipping_ > 0) return true;
    bytes_ += sizeof(json::array_t);
    return Base::start_array(n);
  }
  bool end_array() { return close() || (Base::end_array() && noteLeft()); }
  bool tooDeep = false;

 private:
  struct Level {
    bool array = false;
    std::size_t count = 0;  // elements kept
    std::size_t left = 0;   // elements read past the bound
    std::string key;        // the key it is the value of, in an object
    bool member = false;    // whether it is an object's member
  };

  // A member's node in the tree an object is kept in: links, colour and
  // alignment (as keptBytes counts it).
  static constexpr std::size_t kNode = 4 * sizeof(void*);
  // A string copied into the tree: its buffer holds its size.
  static std::size_t stringBytes(std::string const& s) { return sizeof s + (s.size() > 15 ? s.size() : 0); }
  bool full() const { return bytes_ >= kMaxTreeBytes; }

  // Whether the next value is kept; one that is not is read on only.
  bool kept() {
    if (skipping_ > 0) return false;
    if (!levels_.empty()) {
      Level& level = levels_.back();
      if (!level.array) {
        if (skipNext_) {
          skipNext_ = false;
          return false;
        }
      } else {
        if (level.count == kMaxListItems || full()) {
          ++level.left;
          return false;
        }
        ++level.count;
        // A list's room grows by doubling: up to as much again spare.
        bytes_ += sizeof(json);
      }
    }
    bytes_ += sizeof(json);
    return true;
  }
  bool open(bool array) {
    if (++depth_ > kMaxMessageDepth) {
      tooDeep = true;  // nothing more is read
      return false;
    }
    if (skipping_ > 0 || !kept()) {
      ++skipping_;
      return true;
    }
    bool const member = !levels_.empty() && !levels_.back().array;
    levels_.push_back({array, 0, 0, member ? key_ : std::string(), member});
    return true;
  }
  // True when the end closes a value not kept (nothing more to do).
  bool close() {
    --depth_;
    if (skipping_ == 0) return false;
    --skipping_;
    return true;
  }
  // Once a cut list is closed, how many it left out goes beside it.
  bool noteLeft() {
    Level const level = std::move(levels_.back());
    levels_.pop_back();
    if (level.left == 0 || !level.member) return true;
    std::string name = '\0' + level.key;
    json::number_unsigned_t left = level.left;
    return Base::key(name) && Base::number_unsigned(left);
  }

  std::vector<Level> levels_;
  std::size_t bytes_ = 0;  // the tree's, so far
  std::string key_;        // the last key kept
  std::size_t skipping_ = 0;  // the depth inside a value not kept
  bool skipNext_ = false;     // an object's member past the bound: its value is not kept
  int depth_ = 0;
};

}  // namespace

json parseMessage(std::string_view text) {
  json value;
  InertParser parser(value);
  bool const read = json::sax_parse(text.begin(), text.end(), &parser);
  if (!read || parser.tooDeep || parser.is_errored()) return json(json::value_t::discarded);
  return value;
}

bool isLeftOutNote(std::string_view key) { return !key.empty() && key.front() == '\0'; }

std::size_t leftOut(json const& message, std::string_view key) {
  if (!message.is_object()) return 0;
  std::string name(1, '\0');
  name += key;
  auto const it = message.find(name);
  return it != message.end() && it->is_number_unsigned() ? it->get<std::size_t>() : 0;
}

json const* member(json const& message, std::string_view key) {
  if (!message.is_object()) return nullptr;
  auto it = message.find(key);
  return it == message.end() ? nullptr : &*it;
}

bool hasMember(json const& message, std::string_view key) { return member(message, key) != nullptr; }

std::string keptText(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  std::size_t end = 0;
  for (; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (count == limit + 1) break;
    ++count;
  }
  return std::string(text.substr(0, end));
}

namespace {

std::string readKept(json const& message, std::string_view key, std::string fallback, std::size_t limit) {
  auto const* v = member(message, key);
  if (!v) return fallback;
  if (!v->is_string()) wrongType("string", *v);
  return keptText(v->get_ref<std::string const&>(), limit);
}

}  // namespace

std::string readText(json const& message, std::string_view key, std::string fallback) {
  return readKept(message, key, std::move(fallback), kTextLength);
}

std::string readName(json const& message, std::string_view key, std::string fallback) {
  return readKept(message, key, std::move(fallback), kNameLength);
}

std::string readLine(json const& message, std::string_view key) { return readKept(message, key, {}, kLineLength); }

std::int32_t readI32(json const& message, std::string_view key, std::int32_t fallback, NumberSense sense) {
  auto const* v = member(message, key);
  if (!v) return fallback;
  if (v->is_boolean()) {
    std::int32_t const b = v->get<bool>() ? 1 : 0;
    if (b < sense.lo || b > sense.hi) outOfSense(key, *v);
    return b;
  }
  if (!v->is_number()) wrongType("number", *v);
  if (!isAny(sense)) {
    sense.lo = std::max<std::int64_t>(sense.lo, std::numeric_limits<std::int32_t>::min());
    sense.hi = std::min<std::int64_t>(sense.hi, std::numeric_limits<std::int32_t>::max());
    checkSense(*v, key, sense);
  }
  return static_cast<std::int32_t>(clampNumber(*v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::int64_t readI64(json const& message, std::string_view key, std::int64_t fallback, NumberSense sense) {
  auto const* v = member(message, key);
  if (!v) return fallback;
  if (!v->is_number()) wrongType("number", *v);
  if (!isAny(sense)) checkSense(*v, key, sense);
  return clampNumber(*v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

double readDouble(json const& message, std::string_view key, double fallback) {
  auto const* v = member(message, key);
  if (!v) return fallback;
  if (!v->is_number()) wrongType("number", *v);
  double const d = v->get<double>();
  if (std::isnan(d)) return fallback;
  if (std::isinf(d)) return d > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
  return d;
}

bool readFlag(json const& message, std::string_view key, bool fallback) {
  auto const* v = member(message, key);
  if (!v) return fallback;
  if (!v->is_boolean()) wrongType("boolean", *v);
  return v->get<bool>();
}

std::vector<std::string> readNames(json const& message, std::string_view key, std::size_t bound, ListCuts* cuts) {
  std::vector<std::string> names;
  // Room made once: a table list reads thousands of these.
  if (auto const* list = member(message, key); list && list->is_array()) names.reserve(std::min(list->size(), bound));
  walkList(
      message, key,
      [&](json const& e) {
        if (e.is_string()) names.push_back(keptText(e.get_ref<std::string const&>(), kNameLength));
      },
      bound, true, cuts);
  return names;
}

void noteListCut(std::string_view key, std::size_t kept, std::size_t left, ListCuts* cuts) {
  if (cuts) {
    cuts->push_back(ListCut{std::string(key), kept, left});
    return;
  }
  log::write("online: \"" + logSafe(key) + "\" lists " + std::to_string(left) + " more than the " +
             std::to_string(kept) + " kept; they are left out");
}

void tellCuts(ListCuts const& cuts) {
  for (ListCut const& cut : cuts) noteListCut(cut.key, cut.kept, cut.left);
}

void failInList(std::string_view key, std::size_t index, MessageError const& error) {
  throw MessageError(std::string(key) + "[" + std::to_string(index) + "]: " + error.what());
}

json const& asObject(json const& element) {
  if (!element.is_object()) throw MessageError(std::string("cannot use value() with ") + element.type_name());
  return element;
}

bool isGameMessage(std::string_view type) {
  for (std::string_view game : {"poker_", "president_", "hangman_", "bj_", "archery_"})
    if (type.starts_with(game)) return true;
  return false;
}

std::string logSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto const u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace orv::net
