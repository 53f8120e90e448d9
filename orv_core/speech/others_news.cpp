#include "speech/others_news.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "base/utf8.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Item = SpeechItem;

bool othersLine(Item const& item) { return item.kind == Item::Kind::Text && (item.news() || item.theirs()); }

bool crowdLine(Item const& item) { return item.kind == Item::Kind::Text && item.came + item.left > 0; }

// Counted once per line: the bound weighs every waiting line at each new one.
double heard(Item& item) {
  if (item.heard < 0) item.heard = Speech::heardSeconds(item.text);
  return item.heard;
}

// What the share counts and holds: all of others' lines, people's words
// too, and the note of what was skipped; not a line addressed to the player.
bool inShare(Item const& item) {
  return item.kind == Item::Kind::Text && item.ofOthers() && !item.toMe && item.toMeDropped == 0;
}

}  // namespace

void OthersNews::tick(double dt, bool own) {
  sinceNote += dt;
  for (double& left : owedFor) left -= dt;
  sinceOwn = own ? 0 : sinceOwn + dt;
  sincePlaying += dt;
  sinceTable += dt;
  sinceTableCrowd += dt;
  sinceKey += dt;
}

bool OthersNews::holds(Item const& item, double now) const {
  if (item.kind == Item::Kind::Text && item.ofOthers() && (owed() || (atTable() && sinceOwn < kOwnGrace))) return true;
  // Words cut twice wait for a real pause, not the next breath between keys.
  if (item.kind == Item::Kind::Text && item.theirs() && item.cuts >= 2 && sinceKey < kTheirsAgainQuiet) return true;
  return atTable() && inShare(item) && !fits(item, now);
}

std::deque<Item>::iterator OthersNews::dueAhead(std::deque<Item>& queue, std::deque<Item>::iterator next, double now) {
  // The opening goes first, however long others waited before the table;
  // where the game first falls quiet, theirs come in the quiet.
  if (opening && !(openingSpoke && (next == queue.end() || next->ofOthers())) && sinceTable < kOpeningMost)
    return queue.end();
  opening = false;
  // What others say in the game's time is within the share, people's
  // words too: a chatty casino slows the game by a fifth of a minute at most.
  if (next == queue.end() || !atTable() || owed() || between) return queue.end();
  // Only the game's own course waits for them: never the player's turn, an
  // answer, nor a line of the host's or a page's.
  // A step of the game's runs first: it takes no time, and may be what
  // gives the player the turn.
  Item const& own = *next;
  if (own.ofOthers() || !own.owner.game() || own.answer() || own.turn() || own.kind == Item::Kind::Callback)
    return queue.end();
  if (std::any_of(queue.begin(), queue.end(), [](Item const& item) { return item.turn() || item.answer(); }))
    return queue.end();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->kind != Item::Kind::Text || !it->ofOthers() || now - it->queuedAt < kOthersDue) continue;
    // The first due, or none: their order stays.
    if (!fits(*it, now)) return queue.end();
    between = true;
    return it;
  }
  return queue.end();
}

double OthersNews::spent(double now) const {
  double heard = 0;
  for (Heard const& line : shared) {
    double const ends = line.open ? std::max(now, line.began + line.seconds) : line.began + line.seconds;
    // What was heard since the window began, and what is yet to be of the
    // line being said.
    heard += std::max(0.0, ends - std::max(line.began, now - kShareWindow));
  }
  return heard;
}

double OthersNews::expected(Item const& item) const {
  std::size_t const characters = utf8::graphemes(item.text);
  return pace.seconds(characters, Speech::heardSeconds(characters));
}

bool OthersNews::fits(Item const& item, double now) const {
  double const taken = spent(now);
  if (taken <= 0) return true;
  return taken < kTableShare && taken + expected(item) <= kTableShare;
}

void OthersNews::begun(Item const& item, double now) {
  if (item.kind == Item::Kind::Text) pace.begins(item.done != nullptr);
  // A line said in the game's time (see dueAhead) counts, whoever's.
  if (inShare(item) || (between && item.ofOthers())) {
    for (Heard& line : shared) line.open = false;
    shared.push_back({now, expected(item), item.order, true});
    while (!shared.empty() && shared.front().began + shared.front().seconds <= now - kShareWindow)
      shared.pop_front();
  }
  if (atTable() && item.came + item.left > 0) sinceTableCrowd = 0;
  // A line of the player's, a page's or a game's ends a quiet stretch.
  if (!item.ofOthers()) between = notedThisStretch = false;
  if (!item.ofOthers() && atTable()) openingSpoke = true;
  if (item.note()) sinceNote = 0;
}

void OthersNews::over(Item const& item, double now, bool heard) {
  if (item.kind != Item::Kind::Text) return;
  if (heard && item.done) pace.heard(utf8::graphemes(item.text), item.elapsed);
  if (shared.empty() || !shared.back().open || shared.back().order != item.order) return;
  // The time it took, a frame's rounding up included.
  shared.back().seconds = std::max(item.elapsed, now - shared.back().began);
  shared.back().open = false;
}

