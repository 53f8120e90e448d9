#pragma once
// Reading the game server's messages. Parsing never throws; a member is read
// with its default when absent, and a member of the wrong JSON type throws
// MessageError, which ends the handling of that one message. Numbers are
// read without undefined behaviour: fractions cut toward zero, then checked
// against what the member means, then clamped to the target's range.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::net {

// Deeper nesting than this makes a message unreadable.
inline constexpr int kMaxMessageDepth = 64;

// The parsed text, or a discarded value (is_discarded()) when it is not JSON
// or nests deeper than kMaxMessageDepth. Comments are not allowed. In every
// string value a NUL, a bidirectional embedding, override or isolate and a
// line or paragraph separator become a space: shown anywhere, the text
// stays inert.
nlohmann::json parseMessage(std::string_view text);

// A member of the wrong JSON type.
class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest texts of others the client keeps, in characters (each byte
// that continues no other starts one): a name, a line (chat, a private line,
// a reason), and any other text (a game, an address, a code). A kept text
// holds one character past its bound, so that what says it still knows it
// was cut; a 15-MB line costs no more than that.
inline constexpr std::size_t kNameLength = 32;
inline constexpr std::size_t kLineLength = 300;
inline constexpr std::size_t kTextLength = 2048;

// Strict: a present member must be a string. Kept to kTextLength.
std::string readText(nlohmann::json const& message, std::string_view key, std::string fallback = {});
// The same, kept to kNameLength.
std::string readName(nlohmann::json const& message, std::string_view key, std::string fallback = {});
// The same, kept to kLineLength.
std::string readLine(nlohmann::json const& message, std::string_view key);
// The text kept to `limit` characters and one more.
std::string keptText(std::string_view text, std::size_t limit);
// What a number may mean. A value outside [lo, hi] once its fraction is cut
// throws MessageError: a count of -5 seats or 1e20 seconds away is no
// number the player should hear.
struct NumberSense {
  std::int64_t lo;
  std::int64_t hi;
};
// Any value: clamped to the member's type, as before.
inline constexpr NumberSense kAnyNumber{std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
// How many, how long, how long ago, an id: never below 0.
inline constexpr NumberSense kCount{0, std::numeric_limits<std::int64_t>::max()};
// How many days ago a friend was seen: -1 where the server does not know.
inline constexpr NumberSense kDaysAgo{-1, std::numeric_limits<std::int64_t>::max()};
// The seats of a table. The client asks for 8; no card game seats more than
// this, so a larger figure is a broken message rather than a table.
inline constexpr std::int32_t kMaxTableSeats = 64;
inline constexpr NumberSense kSeats{1, kMaxTableSeats};
// The players at a friend's table, or its seats: 0 where it sits at none.
inline constexpr NumberSense kSeatsOrNone{0, kMaxTableSeats};

// Any number, fraction cut, then clamped to 32 bits; with a sense, checked
// against it and against 32 bits instead. A boolean counts as 0 or 1.
std::int32_t readI32(nlohmann::json const& message, std::string_view key, std::int32_t fallback = 0,
                     NumberSense sense = kAnyNumber);
// Any number, fraction cut, then checked against `sense` and clamped; a
// boolean is refused.
std::int64_t readI64(nlohmann::json const& message, std::string_view key, std::int64_t fallback = 0,
                     NumberSense sense = kAnyNumber);
// Any number as a double (a finite value; infinities clamp to the largest).
double readDouble(nlohmann::json const& message, std::string_view key, double fallback = 0.0);
// Strict: a present member must be a boolean.
bool readFlag(nlohmann::json const& message, std::string_view key, bool fallback = false);
// True when the member exists (null included).
bool hasMember(nlohmann::json const& message, std::string_view key);
// The member, or null when absent.
nlohmann::json const* member(nlohmann::json const& message, std::string_view key);

// The most elements of one list the client keeps: a list the server can
// grow stays bounded, in memory and in the work of every later message.
inline constexpr std::size_t kMaxListItems = 5000;

// The most bytes a parsed message's tree holds, counted as keptBytes counts
// a tree (each value, string buffer, member's node and key). Past it the
// further elements of a list, and the further members of an object inside
// the message, are left out as past kMaxListItems (the message's own
// members are still read): a 16-MB list of short names would otherwise be
// read into about four times its text, only to be cut to the bytes a list
// keeps (kMaxListBytes, four times less) where it is handled.
inline constexpr std::size_t kMaxTreeBytes = 8 * 1024 * 1024;

// The most bytes of text one game message may have (a table's move, view,
// options or event): it is handled whole on the core thread, so a longer
// one is refused unread, as a list is cut past its bound.
inline constexpr std::size_t kMaxGameMessageBytes = 64 * 1024;
// Whether a message of type `type` is a game's (its table's play or options).
bool isGameMessage(std::string_view type);

// A list's cut noted where it was read (the transport's reading thread), to
// be logged where the list is handled, in the order noted.
struct ListCut {
  std::string key;
  std::size_t kept = 0;
  std::size_t left = 0;
};
using ListCuts = std::vector<ListCut>;

// Logs that a list held more elements than were kept; with `cuts`, notes it
// there instead.
void noteListCut(std::string_view key, std::size_t kept, std::size_t left, ListCuts* cuts = nullptr);
// Logs the cuts noted, in order.
void tellCuts(ListCuts const& cuts);
// Rethrows an element's MessageError with its place ("items[2]: ...").
[[noreturn]] void failInList(std::string_view key, std::size_t index, MessageError const& error);

// Elements of the list member `key` that were read past kMaxListItems and
// not kept (parseMessage).
std::size_t leftOut(nlohmann::json const& message, std::string_view key);
// Whether an object's key is where parseMessage noted a list's left-out
// elements rather than a member of the message.
bool isLeftOutNote(std::string_view key);

// Walks a list member: an array's elements, an object's member values, a
// single other value as one element, null or absent as nothing. Elements
// past `bound` are left out and, with those the parse left out, logged once
// (noted in `cuts` when given) when `tell`; returns how many were left out.
template <typename Fn>
std::size_t walkList(nlohmann::json const& message, std::string_view key, Fn&& fn, std::size_t bound = kMaxListItems,
                     bool tell = true, ListCuts* cuts = nullptr) {
  auto const* list = member(message, key);
  if (!list || list->is_null()) return 0;
  std::size_t left = leftOut(message, key);
  if (list->is_array() || list->is_object()) {
    std::size_t index = 0;
    auto const one = [&](nlohmann::json const& element) {
      if (index == bound) {
        ++left;
        return;
      }
      try {
        fn(element);
      } catch (MessageError const& error) {
        failInList(key, index, error);
      }
      ++index;
    };
    if (list->is_array()) {
      for (auto const& element : *list) one(element);
    } else {
      for (auto it = list->begin(); it != list->end(); ++it)
        if (!isLeftOutNote(it.key())) one(*it);
    }
    if (left > 0 && tell) noteListCut(key, index, left, cuts);
  } else {
    fn(*list);
  }
  return left;
}

// The elements of a list member, each made by `make(element)`, with room
// made once; at most `bound`. A cut is noted in `cuts` when given, else
// logged.
template <typename T, typename Make>
std::vector<T> readList(nlohmann::json const& message, std::string_view key, Make&& make,
                        std::size_t bound = kMaxListItems, ListCuts* cuts = nullptr) {
  std::vector<T> items;
  if (auto const* list = member(message, key); list && list->is_array()) items.reserve(std::min(list->size(), bound));
  walkList(message, key, [&](nlohmann::json const& e) { items.push_back(make(e)); }, bound, true, cuts);
  return items;
}

// The string elements of a list member, others skipped, each kept as a
// name; at most `bound`. A cut is noted in `cuts` when given, else logged.
std::vector<std::string> readNames(nlohmann::json const& message, std::string_view key,
                                   std::size_t bound = kMaxListItems, ListCuts* cuts = nullptr);
// A list element that must be an object.
nlohmann::json const& asObject(nlohmann::json const& element);

// Server text made safe for one log line: control characters are escaped
// ("\n", "\x1b"), so a message can never forge or break a line.
std::string logSafe(std::string_view text);

}  // namespace orv::net
