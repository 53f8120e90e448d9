// A cover over a game keeps what it queues, and back from it releases it
// in order (see speech_cover.h; what is held is bounded in held_lines.cpp).

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Kind = Speech::Item::Kind;
using Source = Speech::Source;

}  // namespace

Speech::Cover::Cover(Cover&& other) noexcept
    : speech(std::move(other.speech)), owner(other.owner), open(std::exchange(other.open, false)) {}

Speech::Cover& Speech::Cover::operator=(Cover&& other) noexcept {
  if (this != &other) {
    close();
    speech = std::move(other.speech);
    owner = other.owner;
    open = std::exchange(other.open, false);
  }
  return *this;
}

void Speech::Cover::close() {
  if (!std::exchange(open, false)) return;
  if (auto const alive = speech.lock(); alive && *alive) (*alive)->close(owner);
}

Speech::Cover Speech::cover(Owner owner) {
  open(owner);
  return Cover(self, owner);
}

bool Speech::covered(Owner owner) const { return covers.contains(owner); }

void Speech::open(Owner owner) {
  if (covers[owner]++ > 0) return;
  if (current.owner == owner) endIfHeard();
  std::deque<Item> taken;
  if (current.kind != Kind::None && current.kind != Kind::Callback && current.owner == owner)
    taken.push_back(again());
  for (auto& item : takeOut([owner](Item const& item) { return item.owner == owner; }))
    taken.push_back(std::move(item));
  if (taken.empty()) return;
  log::write("speech: hold (" + std::to_string(taken.size()) + " items)");
  // What is kept is told line by line, to follow in the log what is said
  // again once the cover is gone.
  for (auto const& item : taken)
    if (item.kind == Kind::Text) log::write("speech: held " + item.logged());
  auto& keep = kept[owner];
  // What it was telling when the cover came goes on from where it was cut.
  for (auto& item : taken) {
    item.held = Item::Held::BeforeCover;
    keep.push_back(std::move(item));
  }
  boundKept(owner);
}

void Speech::close(Owner owner) {
  auto const count = covers.find(owner);
  if (count == covers.end() || --count->second > 0) return;
  covers.erase(count);
  std::deque<Item> released;
  if (auto const found = kept.find(owner); found != kept.end()) {
    released = std::move(found->second);
    kept.erase(found);
  }
  releaseHeld(owner, released);
  if (released.empty()) return;
  log::write("speech: release (" + std::to_string(released.size()) + " items)");
  // Back from a cover the player is owed the game: in its order, before
  // other players' lines, the one being said among them.
  if (std::any_of(released.begin(), released.end(),
                  [](Item const& item) { return item.kind == Kind::Text && !item.ofOthers(); }))
    cutOthers();
  for (auto& item : released) {
    item.held = item.kind == Kind::Callback ? Item::Held::Released : Item::Held::No;
    // Said in its turn, the game's course: no longer the answer to a key.
    if (item.answer()) item.from = Source::Course;
    place(std::move(item), Place::New);
  }
}

void Speech::forget(Owner owner) {
  auto const found = kept.find(owner);
  if (found == kept.end()) return;
  std::deque<Item> const dropped = std::move(found->second);
  kept.erase(found);
  heldDropped.erase(owner);
  for (Item const& item : dropped) {
    others.forYou(item);
    unsaid(item);
  }
}

}  // namespace orv