void OthersNews::count(Item const& item) {
  if (item.note()) {
    // A note cut: its count waits for the next quiet stretch.
    skipped += item.othersDropped;
    skippedToMe += item.toMeDropped;
    return;
  }
  // A sum of comings and goings counts as the lines it holds.
  std::size_t const lines = item.came + item.left > 0 ? item.came + item.left : 1;
  (item.toMe ? skippedToMe : skipped) += lines;
}

void OthersNews::forYou(Item const& item) {
  // A note whose count was heard is told.
  if (item.kind == Item::Kind::Text && item.toMeDropped > 0 && item.elapsed >= kNoteHeard) return;
  if (item.kind == Item::Kind::Text && (item.toMe || item.toMeDropped > 0)) count(item);
}

bool OthersNews::noteDue(Item const& current, std::deque<Item> const& queue, double now) const {
  if (notedThisStretch || (skipped == 0 && skippedToMe == 0) || current.kind != Item::Kind::None || owed())
    return false;
  // At a table the note is others' news, and waits for its share, unless
  // it counts lines for the player.
  if (skippedToMe == 0 && atTable()) {
    Item told;
    told.kind = Item::Kind::Text;
    told.text = noteText();
    if (!fits(told, now)) return false;
  }
  if (atTable() && sinceOwn < kOwnGrace) return false;
  // Quiet: nothing waits, or nothing but other people's news, and not
  // sooner than kNoteSpacing after the last note (a busy server would
  // otherwise have one after every move or key of the player's).
  return (queue.empty() || queue.front().ofOthers()) && sinceNote >= kNoteSpacing;
}

Item OthersNews::note() {
  Item item;
  item.kind = Item::Kind::Text;
  item.from = Item::Source::Note;
  item.othersDropped = skipped;
  item.toMeDropped = skippedToMe;
  item.text = noteText();
  skipped = 0;
  skippedToMe = 0;
  notedThisStretch = true;
  return item;
}

std::string OthersNews::noteText() const {
  // Lines for the player first: they are the ones to look for.
  std::string const forMe = skippedToMe > 0 && toMeDroppedText ? toMeDroppedText(skippedToMe) : "";
  std::string const ofOthers = skipped > 0 && othersDroppedText ? othersDroppedText(skipped) : "";
  return forMe.empty() || ofOthers.empty() ? forMe + ofOthers : forMe + " " + ofOthers;
}

void OthersNews::silenced() {
  tableCrowd.clear();
  if (skippedToMe > 0) notedThisStretch = true;
}

void OthersNews::ended() {
  tableCrowd.clear();
  skipped = 0;
}

bool OthersNews::gather(Item& item) {
  if (!atTable() || !crowdText || item.came + item.left == 0) return false;
  // Gathered, said with the rest at most every kTableCrowdSpacing.
  item.owner = SpeechOwner::host();
  tableCrowd.push_back(std::move(item));
  return true;
}

