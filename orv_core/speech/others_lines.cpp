// Other players' lines: a flood of chat or of comings and goings may never
// hold the voice. What waits of them is bounded by its speaking time (by
// what is heard, not by bytes): past kOthersSeconds the oldest go, and one
// note in their place says how many, counted on as more go. The player's
// own lines are neither counted nor dropped, and lines addressed to the
// player (a private line, an invitation, a mention) go only past a bound of
// their own, far larger.

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "speech/speech.h"

namespace orv {
namespace {

bool othersLine(Speech::Item const& item) {
  return item.kind == Speech::Item::Kind::Text && (item.others || item.theirs);
}

// Counted once per line: the bound weighs every waiting line at each new one.
double heard(Speech::Item& item) {
  if (item.heard < 0) item.heard = Speech::heardSeconds(item.text);
  return item.heard;
}

}  // namespace

void Speech::Voice::sayOthers(std::string const& text, bool toMe) const {
  if (text.empty()) return;
  speech->history.message(text);
  Item item;
  item.kind = Speech::Item::Kind::Text;
  item.text = text;
  item.others = true;
  item.toMe = toMe;
  speech->push(who, std::move(item));
  ++speech->textsQueued;
  speech->boundOthers();
}

void Speech::boundOthers() {
  // What is being said of them now counts with what waits behind it.
  double const now = othersLine(current) ? std::max(0.0, heard(current) - current.elapsed) : 0.0;
  boundOthers(queue, current.toMe ? 0.0 : now, current.toMe ? now : 0.0);
  for (auto& [owner, items] : kept) boundOthers(items, 0.0, 0.0);
}

void Speech::boundOthers(std::deque<Item>& items, double waiting, double waitingToMe) {
  for (Item& item : items)
    if (othersLine(item)) (item.toMe ? waitingToMe : waiting) += heard(item);
  // Lines addressed to the player count towards the bound but go last:
  // the others' oldest go first, then, past their own far larger bound,
  // the oldest of them.
  auto const over = [&] { return waiting > 0 && waiting + waitingToMe > kOthersSeconds; };
  auto const overToMe = [&] { return waitingToMe > kToMeSeconds; };
  if (!over() && !overToMe()) return;
  std::size_t dropped = 0;
  std::size_t at = items.size();  // where the first dropped line stood
  Owner owner = Owner::host();    // and whose it was
  for (std::size_t i = 0; i < items.size() && (over() || overToMe());) {
    Item& item = items[i];
    if (!othersLine(item) || (item.toMe ? !overToMe() : !over())) {
      ++i;
      continue;
    }
    (item.toMe ? waitingToMe : waiting) -= heard(item);
    tell(Fate::Dropped, item);
    if (dropped == 0) {
      at = i;
      owner = item.owner;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    ++dropped;
  }
  if (dropped > 0 && std::none_of(items.begin(), items.end(), [](Item const& i) { return i.othersDropped > 0; }))
    log::write("speech: lines of other players dropped, more than " +
               std::to_string(static_cast<int>(kOthersSeconds)) + " s of them waiting");
  noteSkipped(items, at, dropped, owner);
}

void Speech::noteSkipped(std::deque<Item>& items, std::size_t at, std::size_t dropped, Owner owner, bool toMe) {
  if (dropped == 0) return;
  auto const& text = toMe && toMeDroppedText ? toMeDroppedText : othersDroppedText;
  // One note counts them all while it waits; the log tells each new one
  // (at its cause), so that a flood does not flood the log too.
  bool const ownNote = toMe && toMeDroppedText;
  auto const note = std::find_if(items.begin(), items.end(),
                                 [ownNote](Item const& i) { return i.othersDropped > 0 && i.toMe == ownNote; });
  if (note != items.end()) {
    note->othersDropped += dropped;
    if (text) note->text = text(note->othersDropped);
    return;
  }
  if (!text) return;
  Item item;
  item.kind = Speech::Item::Kind::Text;
  item.othersDropped = dropped;
  item.toMe = ownNote;
  item.text = text(dropped);
  item.owner = owner;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), std::move(item));
}

}  // namespace orv
