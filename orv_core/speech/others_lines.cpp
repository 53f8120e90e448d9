// Other players' lines: a flood of chat or of comings and goings may never
// hold the voice. What waits of them is bounded by its speaking time (by
// what is heard, not by bytes): past kOthersSeconds the oldest go, and one
// note in their place says how many, counted on as more go. The player's
// own lines are neither counted nor dropped.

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

}  // namespace

void Speech::Voice::sayOthers(std::string const& text) const {
  if (text.empty()) return;
  speech->history.message(text);
  Item item;
  item.kind = Speech::Item::Kind::Text;
  item.text = text;
  item.others = true;
  speech->push(who, std::move(item));
  ++speech->textsQueued;
  speech->boundOthers();
}

void Speech::boundOthers() {
  // What is being said of them now counts with what waits behind it.
  double const now = othersLine(current) ? std::max(0.0, heardSeconds(current.text) - current.elapsed) : 0.0;
  boundOthers(queue, now);
  for (auto& [owner, items] : kept) boundOthers(items, 0.0);
}

void Speech::boundOthers(std::deque<Item>& items, double waiting) {
  for (Item const& item : items)
    if (othersLine(item)) waiting += heardSeconds(item.text);
  if (waiting <= kOthersSeconds) return;
  std::size_t dropped = 0;
  std::size_t at = items.size();  // where the first dropped line stood
  Owner owner = Owner::host();    // and whose it was
  for (std::size_t i = 0; i < items.size() && waiting > kOthersSeconds;) {
    if (!othersLine(items[i])) {
      ++i;
      continue;
    }
    waiting -= heardSeconds(items[i].text);
    tell(Fate::Dropped, items[i]);
    if (dropped == 0) {
      at = i;
      owner = items[i].owner;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    ++dropped;
  }
  // One note counts them all while it waits; the log tells each new one,
  // so that a flood does not flood the log too.
  auto const note = std::find_if(items.begin(), items.end(), [](Item const& i) { return i.othersDropped > 0; });
  if (note != items.end()) {
    note->othersDropped += dropped;
    note->text = othersDroppedText(note->othersDropped);
    return;
  }
  log::write("speech: lines of other players dropped, more than " + std::to_string(static_cast<int>(kOthersSeconds)) +
             " s of them waiting");
  if (!othersDroppedText) return;
  Item item;
  item.kind = Speech::Item::Kind::Text;
  item.othersDropped = dropped;
  item.text = othersDroppedText(dropped);
  item.owner = owner;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), std::move(item));
}

}  // namespace orv
