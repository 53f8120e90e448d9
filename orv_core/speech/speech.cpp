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

std::string logged(Speech::Item const& item) {
  return item.secret ? "[private, " + std::to_string(item.text.size()) + " bytes]" : item.text;
}

}  // namespace

Speech::Speech(AudioEngine& engine, SpeechOutput& output) : engine(engine), output(output) {}

Speech::~Speech() {
  // Covers that outlive the queue close on nothing.
  *self = nullptr;
  output.stop();
}

std::uint64_t Speech::Owner::next() {
  static std::atomic<std::uint64_t> counter{2};
  return counter.fetch_add(1);
}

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

Speech::Lend::Lend(Speech& speech, Owner from, Owner to) : speech(speech), from(from) { speech.lent.insert_or_assign(from, to); }

Speech::Lend::~Lend() { speech.lent.erase(from); }

Speech::Answer::Answer(Speech& speech, Owner owner, bool own) {
  if (!own) return;
  this->speech = &speech;
  before = speech.answering;
  speech.answering = speech.resolved(owner);
}

Speech::Answer::~Answer() {
  if (speech) speech->answering = before;
}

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

void Speech::Voice::sayAfterOwn(std::string const& text, std::function<bool()> fresh) const {
  if (text.empty()) return;
  if (idle()) {
    speech->sayNow(who, text, false, false, std::move(fresh));
  } else if (!speech->willSay(text)) {
    speech->queueText(who, text, Source::Course, false, false, false, std::move(fresh));
  }
}

void Speech::Voice::sayTurn(std::string const& text, std::function<bool()> fresh) const {
  if (text.empty()) return;
  speech->history.message(text);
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
  speech->boundOthers();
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
    } else if ((current.kind == Kind::Text || (current.kind == Kind::Sound && current.bus != Bus::Effects)) &&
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
  if (item.answer() && (item.kind == Kind::Text || (item.kind == Kind::Sound && item.bus != Bus::Effects)))
    cutOthers();
  place(std::move(item), Place::New);
}

void Speech::place(Item item, Place how) {
  // The program's notices are never cut nor overtaken: what is said at
  // once comes right after those being said or waiting.
  auto const afterNotices = [this] {
    return std::find_if(queue.begin(), queue.end(), [](Item const& i) { return i.owner != Owner::program(); });
  };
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
  if (!current.ofOthers()) sinceOwn = 0;
  current = Item{};
  return true;
}

void Speech::cutOthers() {
  if (current.kind != Kind::Text || !current.ofOthers() || endIfHeard()) return;
  if (current.note()) {
    // A note cut before its count was heard: the count waits for the next
    // note, kNoteSpacing on; heard, it is told.
    if (current.elapsed < kNoteHeard) countSkipped(current);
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
  log::write("speech: cut again, left to the history: " + logged(current));
  countSkipped(current);
  stopCurrent();
}

void Speech::Voice::pause(double seconds) const {
  Item item;
  item.kind = Kind::Pause;
  item.duration = seconds;
  speech->push(who, std::move(item));
}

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

void Speech::Voice::then(std::function<void()> fn) const {
  Item item;
  item.kind = Kind::Callback;
  item.callback = std::move(fn);
  speech->push(who, std::move(item));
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

bool Speech::idle() const { return current.kind == Kind::None && queue.empty() && kept.empty() && !noteDue(); }

void Speech::unsaid(Item const& item) {
  tell(Fate::Dropped, item);
  if (item.kind == Item::Kind::Text && !item.shown) output.caption(item.text);
}

void Speech::stopCurrent() {
  tell(Fate::Dropped, current);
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
           (item.kind == Kind::Text || (item.kind == Kind::Sound && item.bus != Bus::Effects));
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
      if (current.elapsed < kNoteHeard) countSkipped(current);
    } else {
      forYou(current);
    }
    stopCurrent();
  }
  auto const dropped =
      takeOut([](Item const& item) { return item.owner != Owner::program() && !item.theirs(); });
  for (Item const& item : dropped) {
    forYou(item);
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
  Item again = std::move(current);
  current = Item{};
  // Queued to be said from its start: what its last start made goes.
  again.sound.reset();
  again.elapsed = 0;
  again.done.reset();
  if (again.kind != Kind::Pause) again.duration = 0;
  return again;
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
    if (item.kind == Kind::Text) log::write("speech: held " + logged(item));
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
    forYou(item);
    unsaid(item);
  }
}

void Speech::forYou(Item const& item) {
  // A note whose count was heard is told.
  if (item.kind == Kind::Text && item.toMeDropped > 0 && item.elapsed >= kNoteHeard) return;
  if (item.kind == Kind::Text && (item.toMe || item.toMeDropped > 0)) countSkipped(item);
}

void Speech::silence() {
  if (current.kind != Kind::None || !queue.empty())
    log::write("speech: silence (" + std::to_string(queue.size()) + " queued)");
  forYou(current);
  stopCurrent();
  tableCrowd.clear();
  auto const dropped = takeOut([](Item const& item) { return item.kind != Kind::Callback; });
  for (Item const& item : dropped) {
    forYou(item);
    unsaid(item);
  }
  // Told in the next quiet stretch, not in the silence just asked for.
  if (skippedToMe > 0) notedThisStretch = true;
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
    return item.kind == Kind::Text || (item.kind == Kind::Sound && item.bus != Bus::Effects);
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
