#include "key_input.h"

#include <algorithm>
#include <utility>

namespace orv::shell {

namespace {

void add(std::vector<KeyRepeats::Timed> const& keys, std::vector<TermEvent>& out) {
  for (KeyRepeats::Timed const& t : keys) {
    TermEvent k;
    k.key = t.key;
    k.at = t.at;
    out.push_back(k);
  }
}

}  // namespace

bool KeyInput::timed(TermEvent const& e) const {
  // Keys whose release the terminal reports come as they are.
  return timed_ && e.type == TermEvent::Type::Key && e.key.kind == KeyKind::Press &&
         (e.key.text || !releasesReported_);
}

void KeyInput::pass(std::vector<TermEvent> const& events, Time at, std::vector<TermEvent>& out) {
  for (std::size_t i = 0; i < events.size();) {
    TermEvent const& e = events[i];
    if (e.type == TermEvent::Type::KeyboardFlags) releasesReported_ = (e.flags & 2u) != 0;
    // Back from another window, where the settings may have been changed.
    if (e.type == TermEvent::Type::FocusIn && source_) source_->askAgain();
    if (!timed(e)) {
      judgeBunch(out);
      out.push_back(e);
      out.back().at = at;
      ++i;
      continue;
    }
    // The same key several times in one read, or in reads close together:
    // repeats read late.
    std::size_t run = 1;
    while (i + run < events.size() && events[i + run] == e) ++run;
    i += run;
    if (bunch_ && bunch_->key == e && at - bunch_->latest <= kBunch) {
      bunch_->count += static_cast<int>(run);
      bunch_->latest = at;
      continue;
    }
    judgeBunch(out);
    bunch_ = Bunch{e, static_cast<int>(run), at, at};
  }
}

void KeyInput::judgeBunch(std::vector<TermEvent>& out) {
  if (!bunch_) return;
  Bunch const b = *std::exchange(bunch_, std::nullopt);
  askSystem(b.at);
  add(repeats_.onKey(b.key.key, b.count, b.at, b.latest), out);
}

void KeyInput::askSystem(Time now) {
  if (!source_ || (asked_ && now - *asked_ < kAskEvery)) return;
  asked_ = now;
  repeats_.setKnown(source_->read());
}

std::vector<TermEvent> KeyInput::takeUnread() {
  std::vector<TermEvent> out(std::make_move_iterator(unread_.begin()), std::make_move_iterator(unread_.end()));
  unread_.clear();
  return out;
}

void KeyInput::unread(std::vector<TermEvent> events) {
  unread_.insert(unread_.begin(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
}

bool KeyInput::bunchOpen() const {
  // ESCs the reader holds back that came close enough may be the bunch's.
  return reader_.pending() && lastByte_ - bunch_->latest <= kBunch;
}

bool KeyInput::bunchClosed(Time now) const { return bunch_ && now - bunch_->latest > kBunch && !bunchOpen(); }

std::vector<TermEvent> KeyInput::feed(std::string_view bytes, Time now) {
  std::vector<TermEvent> out = takeUnread();
  if (bunchClosed(now)) judgeBunch(out);
  // ESCs waiting and another in the next read: Escape was pressed (held,
  // its repeats come closer than the wait for a sequence), as often as they
  // came; otherwise what the escapes read before came with was Escapes.
  if (reader_.onlyEscapes() && bytes.starts_with('\x1b')) {
    escapes(lastByte_, out);
  } else {
    passEscapesRead(out);
  }
  lastByte_ = now;
  std::vector<TermEvent> events = reader_.feed(bytes);
  // Escapes read with the ESCs the reader holds back came together with
  // them: they are told together, as the copies of any other key are.
  if (reader_.onlyEscapes())
    while (!events.empty() && events.back().type == TermEvent::Type::Key && events.back().key.key == Key::Escape &&
           events.back().key.kind == KeyKind::Press) {
      escapesRead_.insert(escapesRead_.begin(), std::move(events.back()));
      events.pop_back();
    }
  pass(events, now, out);
  return out;
}

std::vector<TermEvent> KeyInput::expire(Time now) {
  std::vector<TermEvent> out = takeUnread();
  if (reader_.pending() && now - lastByte_ >= (reader_.pasting() ? Time::duration(kPasteWait) : kEscapeWait)) {
    if (reader_.onlyEscapes()) {
      escapes(lastByte_, out);
    } else {
      pass(reader_.expire(), lastByte_, out);
    }
  }
  if (bunchClosed(now)) judgeBunch(out);
  add(repeats_.expire(heardUpTo(now)), out);
  return out;
}

void KeyInput::escapes(Time at, std::vector<TermEvent>& out) {
  // The ESCs held back are Escapes, read with those before them.
  std::vector<TermEvent> events = std::exchange(escapesRead_, {});
  for (TermEvent& e : reader_.expire()) events.push_back(std::move(e));
  pass(events, at, out);
}

void KeyInput::passEscapesRead(std::vector<TermEvent>& out) {
  if (!escapesRead_.empty()) pass(std::exchange(escapesRead_, {}), lastByte_, out);
}

std::vector<TermEvent> KeyInput::letGo(Time now) {
  std::vector<TermEvent> out = takeUnread();
  if (reader_.onlyEscapes()) escapes(lastByte_, out);
  judgeBunch(out);
  add(repeats_.letGoAll(now), out);
  return out;
}

KeyInput::Time KeyInput::heardUpTo(Time now) const {
  // Bytes the reader still holds (a lone ESC), or copies not yet judged,
  // may be the held key's next repeat: nothing is known to have stopped
  // after they came.
  if (bunch_) now = std::min(now, bunch_->at);
  return reader_.pending() ? std::min(now, lastByte_) : now;
}

std::optional<KeyInput::Time> KeyInput::due() const {
  if (!unread_.empty()) return Time{};  // due already
  std::optional<Time> at = repeats_.due();
  if (bunch_) {
    if (at && *at > heardUpTo(*at)) at.reset();  // told once the bunch is
    if (!bunchOpen()) at = std::min(at.value_or(Time::max()), bunch_->latest + kBunch + std::chrono::milliseconds(1));
  }
  if (reader_.pending()) {
    if (at && *at > heardUpTo(*at)) at.reset();  // told once the reader's bytes are
    Time const settle = lastByte_ + (reader_.pasting() ? Time::duration(kPasteWait) : kEscapeWait);
    at = std::min(at.value_or(Time::max()), settle);
  }
  return at;
}

}  // namespace orv::shell
