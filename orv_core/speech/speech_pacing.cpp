// The pace of the queue: each item begun when the one before it is over,
// a text over when the reader reports it spoken or, for a reader that
// cannot report, after the estimate of its speaking time.

#include <string>

#include "base/log.h"
#include "base/utf8.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Kind = Speech::Item::Kind;

// Items handled in one update at most, so that a queue full of callbacks
// cannot hold a frame.
constexpr int maxPasses = 64;

// How long a reader that promised a completion may take before the text is
// given up.
double completionLimit(std::string const& text) { return Speech::heardSeconds(text) * 3 + 5; }

// A sound that never reports its end (a stuck stream, an output nothing
// mixes) is given up this long after it began.
double soundLimit(orv::Sound const& sound) {
  double length = sound.length();
  return length > 0 ? length + 1 : 30;
}

}  // namespace

// A screen reader speaks about 18 characters a second, counted as heard:
// a character of four bytes or an emoji of seven code points is one.
double Speech::heardSeconds(std::string const& text) { return heardSeconds(utf8::graphemes(text)); }

void Speech::update(double dt) {
  // The frame's answer is queued: from now on the game's lines wait in turn.
  answering.reset();
  std::erase_if(fading, [](std::unique_ptr<orv::Sound> const& s) { return s->atEnd() || !s->isPlaying(); });
  step(dt, true);
  others.frameOver();
  output.update();
}

void Speech::updateBetweenFrames(double dt) {
  step(dt, false);
  output.update();
}

void Speech::begin(Item& item) {
  switch (item.kind) {
    case Kind::Sound:
      if (item.pan) {
        item.sound = engine.loadPlaced(item.path, item.bus);
        if (item.sound) {
          item.sound->setPan(*item.pan);
          item.sound->setDistance(item.distance);
        }
      } else {
        item.sound = engine.load(item.path, item.bus, false);
      }
      if (!item.sound) return;  // a missing file ends the item at once
      item.sound->setVolume(item.volume);
      item.sound->play();
      // A recorded line is heard as a said one is: the log shows when.
      if (item.bus == Bus::Dealer) log::write("speech: voice " + item.path.filename().string());
      return;
    case Kind::Text:
      beginText(item);
      return;
    case Kind::None:
    case Kind::Pause:
    case Kind::Callback:
      return;
  }
}

void Speech::beginText(Item& item) {
  tell(Fate::Begun, item);
  if (!item.line) {
    recent.push_back(item.text);
    while (recent.size() > 3) recent.pop_front();
  }
  item.shown = true;
  bool shownAsLine = (item.line || allAsLines) && output.line(item.text) != 0;
  if (!shownAsLine) output.caption(item.text);

  auto flag = std::make_shared<std::atomic<bool>>(false);
  if (output.speak(item.text, [flag] { flag->store(true); }))
    item.done = std::move(flag);
  else
    item.duration = Speech::heardSeconds(item.text);
  others.begun(item, clock);
  log::write(std::string("speech: say ") + (item.done ? "(waits for the reader) " : "(estimated) ") +
             item.logged());
}

void Speech::step(double dt, bool callbacks) {
  clock += dt;
  others.tick(dt, current.kind != Kind::None && !current.ofOthers());
  releaseCrowd();
  for (int pass = 0; pass < maxPasses; ++pass) {
    // A step of the page's or the game's waits for nothing of others' being
    // said: it takes no time, and may be what gives the player the turn.
    if (callbacks && current.kind == Kind::Text && current.ofOthers() && !queue.empty() &&
        queue.front().kind == Kind::Callback && !queue.front().ofOthers()) {
      log::write("speech: then");
      Item step = std::move(queue.front());
      queue.pop_front();
      if (step.callback) step.callback();
      if (step.held == Item::Held::Released) return;
      continue;
    }
    if (others.noteDue(current, queue, clock)) {
      if (Item due = others.note(); !due.text.empty()) place(std::move(due), Place::New);
    }
    if (current.kind == Kind::None) {
      if (queue.empty() || (!callbacks && queue.front().kind == Kind::Callback)) return;
      // Others' news past its share at a table waits; a line for the
      // player behind it does not.
      // People's words keep their order: behind words that wait, the newer
      // wait too (those addressed to the player only behind their like,
      // since the share holds none of them).
      auto next = queue.begin();
      for (bool wordsWait = false, toMeWait = false; next != queue.end(); ++next) {
        if (next->theirs() && (next->toMe ? toMeWait : wordsWait)) continue;
        if (!others.holds(*next, clock)) break;
        if (next->theirs()) (next->toMe ? toMeWait : wordsWait) = true;
      }
      if (auto const due = others.dueAhead(queue, next, clock); due != queue.end()) next = due;
      if (next == queue.end()) return;
      current = std::move(*next);
      queue.erase(next);
      if (current.fresh && !current.fresh()) {
        log::write("speech: overtaken, not said: " + current.logged());
        current.overtaken = true;
        tell(Fate::Dropped, current);
        if (current.toMe) others.count(current);
        current = Item{};
        continue;
      }
      begin(current);
    }
    switch (current.kind) {
      case Kind::Text:
        if (current.cutWhenStale && current.fresh && !current.fresh()) {
          // No longer true: it stops where it is.
          log::write("speech: overtaken, cut: " + current.logged());
          current.overtaken = true;
          if (current.toMe) others.count(current);
          stopCurrent();
          continue;
        }
        current.elapsed += dt;
        if (current.done) {
          if (!current.done->load()) {
            if (current.elapsed <= completionLimit(current.text)) return;
            log::write("speech: TIMEOUT, the screen reader never said it was done: " + current.logged());
          }
        } else if (current.elapsed < current.duration) {
          return;
        }
        break;
      case Kind::Pause:
        current.elapsed += dt;
        if (current.elapsed < current.duration) return;
        break;
      case Kind::Sound:
        current.elapsed += dt;
        if (current.sound && !current.sound->atEnd() && current.sound->isPlaying()) {
          if (current.elapsed <= soundLimit(*current.sound)) return;
          log::write("speech: TIMEOUT, the sound never ended: " + current.path.string());
        }
        break;
      case Kind::Callback: {
        log::write("speech: then");
        std::function<void()> fn = std::move(current.callback);
        bool const released = current.held == Item::Held::Released;
        current = Item{};  // cleared first, so the callback may queue, stop or interrupt
        if (fn) fn();
        // What a cover kept runs one step a frame: not every bet's chips at once.
        if (released) return;
        continue;
      }
      case Kind::None:
        break;
    }
    tell(Fate::Said, current);
    if (!current.ofOthers()) others.ownOver();
    others.over(current, clock, current.done && current.done->load());
    current = Item{};
    dt = 0;  // the frame's time belongs to the item that was current when it began
  }
}

}  // namespace orv
