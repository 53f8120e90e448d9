// What a cover holds of a game is bounded as other people's news is: past
// kOthersSeconds of speech the oldest of it goes (its texts and the sounds
// and pauses between them; its callbacks stay, in order, since the game's
// pacing runs on them), and back from the cover one line says how many went
// to the history; then the game tells what is still true of it, or, when it
// has nothing to tell, the newest held lines are said.

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "speech/speech.h"

namespace orv {

void Speech::boundKept(Owner owner) {
  auto const found = kept.find(owner);
  if (found == kept.end()) return;
  std::deque<Item>& items = found->second;
  // What was queued before the cover came is a text told in order (an
  // introduction, a help): it goes on whole. What came under it goes stale.
  auto const held = [](Item const& item) {
    return item.kind == Item::Kind::Text && !item.ofOthers() && item.held != Item::Held::BeforeCover;
  };
  double waiting = 0;
  for (Item const& item : items)
    if (held(item)) waiting += heardSeconds(item.text);
  if (waiting <= kOthersSeconds) return;
  std::deque<Item> left;
  std::size_t dropped = 0;
  for (auto& item : items) {
    bool const goes =
        waiting > kOthersSeconds && item.kind != Item::Kind::Callback && !item.ofOthers() &&
        item.held != Item::Held::BeforeCover;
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
  std::size_t dropped = count->second;
  heldDropped.erase(count);
  if (dropped == 0) return;
  std::vector<std::string> const truth = stillTrue ? stillTrue(owner) : std::vector<std::string>{};
  if (!truth.empty()) {
    // The game tells where it stands now: the newest held lines are old
    // news too, and go to the history with the rest.
    std::deque<Item> left;
    for (auto& item : released) {
      if (item.kind == Item::Kind::Callback || item.ofOthers() || item.held == Item::Held::BeforeCover) {
        left.push_back(std::move(item));
        continue;
      }
      if (item.kind == Item::Kind::Text) ++dropped;
      item.leftToHistory = true;
      unsaid(item);
    }
    released = std::move(left);
  }
  auto const line = [owner](std::string text) {
    Item item;
    item.kind = Item::Kind::Text;
    item.text = std::move(text);
    item.owner = owner;
    return item;
  };
  std::deque<Item> first;
  if (heldDroppedText) first.push_back(line(heldDroppedText(dropped)));
  for (std::string const& text : truth) first.push_back(line(text));
  // After what was being told when the cover came, which goes on first.
  auto const after =
      std::find_if(released.begin(), released.end(), [](Item const& item) { return item.held != Item::Held::BeforeCover; });
  released.insert(after, std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
}

}  // namespace orv
