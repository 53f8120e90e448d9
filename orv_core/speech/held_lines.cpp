// What a cover holds of a game is bounded as other people's news is: past
// kOthersSeconds of speech the oldest of it goes (its texts and the sounds
// and pauses between them; its callbacks stay, in order, since the game's
// pacing runs on them), and back from the cover one line says how many went
// to the history before the newest, which tell what is still true.

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "speech/speech.h"

namespace orv {

void Speech::boundKept(Owner owner) {
  auto const found = kept.find(owner);
  if (found == kept.end()) return;
  std::deque<Item>& items = found->second;
  auto const held = [](Item const& item) {
    return item.kind == Item::Kind::Text && !item.ofOthers() && item.othersDropped == 0;
  };
  double waiting = 0;
  for (Item const& item : items)
    if (held(item)) waiting += heardSeconds(item.text);
  if (waiting <= kOthersSeconds) return;
  std::deque<Item> left;
  std::size_t dropped = 0;
  for (auto& item : items) {
    bool const goes = waiting > kOthersSeconds && item.kind != Item::Kind::Callback && !item.ofOthers();
    if (!goes) {
      left.push_back(std::move(item));
      continue;
    }
    if (held(item)) {
      waiting -= heardSeconds(item.text);
      ++dropped;
    }
    item.leftToHistory = true;
    unsaid(item);
  }
  items = std::move(left);
  if (heldDropped[owner] == 0) log::write("speech: held lines past " + std::to_string(static_cast<int>(kOthersSeconds)) + " s left to the history");
  heldDropped[owner] += dropped;
}

void Speech::releaseHeld(Owner owner, std::deque<Item>& released) {
  auto const count = heldDropped.find(owner);
  if (count == heldDropped.end()) return;
  std::size_t const dropped = count->second;
  heldDropped.erase(count);
  if (dropped == 0 || !heldDroppedText) return;
  Item item;
  item.kind = Item::Kind::Text;
  item.text = heldDroppedText(dropped);
  item.owner = owner;
  released.push_front(std::move(item));
}

}  // namespace orv
