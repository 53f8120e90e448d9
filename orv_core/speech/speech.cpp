#include "speech/speech.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/log.h"
#include "base/utf8.h"

namespace orv {
namespace {

using Kind = Speech::Item::Kind;
using Source = Speech::Source;

}  // namespace

Speech::Speech(AudioEngine& engine, SpeechOutput& output) : engine(engine), output(output) {}

Speech::~Speech() {
  // Covers that outlive the queue close on nothing.
  *self = nullptr;
  output.stop();
}

std::uint64_t SpeechOwner::next() {
  static std::atomic<std::uint64_t> counter{2};
  return counter.fetch_add(1);
}

Speech::Answer::Answer(Speech& speech, Owner owner, bool own) {
  if (!own) return;
  this->speech = &speech;
  before = speech.answering;
  speech.answering = speech.resolved(owner);
}

Speech::Answer::~Answer() {
  if (speech) speech->answering = before;
}

void Speech::lineQuietly(std::string const& text) { output.lineQuietly(text); }

void Speech::queueText(Owner owner, std::string const& text, Source from, bool line, bool secret, bool toMe,
                       std::function<bool()> fresh) {
  Item item;
  item.fresh = std::move(fresh);
  item.toMe = toMe;
  item.kind = Kind::Text;
  item.from = from;
  item.text = text;
  item.line = line;
  item.secret = secret;
  // People's words no longer true (a table left) stop even where they are.
  item.cutWhenStale = from == Source::Words;
  push(owner, std::move(item));
  ++textsQueued;
}

void Speech::push(Owner owner, Item item, Arrival arrival) {
  // Another player's words are never lent: no cover keeps them for a game.
  if (!item.theirs()) owner = resolved(owner);
  item.owner = owner;
  item.queuedAt = clock;
  item.order = ++pushed;
  // What a game queues in the frame of its answer is the player's answer
  // (others' lines queued on its account stay others').
  if (!item.ofOthers() && answering && *answering == owner) item.from = Source::Answer;
  tell(Fate::Queued, item);
  if (covered(owner)) {
    // Under a cover it is said in its turn, after what was kept.
    kept[owner].push_back(std::move(item));
    boundKept(owner);
    return;
  }
  if (arrival == Arrival::Interrupting) {
    interruptFor(owner);
    place(std::move(item), Place::AtOnce);
    return;
  }
  if (arrival == Arrival::First) {
    // The line being said is begun again after it, once at most (a line
    // cut before is said to its end, and the answer follows it).
    if (endIfHeard()) {
      // Heard to its end: nothing to begin again.
    } else if (current.kind == Kind::Text && current.ofOthers()) {
      cutOthers();
    } else if (current.spoken() &&
               current.owner != Owner::program() && current.cuts == 0) {
      Item cut = again();
      ++cut.cuts;
      place(std::move(cut), Place::Again);
    }
    place(std::move(item), Place::AtOnce);
    return;
  }
  // An answer's first word, or a dealer's recorded line, is not held by
  // the line of others' being said.
  if (item.answer() && item.spoken()) cutOthers();
  place(std::move(item), arrival == Arrival::Once ? Place::Once : Place::New);
}

void Speech::place(Item item, Place how) {
  // The program's notices are never cut nor overtaken: what is said at
  // once comes right after those being said or waiting.
  auto const afterNotices = [this] {
    return std::find_if(queue.begin(), queue.end(), [](Item const& i) { return i.owner != Owner::program(); });
  };
  if (how == Place::Once) {
    // Once however often it comes: not again while the same line of its
    // owner's is being said or waits.
    auto const same = [&item](Item const& i) {
      return i.kind == Kind::Text && i.owner == item.owner && i.text == item.text;
    };
    if (same(current) || std::any_of(queue.begin(), queue.end(), same)) {
      tell(Fate::Dropped, item);
      return;
    }
  }
  if (how == Place::AtOnce || (how == Place::Again && !item.ofOthers())) {
    // Said at once, or the line it cut, to begin again right after it.
    queue.insert(afterNotices(), std::move(item));
    return;
  }
  if (item.note()) {
    // The note of lines dropped: said where speech falls quiet, ahead of
    // the others' lines still waiting.
    queue.insert(othersStart(), std::move(item));
    return;
  }
  if (item.ofOthers()) {
    // Other players' lines come after everything else; one cut comes
    // before every newer one of theirs (several cut keep their order).
    auto const newer =
        how == Place::Again
            ? std::find_if(othersStart(), queue.end(), [&item](Item const& i) { return i.order > item.order; })
            : queue.end();
    queue.insert(newer, std::move(item));
    return;
  }
  if (item.answer()) {
    // The player's answer: right after its owner's own items waiting, in
    // their order; with none waiting, first, as what is said at once.
    Owner const owner = item.owner;
    auto const last = std::find_if(queue.rbegin(), queue.rend(),
                                   [owner](Item const& i) { return i.owner == owner && !i.ofOthers(); });
    queue.insert(last != queue.rend() ? last.base() : afterNotices(), std::move(item));
    return;
  }
  // The page's, the game's and the host's lines, the turn among them, come
  // before other players' lines waiting, so that no flood of theirs holds
  // what the player asked for or what the game says.
  queue.insert(othersStart(), std::move(item));
}

std::deque<Speech::Item>::iterator Speech::othersStart() {
  return std::find_if(queue.begin(), queue.end(), [](Item const& i) { return i.ofOthers(); });
}

bool Speech::endIfHeard() {
  if (current.kind != Kind::Text || !current.done || !current.done->load()) return false;
  tell(Fate::Said, current);
  if (!current.ofOthers()) others.ownOver();
  others.over(current, clock, true);
  current = Item{};
  return true;
}

void Speech::cutOthers() {
  if (current.kind != Kind::Text || !current.ofOthers() || endIfHeard()) return;
  if (current.note()) {
    // A note cut before its count was heard: the count waits for the next
    // note, kNoteSpacing on; heard, it is told.
    if (current.elapsed < OthersNews::kNoteHeard) others.count(current);
    stopCurrent();
    return;
  }
  // People's words are never lost to cuts (only the bound on what waits
  // drops them, counted); news cut twice is left to the history.
  if (current.cuts == 0 || current.theirs()) {
    Item cut = again();
    ++cut.cuts;
    place(std::move(cut), Place::Again);
    return;
  }
  // Begun twice and cut twice: it is left to the history, and counted in
  // the next note.
  log::write("speech: cut again, left to the history: " + current.logged());
  others.count(current);
  stopCurrent();
}

bool Speech::endsWithSound(Bus bus) const {
  for (auto it = queue.rbegin(); it != queue.rend(); ++it)
    if (it->kind != Kind::Callback) return it->kind == Kind::Sound && it->bus == bus;
  return current.kind == Kind::Sound && current.bus == bus;
}

bool Speech::willSay(std::string const& text) const {
  auto const is = [&text](Item const& item) { return item.kind == Kind::Text && item.text == text; };
  if (is(current) || std::any_of(queue.begin(), queue.end(), is)) return true;
  return std::any_of(kept.begin(), kept.end(),
                     [&is](auto const& owned) { return std::any_of(owned.second.begin(), owned.second.end(), is); });
}

bool Speech::idle() const {
  return current.kind == Kind::None && queue.empty() && kept.empty() && !others.noteDue(current, queue, clock);
}

void Speech::unsaid(Item const& item) {
  tell(Fate::Dropped, item);
  if (item.kind == Item::Kind::Text && !item.shown) output.caption(item.text);
}

void Speech::stopCurrent() {
  tell(Fate::Dropped, current);
  others.over(current, clock, false);
  output.stop();
  if (current.sound) {
    if (current.kind == Kind::Sound && current.bus == Bus::Effects)
      fading.push_back(std::move(current.sound));
    else
      current.sound->stop();
  }
  current = Item{};
}

template <class Pred>
std::deque<Speech::Item> Speech::takeOut(Pred drops) {
  std::deque<Item> out;
  for (auto it = queue.begin(); it != queue.end();) {
    if (drops(*it)) {
      out.push_back(std::move(*it));
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

Speech::Owner Speech::resolved(Owner owner) const {
  auto const to = lent.find(owner);
  return to == lent.end() ? owner : to->second;
}

bool Speech::idleFor(Owner owner) const {
  owner = resolved(owner);
  // Other people's news queued on its account (lent to a table) is not its
  // own: a game paced by its lines never waits on it.
  auto const own = [owner](Item const& item) {
    return item.kind != Kind::None && item.owner == owner && !item.ofOthers();
  };
  if (own(current)) return false;
  if (auto const found = kept.find(owner);
      found != kept.end() && std::any_of(found->second.begin(), found->second.end(), own))
    return false;
  return std::none_of(queue.begin(), queue.end(), own);
}

void Speech::stopOwn(Owner owner) {
  owner = resolved(owner);
  if (owner.game()) answering = owner;
  if (current.kind != Kind::None && current.owner == owner && !current.ofOthers()) stopCurrent();
  auto const dropped = takeOut([owner](Item const& item) { return item.owner == owner && !item.ofOthers(); });
  for (Item const& item : dropped) unsaid(item);
  // What a cover keeps of it goes too: the owner said it is stale.
  forget(owner);
}

void Speech::settleOwn(Owner owner) {
  owner = resolved(owner);
  auto const drops = [owner](Item const& item) { return item.owner == owner && item.answer(); };
  if (current.kind != Kind::None && drops(current)) stopCurrent();
  auto const dropped = takeOut(drops);
  for (Item const& item : dropped) unsaid(item);
}

void Speech::endAnswer(Owner owner) {
  if (answers(owner)) answering.reset();
}

void Speech::interruptOwn(Owner owner) {
  owner = resolved(owner);
  if (owner.game()) answering = owner;
  auto const drops = [owner](Item const& item) {
    return item.owner == owner && !item.ofOthers() &&
           item.spoken();
  };
  if (current.kind != Kind::None && drops(current)) stopCurrent();
  auto const dropped = takeOut(drops);
  for (Item const& item : dropped) unsaid(item);
  // A pause of its own with nothing after it would only delay what comes next.
  while (!queue.empty() && queue.back().kind == Kind::Pause && queue.back().owner == owner) queue.pop_back();
  auto const found = kept.find(owner);
  if (found == kept.end()) return;
  std::deque<Item> left;
  std::deque<Item> gone;
  for (auto& item : found->second) (drops(item) ? gone : left).push_back(std::move(item));
  while (!left.empty() && left.back().kind == Kind::Pause) left.pop_back();
  if (left.empty())
    kept.erase(found);
  else
    found->second = std::move(left);
  for (Item const& item : gone) unsaid(item);
}

void Speech::stopAll() {
  if (current.kind != Kind::None || !queue.empty())
    log::write("speech: stop (" + std::to_string(queue.size()) + " queued)");
  if (current.owner != Owner::program() && !current.theirs()) {
    if (current.note()) {
      if (current.elapsed < OthersNews::kNoteHeard) others.count(current);
    } else {
      others.forYou(current);
    }
    stopCurrent();
  }
  auto const dropped =
      takeOut([](Item const& item) { return item.owner != Owner::program() && !item.theirs(); });
  for (Item const& item : dropped) {
    others.forYou(item);
    unsaid(item);
  }
}

void Speech::stopScreens() {
  // A new page answers a key: another player's line being said is cut and
  // said again after its lines, at the head of the others' waiting; none
  // of theirs, nor the note of those skipped, goes with the screens.
  if (current.kind == Kind::Text && current.ofOthers()) {
    cutOthers();
  } else if (current.kind != Kind::None && current.owner.made()) {
    stopCurrent();
  }
  auto const dropped = takeOut([](Item const& item) { return item.owner.made() && !item.ofOthers(); });
  for (Item const& item : dropped) unsaid(item);
}

void Speech::drop(Owner owner) {
  if (current.kind != Kind::None && current.owner == owner && !current.ofOthers()) stopCurrent();
  auto const dropped = takeOut([owner](Item const& item) { return item.owner == owner && !item.ofOthers(); });
  for (Item const& item : dropped) unsaid(item);
}

Speech::Item Speech::again() {
  if (current.sound) current.sound->stop();
  output.stop();
  others.over(current, clock, false);
  Item again = std::move(current);
  current = Item{};
  // Queued to be said from its start: what its last start made goes.
  again.sound.reset();
  again.elapsed = 0;
  again.done.reset();
  if (again.kind != Kind::Pause) again.duration = 0;
  return again;
}

void Speech::silence() {
  if (current.kind != Kind::None || !queue.empty())
    log::write("speech: silence (" + std::to_string(queue.size()) + " queued)");
  others.forYou(current);
  stopCurrent();
  auto const dropped = takeOut([](Item const& item) { return item.kind != Kind::Callback; });
  for (Item const& item : dropped) {
    others.forYou(item);
    unsaid(item);
  }
  others.silenced();
}

void Speech::interruptFor(Owner by) {
  // A game's answer leaves every line but its own; another's leaves a
  // game's lines and other players' lines. The one cut begins again.
  // (Other players' lines go by cutOthers, left to the history when cut
  // twice; the page's, the game's and the host's are never dropped by
  // another's answer, so one cut twice is finished instead.)
  auto const leaves = [by](Item const& item) {
    if (item.ofOthers()) return true;
    if (item.owner == by) return false;
    return by.game() || item.owner.game();
  };
  std::optional<Item> cut;
  if (endIfHeard()) {
    // Heard to its end: nothing to cut.
  } else if (current.kind == Kind::Text && current.ofOthers()) {
    cutOthers();
  } else if (current.kind != Kind::None && current.kind != Kind::Callback && current.owner != Owner::program() &&
             leaves(current)) {
    // Begun again once at most: a line cut before is said to its end, and
    // the answer follows it, so that keys pressed one after another never
    // start one line over and over.
    if (current.cuts == 0 || current.theirs()) {
      cut = again();
      ++cut->cuts;
    }
  } else if (current.owner != Owner::program()) {
    stopCurrent();
  }
  auto const dropped = takeOut([&leaves](Item const& item) {
    if (item.owner == Owner::program() || leaves(item)) return false;
    return item.spoken();
  });
  for (Item const& item : dropped) unsaid(item);
  // A pause with nothing after it would only delay whatever is queued next.
  while (!queue.empty() && queue.back().kind == Kind::Pause && !leaves(queue.back())) queue.pop_back();
  if (cut) place(std::move(*cut), Place::Again);
}

void Speech::sayNow(Owner owner, std::string const& text, bool secret, bool line, std::function<bool()> fresh) {
  Item item;
  item.kind = Kind::Text;
  item.from = Source::Answer;
  item.text = text;
  item.secret = secret;
  item.line = line;
  item.fresh = std::move(fresh);
  item.cutWhenStale = true;
  ++textsQueued;
  push(owner, std::move(item), Arrival::Interrupting);
}

}  // namespace orv
