/*
 * Turns calls on a voice into items on its owner's account. Plain texts go through queueText,
 * interrupting ones through sayNow; pauses, sounds, callbacks and texts with a special arrival are
 * built here and handed to push. The source given here decides an item's place in the queue. A
 * Lend redirects an owner's voice while it lives, through the lent table.
 */
#include "speech/voice.h"

#include <utility>

namespace orv {
namespace {

using Kind = Speech::Item::Kind;
using Source = Speech::Source;

}  // namespace

Speech::Lend::Lend(Speech& speech, Owner from, Owner to) : speech(speech), from(from) { speech.lent.insert_or_assign(from, to); }

Speech::Lend::~Lend() { speech.lent.erase(from); }


void Speech::Voice::say(std::string const& text) const {
  if (text.empty()) return;
  speech->history.message(text);
  speech->queueText(who, text, Source::Course, false, false);
}

void Speech::Voice::sayWhile(std::string const& text, std::function<bool()> fresh) const {
  if (text.empty()) return;
  speech->history.message(text);
  speech->queueText(who, text, Source::Course, false, false, false, std::move(fresh));
}

// The history gets `recorded` in place of the text, or nothing when that is empty; the log shows
// only the text's size.
void Speech::Voice::sayPrivate(std::string const& text, std::string const& recorded) const {
  if (text.empty()) return;
  if (!recorded.empty()) speech->history.message(recorded);
  speech->queueText(who, text, Source::Course, false, true);
}

void Speech::Voice::sayTitle(std::string const& text) const {
  if (!text.empty()) speech->queueText(who, text, Source::Course, false, false);
}

void Speech::Voice::line(std::string const& text) const {
  if (!text.empty()) speech->queueText(who, text, Source::Course, true, false);
}

void Speech::Voice::sayNow(std::string const& text) const { speech->sayNow(who, text, false); }

void Speech::Voice::sayNowWhile(std::string const& text, std::function<bool()> fresh) const {
  if (!text.empty()) speech->sayNow(who, text, false, false, std::move(fresh));
}

// `fresh` is asked when the item's turn comes and again at each step while it is said, since
// cutWhenStale is set.
void Speech::Voice::sayAfterOwn(std::string const& text, std::function<bool()> fresh) const {
  if (text.empty()) return;
  Item item;
  item.kind = Kind::Text;
  item.from = Source::Answer;
  item.text = text;
  item.fresh = std::move(fresh);
  item.cutWhenStale = true;
  ++speech->textsQueued;
  speech->push(who, std::move(item), Arrival::Once);
}

void Speech::Voice::sayTurn(std::string const& text, std::function<bool()> fresh) const {
  if (text.empty()) return;
  speech->history.message(text);
  // Under a cover the turn is kept, not about to be said, so the other player's line goes on
  // uncut.
  bool const held = speech->covered(speech->resolved(who));
  speech->queueText(who, text, Source::Turn, false, false, false, std::move(fresh));
  // The turn comes ahead of every line of others', the one being said too.
  if (!held) speech->cutOthers();
}

void Speech::Voice::sayFirst(std::string const& text) const {
  if (text.empty()) return;
  speech->history.message(text);
  Item item;
  item.kind = Kind::Text;
  item.from = Source::Answer;
  item.text = text;
  ++speech->textsQueued;
  speech->push(who, std::move(item), Arrival::First);
}

void Speech::Voice::sayNowPrivate(std::string const& text) const { speech->sayNow(who, text, true); }

void Speech::Voice::lineNow(std::string const& text) const {
  if (!text.empty()) speech->sayNow(who, text, false, true);
}

void Speech::Voice::sayTheirs(std::string const& text, bool secret, bool toMe, std::function<bool()> fresh) const {
  if (text.empty()) return;
  speech->history.message(text);
  speech->queueText(who, text, Source::Words, false, secret, toMe, std::move(fresh));
  // Bounded after queueing, so the new line counts towards kOthersSeconds and the oldest waiting
  // go first.
  speech->boundOthers();
}

// A length of zero is over in the same step that begins it.
void Speech::Voice::pause(double seconds) const {
  Item item;
  item.kind = Kind::Pause;
  item.duration = seconds;
  speech->push(who, std::move(item));
}

// Without `pan` the sound is loaded unplaced and `distance` has no effect. On a bus other than
// Effects it counts as spoken.
void Speech::Voice::sound(std::filesystem::path const& path, std::optional<float> pan, float volume,
                          float distance, Bus bus) const {
  Item item;
  item.kind = Kind::Sound;
  item.path = path;
  item.pan = pan;
  item.volume = volume;
  item.distance = distance;
  item.bus = bus;
  speech->push(who, std::move(item));
}

// Runs from update only, never between frames; an empty `fn` is passed over when its turn comes.
void Speech::Voice::then(std::function<void()> fn) const {
  Item item;
  item.kind = Kind::Callback;
  item.callback = std::move(fn);
  speech->push(who, std::move(item));
}

}  // namespace orv
