/*
 * Joins the byte reader and the held-key tracker into one ordered list of events. What the reader
 * decodes goes through pass(), which sends presses without a reported release through held_ and
 * the rest straight on. Callers use feed() for bytes and expire() at the time due() names.
 */
#include "key_input.h"

#include <algorithm>

namespace orv::shell {

void KeyInput::pass(std::vector<TermEvent> const& events, Time now, std::vector<TermEvent>& out) {
  for (TermEvent const& e : events) {
    // Taken up in the order of the events, so keys after the report in the same batch already
    // follow the new setting.
    if (e.type == TermEvent::Type::KeyboardFlags) releasesReported_ = (e.flags & 2u) != 0;
    // Keys whose release the terminal reports come as they are.
    bool const timed = timed_ && e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press &&
                       (e.key.text || !releasesReported_);
    if (!timed) {
      out.push_back(e);
      continue;
    }
    for (KeyEvent const& key : held_.onKey(e.key, now)) {
      TermEvent k;
      k.key = key;
      out.push_back(k);
    }
  }
}

std::vector<TermEvent> KeyInput::feed(std::string_view bytes, Time now) {
  std::vector<TermEvent> out;
  // What the time settled comes first, in the order the keys came.
  for (KeyEvent const& key : held_.expire(now)) {
    TermEvent k;
    k.key = key;
    out.push_back(k);
  }
  lastByte_ = now;
  pass(reader_.feed(bytes), now, out);
  return out;
}

std::vector<TermEvent> KeyInput::expire(Time now) {
  std::vector<TermEvent> out;
  // The reader settles first: a lone Escape then reaches held_ as another key and ends a running
  // hold, with the release placed before it.
  if (reader_.pending() && now - lastByte_ >= (reader_.pasting() ? Time::duration(kPasteWait) : kEscapeWait))
    pass(reader_.expire(), now, out);
  for (KeyEvent const& key : held_.expire(now)) {
    TermEvent k;
    k.key = key;
    out.push_back(k);
  }
  return out;
}

std::optional<KeyInput::Time> KeyInput::due() const {
  std::optional<Time> at = held_.due();
  if (reader_.pending()) {
    Time const settle = lastByte_ + (reader_.pasting() ? Time::duration(kPasteWait) : kEscapeWait);
    at = std::min(at.value_or(Time::max()), settle);
  }
  return at;
}

}  // namespace orv::shell