bool OthersNews::gathered(std::deque<Item>& queue, std::vector<Item>& due) {
  if (!crowdText || (!atTable() && tableCrowd.empty())) return false;
  bool const table = atTable();
  if (table) {
    // Comings and goings that wait from before the game began (one by one,
    // or a sum sooner than the spacing allows) join the gathering: at a
    // table they are said only as a sum, at most every kTableCrowdSpacing.
    // One cut and queued again is said as it was.
    bool const early = sinceTableCrowd < kTableCrowdSpacing;
    for (std::size_t i = 0; i < queue.size();) {
      Item const& item = queue[i];
      if (crowdLine(item) && item.cuts == 0 &&
          (early || static_cast<std::ptrdiff_t>(item.came + item.left) <= kCrowdLines)) {
        tableCrowd.push_back(std::move(queue[i]));
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  if (tableCrowd.empty()) return false;
  // A sum still waiting (the game gave it no room) takes them in: the
  // player hears one sum, not one for every spacing that went by.
  if (auto const waiting = std::find_if(queue.begin(), queue.end(), crowdLine); table && waiting != queue.end()) {
    for (Item const& item : tableCrowd) {
      waiting->came += item.came;
      waiting->left += item.left;
    }
    tableCrowd.clear();
    waiting->text = crowdText(waiting->came, waiting->left);
    waiting->heard = -1;
    return true;
  }
  std::size_t lines = 0;
  for (Item const& item : tableCrowd) lines += item.came + item.left;
  // At a table: a sum of more than kCrowdLines, kTableCrowdSpacing after
  // the last one began; the rest keep gathering.
  if (table && (sinceTableCrowd < kTableCrowdSpacing || static_cast<std::ptrdiff_t>(lines) <= kCrowdLines))
    return false;
  due = std::move(tableCrowd);
  tableCrowd.clear();
  if (static_cast<std::ptrdiff_t>(lines) > kCrowdLines) {
    Item sum = std::move(due.front());
    sum.came = sum.left = 0;
    for (Item const& item : due) {
      sum.came += item.came;
      sum.left += item.left;
    }
    sum.text = crowdText(sum.came, sum.left);
    sum.heard = -1;
    due.clear();
    due.push_back(std::move(sum));
  }
  return true;
}

void OthersNews::sum(std::deque<Item>& queue) const {
  if (!crowdText) return;
  auto const found = std::find_if(queue.begin(), queue.end(), crowdLine);
  if (std::count_if(found, queue.end(), crowdLine) <= kCrowdLines) return;
  // Summed where the first of them waited; the rest go into it (by index:
  // erasing from a deque moves what the iterators point at).
  std::size_t const first = static_cast<std::size_t>(found - queue.begin());
  std::size_t came = 0;
  std::size_t left = 0;
  std::deque<Item> rest;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (i < first || !crowdLine(queue[i])) {
      rest.push_back(std::move(queue[i]));
      continue;
    }
    came += queue[i].came;
    left += queue[i].left;
    if (i == first) rest.push_back(std::move(queue[i]));
  }
  queue = std::move(rest);
  Item& sum = queue[first];
  sum.came = came;
  sum.left = left;
  sum.text = crowdText(came, left);
  sum.heard = -1;
}

void OthersNews::bound(std::deque<Item>& items, double waiting, double waitingToMe,
                       std::function<void(Item const&)> const& dropped) {
  for (Item& item : items)
    if (othersLine(item)) (item.toMe ? waitingToMe : waiting) += heard(item);
  // Lines addressed to the player count towards the bound but go last:
  // the casino's news goes first, oldest first, then people's words, then,
  // past their own far larger bound, the oldest lines for the player.
  auto const over = [&] { return waiting > 0 && waiting + waitingToMe > kOthersSeconds; };
  auto const overToMe = [&] { return waitingToMe > kToMeSeconds; };
  if (!over() && !overToMe()) return;
  bool const first = skipped == 0;
  for (bool const words : {false, true}) {
    for (std::size_t i = 0; i < items.size() && (over() || overToMe());) {
      Item& item = items[i];
      if (!othersLine(item) || (item.toMe ? !overToMe() : !over() || item.theirs() != words)) {
        ++i;
        continue;
      }
      (item.toMe ? waitingToMe : waiting) -= heard(item);
      item.leftToHistory = true;
      dropped(item);
      count(item);
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // The log tells the first of a run, so that a flood does not flood it too.
  if (first && skipped > 0)
    log::write("speech: lines of other players dropped, more than " +
               std::to_string(static_cast<int>(kOthersSeconds)) + " s of them waiting");
}

// The queue's entry and end for others' news.

void Speech::Voice::sayOthers(std::string const& text, bool toMe, std::function<bool()> fresh) const {
  Item item;
  item.toMe = toMe;
  item.fresh = std::move(fresh);
  item.cutWhenStale = true;
  speech->queueOthers(who, text, std::move(item));
}

void Speech::Voice::sayComing(std::string const& text, bool came) const {
  Item item;
  (came ? item.came : item.left) = 1;
  speech->queueOthers(who, text, std::move(item));
}

void Speech::queueOthers(Owner owner, std::string const& text, Item item) {
  if (text.empty()) return;
  history.message(text);
  item.kind = Item::Kind::Text;
  item.text = text;
  item.from = Source::News;
  ++textsQueued;
  if (others.gather(item)) return;
  push(owner, std::move(item));
  others.sum(queue);
  boundOthers();
}

void Speech::releaseCrowd() {
  std::vector<Item> due;
  if (!others.gathered(queue, due)) return;
  for (Item& item : due) push(Owner::host(), std::move(item));
  if (!due.empty()) others.sum(queue);
  boundOthers();
}

void Speech::boundOthers() {
  auto const dropped = [this](Item const& item) { tell(Fate::Dropped, item); };
  // What is being said of them now counts with what waits behind it.
  double const now = othersLine(current) ? std::max(0.0, heard(current) - current.elapsed) : 0.0;
  others.bound(queue, current.toMe ? 0.0 : now, current.toMe ? now : 0.0, dropped);
  for (auto& [owner, items] : kept) others.bound(items, 0.0, 0.0, dropped);
}

void Speech::endOthers() {
  auto const ends = [](Item const& item) { return item.kind == Item::Kind::Text && item.ofOthers(); };
  std::size_t ended = 0;
  if (ends(current)) {
    others.forYou(current);
    stopCurrent();
    ++ended;
  }
  for (auto it = queue.begin(); it != queue.end();) {
    if (!ends(*it)) {
      ++it;
      continue;
    }
    others.forYou(*it);
    tell(Fate::Dropped, *it);
    ++ended;
    it = queue.erase(it);
  }
  for (auto& [owner, items] : kept) {
    for (Item const& item : items)
      if (ends(item)) others.forYou(item);
    ended += static_cast<std::size_t>(std::erase_if(items, ends));
  }
  std::erase_if(kept, [](auto const& owned) { return owned.second.empty(); });
  // Their count ends too; what was for the player is told once.
  std::size_t const counted = others.skippedUntold() - others.skippedToMeUntold();
  if (ended > 0 || counted > 0)
    log::write("speech: others' news ended with the session (" + std::to_string(ended) + " waiting, " +
               std::to_string(counted) + " counted)");
  others.ended();
}

}  // namespace orv
