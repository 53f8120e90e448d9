// Other people's news: a flood of chat or of comings and goings may never
// hold the voice. What waits of it is bounded by its speaking time (by what
// is heard, not by bytes): past kOthersSeconds the oldest go. What goes is
// counted, not said: one note tells the count where speech falls quiet
// (nothing of the player's, the page's or the game's is said or waits),
// once in each such stretch, with what was added while it waited. Lines
// addressed to the player (a private line, an invitation, a mention) go
// only past a bound of their own, far larger, and are counted apart. Many
// comings and goings waiting are said as one sum.

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "speech/speech.h"

namespace orv {
namespace {

bool othersLine(Speech::Item const& item) {
  return item.kind == Speech::Item::Kind::Text && (item.news() || item.theirs());
}

bool crowdLine(Speech::Item const& item) { return item.kind == Speech::Item::Kind::Text && item.came + item.left > 0; }

// Counted once per line: the bound weighs every waiting line at each new one.
double heard(Speech::Item& item) {
  if (item.heard < 0) item.heard = Speech::heardSeconds(item.text);
  return item.heard;
}

}  // namespace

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
  if (atTable() && crowdText && item.came + item.left > 0) {
    // Gathered, said with the rest at most every kTableCrowdSpacing.
    item.owner = Owner::host();
    tableCrowd.push_back(std::move(item));
    ++textsQueued;
    return;
  }
  push(owner, std::move(item));
  ++textsQueued;
  sumCrowd();
  boundOthers();
}

void Speech::sumCrowd() {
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

void Speech::releaseTableCrowd() {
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
  if (tableCrowd.empty()) return;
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
    boundOthers();
    return;
  }
  std::size_t lines = 0;
  for (Item const& item : tableCrowd) lines += item.came + item.left;
  // At a table: a sum of more than kCrowdLines, kTableCrowdSpacing after
  // the last one began; the rest keep gathering.
  if (table && (sinceTableCrowd < kTableCrowdSpacing || static_cast<std::ptrdiff_t>(lines) <= kCrowdLines)) return;
  std::vector<Item> gathered = std::move(tableCrowd);
  tableCrowd.clear();
  if (static_cast<std::ptrdiff_t>(lines) > kCrowdLines) {
    Item sum = std::move(gathered.front());
    sum.came = sum.left = 0;
    for (Item const& item : gathered) {
      sum.came += item.came;
      sum.left += item.left;
    }
    sum.text = crowdText(sum.came, sum.left);
    sum.heard = -1;
    gathered.clear();
    gathered.push_back(std::move(sum));
  }
  for (Item& item : gathered) push(Owner::host(), std::move(item));
  sumCrowd();
  boundOthers();
}

namespace {

// What the share counts and holds: all of others' lines, people's words
// too, and the note of what was skipped; not a line addressed to the player.
bool inShare(Speech::Item const& item) {
  return item.kind == Speech::Item::Kind::Text && item.ofOthers() && !item.toMe && item.toMeDropped == 0;
}

}  // namespace

bool Speech::heldByShare(Item const& item) const {
  if (item.kind == Item::Kind::Text && item.ofOthers() && (owed() || (atTable() && sinceOwn < kOwnGrace))) return true;
  // Words cut twice wait for a real pause, not the next breath between keys.
  if (item.kind == Item::Kind::Text && item.theirs() && item.cuts >= 2 && sinceKey < kTheirsAgainQuiet) return true;
  return atTable() && inShare(item) && shareSpent();
}

std::deque<Speech::Item>::iterator Speech::othersDueAhead(std::deque<Item>::iterator next) {
  // What others say in the game's time is within the share, people's
  // words too: a chatty casino slows the game by a fifth of a minute at most.
  if (next == queue.end() || !atTable() || owed() || othersBetween || shareSpent()) return queue.end();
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
    if (it->kind != Item::Kind::Text || !it->ofOthers() || clock - it->queuedAt < kOthersDue) continue;
    return it;
  }
  return queue.end();
}

bool Speech::shareSpent() const {
  double spent = 0;
  for (auto const& [began, seconds] : shared)
    if (began > clock - kShareWindow) spent += seconds;
  return spent >= kTableShare;
}

void Speech::countShare(Item const& item) {
  // A line said in the game's time (see othersDueAhead) counts, whoever's.
  if (!inShare(item) && !(othersBetween && item.ofOthers())) return;
  shared.emplace_back(clock, heardSeconds(item.text));
  while (!shared.empty() && shared.front().first <= clock - kShareWindow) shared.pop_front();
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
      tell(Fate::Dropped, item);
      countSkipped(item);
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // The log tells the first of a run, so that a flood does not flood it too.
  if (first && skipped > 0)
    log::write("speech: lines of other players dropped, more than " +
               std::to_string(static_cast<int>(kOthersSeconds)) + " s of them waiting");
}

void Speech::endOthers() {
  tableCrowd.clear();
  auto const ends = [](Item const& item) { return item.kind == Item::Kind::Text && item.ofOthers(); };
  std::size_t ended = 0;
  if (ends(current)) {
    forYou(current);
    stopCurrent();
    ++ended;
  }
  for (auto it = queue.begin(); it != queue.end();) {
    if (!ends(*it)) {
      ++it;
      continue;
    }
    forYou(*it);
    tell(Fate::Dropped, *it);
    ++ended;
    it = queue.erase(it);
  }
  for (auto& [owner, items] : kept) {
    for (Item const& item : items)
      if (ends(item)) forYou(item);
    ended += static_cast<std::size_t>(std::erase_if(items, ends));
  }
  std::erase_if(kept, [](auto const& owned) { return owned.second.empty(); });
  // Their count ends too; what was for the player is told once.
  if (ended > 0 || skipped > 0) log::write("speech: others' news ended with the session (" + std::to_string(ended) + " waiting, " + std::to_string(skipped) + " counted)");
  skipped = 0;
}

void Speech::countSkipped(Item const& item) {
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

bool Speech::noteDue() const {
  if (notedThisStretch || (skipped == 0 && skippedToMe == 0) || current.kind != Item::Kind::None || owed())
    return false;
  // At a table the note is others' news, and waits for its share, unless
  // it counts lines for the player.
  if (skippedToMe == 0 && atTable() && shareSpent()) return false;
  if (atTable() && sinceOwn < kOwnGrace) return false;
  // Quiet: nothing waits, or nothing but other people's news, and not
  // sooner than kNoteSpacing after the last note (a busy server would
  // otherwise have one after every move or key of the player's).
  return (queue.empty() || queue.front().ofOthers()) && sinceNote >= kNoteSpacing;
}

Speech::Item Speech::note() {
  Item item;
  item.kind = Item::Kind::Text;
  item.from = Source::Note;
  item.othersDropped = skipped;
  item.toMeDropped = skippedToMe;
  // Lines for the player first: they are the ones to look for.
  std::string const forMe = skippedToMe > 0 && toMeDroppedText ? toMeDroppedText(skippedToMe) : "";
  std::string const ofOthers = skipped > 0 && othersDroppedText ? othersDroppedText(skipped) : "";
  item.text = forMe.empty() || ofOthers.empty() ? forMe + ofOthers : forMe + " " + ofOthers;
  skipped = 0;
  skippedToMe = 0;
  notedThisStretch = true;
  return item;
}

}  // namespace orv
