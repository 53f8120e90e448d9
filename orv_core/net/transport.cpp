#include "net/transport.h"

#include <optional>
#include <utility>

#include "base/give_back_memory.h"
#include "base/take_front.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"

namespace orv::net {
namespace {

// A reply that hands the client a new session token is small; a longer
// text is never one, and is not read to find out.
constexpr std::size_t kMaxSessionReplyBytes = 64 * 1024;
// How many texts that name a session reply are read to find the real one.
constexpr int kMaxSessionReplyReads = 64;
// Freeing this much at once is worth a walk of the heap to give it back.
constexpr std::size_t kGiveBackBytes = 4 * 1024 * 1024;
// Freeing this much since the last giving back is worth one once messages
// stop coming.
constexpr std::size_t kGiveBackScattered = 2 * 1024 * 1024;

bool isSessionReply(nlohmann::json const& message) {
  auto const* t = member(message, "t");
  return t && t->is_string() && (*t == "logged_in" || *t == "registered" || *t == "password_changed");
}

// The answer to a session request: a session token, or an account error
// (a refused resume or sign-in).
bool isSessionAnswer(std::string_view text) {
  if (text.size() > kMaxSessionReplyBytes) return false;
  if (text.find("logged_in") == std::string_view::npos && text.find("registered") == std::string_view::npos &&
      text.find("password_changed") == std::string_view::npos && text.find("account_error") == std::string_view::npos)
    return false;
  nlohmann::json const message = parseMessage(text);
  auto const* t = member(message, "t");
  return isSessionReply(message) || (t && t->is_string() && *t == "account_error");
}

// Whether a waiting event hands the client a new session token. An unread
// one is read only when its text names such a reply; `reads` bounds that.
bool carriesSession(Transport::Event const& event, int& reads) {
  if (event.kind != 1) return false;
  if (event.parsed) return isSessionReply(event.message);
  std::string_view const text = event.text;
  if (text.size() > kMaxSessionReplyBytes || reads == 0) return false;
  if (text.find("logged_in") == std::string_view::npos && text.find("registered") == std::string_view::npos &&
      text.find("password_changed") == std::string_view::npos)
    return false;
  --reads;
  return isSessionReply(parseMessage(text));
}

// Cuts a text read to its start, its buffer given back; its length before,
// or 0 when it is short enough to stay whole.
std::size_t keepStart(std::string& text) {
  if (text.size() <= Transport::kKeptTextBytes) return 0;
  std::size_t const length = text.size();
  text.resize(Transport::kKeptTextBytes);
  text.shrink_to_fit();
  return length;
}

Transport::Prepared prepare(Transport::Preparer preparer, nlohmann::json const& message) {
  if (!preparer || message.is_discarded()) return {};
  try {
    return preparer(message);
  } catch (std::exception const&) {
    return {};  // the client reads it again and tells what is wrong
  }
}

}  // namespace

Transport::Transport(bool readAhead) : readAhead_(readAhead) {
  if (readAhead_) reader_ = std::thread(&Transport::readLoop, this);
}

Transport::~Transport() {
  if (!reader_.joinable()) return;
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  reader_.join();
}

void Transport::sendBinary(std::string const&) {}

bool Transport::poll(Event& out) {
  {
    std::lock_guard lock(queueMutex_);
    // A server gone quiet after its flood is not waited for longer.
    if (draining_ &&
        std::chrono::steady_clock::now() - lastDrained_ > std::chrono::duration<double>(kDrainSilenceSeconds))
      endFlood();
    if (readAhead_) {
      if (ready_ == 0) return false;
      --ready_;
      readBytes_ -= events_.front().held;
    }
    if (!takeFront(events_, out)) return false;
    queuedBytes_ -= out.text.size() + out.held;
  }
  if (readAhead_) wake_.notify_one();
  return true;
}

void Transport::awaitRead() {
  if (!readAhead_) return;
  std::unique_lock lock(queueMutex_);
  std::size_t const target = events_.size();
  std::uint64_t const generation = generation_;
  // The reader stops at its bound until the client takes some.
  read_.wait(lock, [&] { return ready_ >= target || generation_ != generation || readBytes_ >= kMaxReadAheadBytes; });
}

void Transport::recycle(Event&& event) {
  if (!readAhead_ || !event.parsed) return;
  {
    std::lock_guard lock(queueMutex_);
    spent_.push_back(std::move(event));
  }
  wake_.notify_one();
}

void Transport::setPreparer(Preparer preparer) {
  std::lock_guard lock(queueMutex_);
  preparer_ = preparer;
}

void Transport::readLoop() {
  std::unique_lock lock(queueMutex_);
  auto const woken = [&] {
    return stopping_ || !spent_.empty() ||
           (ready_ < events_.size() && (ready_ == 0 || readBytes_ < kMaxReadAheadBytes));
  };
  for (;;) {
    // What a flood of small messages freed is scattered through the heap:
    // it goes back to the system once the flood is over (a quiet second),
    // not while messages come, as giving back holds the allocator's lock
    // that the core thread's frames wait on.
    if (freedSmall_ >= kGiveBackScattered) {
      if (!wake_.wait_for(lock, std::chrono::seconds(1), woken)) {
        freedSmall_ = 0;
        lock.unlock();
        giveBackMemory();
        lock.lock();
        continue;
      }
    } else {
      wake_.wait(lock, woken);
    }
    if (stopping_) return;
    if (!spent_.empty()) {
      std::vector<Event> spent;
      spent.swap(spent_);
      lock.unlock();
      std::size_t freed = 0;
      for (Event const& e : spent) freed += e.held + e.text.capacity();
      spent.clear();
      spent.shrink_to_fit();
      lock.lock();
      // What the client let go goes back to the system once messages stop
      // coming (above); a large message's tree is mostly small blocks.
      freedSmall_ += freed;
      continue;
    }

    Event& next = events_[ready_];
    if (next.kind != 1) {
      ++ready_;
      read_.notify_all();
      continue;
    }
    // Read with the lock let go: the event stays where it is, as the client
    // takes only read ones, and a drop of the queue is told by the
    // generation.
    std::string text = std::move(next.text);
    std::uint64_t const generation = generation_;
    Preparer const preparer = preparer_;
    lock.unlock();
    nlohmann::json message = parseMessage(text);
    Prepared made = prepare(preparer, message);
    if (made.whole) message = nlohmann::json{{"t", std::move(message["t"])}};
    std::size_t const held = keptBytes(message) + made.bytes;
    std::size_t const length = keepStart(text);
    lock.lock();
    // A large text freed once read, and what the host freed of its own
    // copy meanwhile, go back with the rest.
    freedSmall_ += length;
    if (generation != generation_) {  // dropped meanwhile
      // A flood dropped the queue while this was read: a new session token
      // is kept all the same, before the end the flood put there.
      if (overflowed_ && generation + 1 == generation_ && isSessionReply(message)) {
        keepRead(Event{1, std::move(text), true, std::move(message), held, length, std::move(made.value)});
        continue;
      }
      lock.unlock();
      message = nlohmann::json();
      text = std::string();
      lock.lock();
      continue;
    }
    Event& read = events_[ready_];
    read.text = std::move(text);
    read.message = std::move(message);
    read.parsed = true;
    read.held = held;
    read.length = length;
    read.prepared = std::move(made.value);
    queuedBytes_ += held;
    queuedBytes_ -= read.bytes() - read.text.size();
    readBytes_ += held;
    ++ready_;
    read_.notify_all();
  }
}

std::size_t Transport::queuedBytes() {
  std::lock_guard lock(queueMutex_);
  return queuedBytes_;
}

void Transport::setBinaryHandler(std::function<void(std::string_view)> handler) {
  std::lock_guard lock(handlerMutex_);
  binaryHandler_ = std::move(handler);
}

void Transport::deliverBinary(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxBinaryFrame) return;
  std::lock_guard lock(handlerMutex_);
  if (binaryHandler_) binaryHandler_(bytes);
}

void Transport::pushEvent(Event event) {
  // Freed after the lock is let go, so the core thread never waits on it;
  // made only then, as an empty deque already allocates.
  std::optional<std::deque<Event>> dropped;
  [&] {
    std::lock_guard lock(queueMutex_);
    if (overflowed_) {
      if (draining_) drainFor(event);
      return;
    }
    if (event.kind == 1 && queuedBytes_ + event.text.size() > kMaxQueuedBytes) {
      overflowed_ = true;
      dropped.emplace().swap(events_);
      std::size_t const wasReady = ready_;
      forgetRead();
      // The newest session token waiting is all that is kept: without it the
      // next resume would offer one the server has already replaced.
      int reads = kMaxSessionReplyReads;
      bool kept = false;
      for (std::size_t i = dropped->size(); i-- > 0;) {
        Event& waiting = (*dropped)[i];
        if (!carriesSession(waiting, reads)) continue;
        if (i < wasReady) {
          keepRead(std::move(waiting));
        } else {
          waiting.parsed = false;
          events_.push_back(std::move(waiting));
          queuedBytes_ += events_.back().text.size();
        }
        kept = true;
        break;
      }
      // The answer to the player's own session request may still be on its
      // way behind the flood: it is read for before the end.
      if (!kept && sessionAwaited_.load()) {
        draining_ = true;
        drainedBytes_ = 0;
        lastDrained_ = std::chrono::steady_clock::now();
        drainFor(event);
        return;
      }
      endFlood();
      return;
    }
    queuedBytes_ += event.text.size();
    events_.push_back(std::move(event));
    if (readAhead_) wake_.notify_one();
  }();
  // A flood's queue, dropped whole: what it held goes back to the system.
  if (dropped) {
    dropped.reset();
    giveBackMemory();
  }
}

// What is not kept is freed by the caller, after the lock.
void Transport::drainFor(Event& event) {
  if (event.kind == 2) return endFlood();
  if (event.kind != 1) return;
  drainedBytes_ += event.text.size();
  lastDrained_ = std::chrono::steady_clock::now();
  if (isSessionAnswer(event.text)) {
    queuedBytes_ += event.text.size();
    events_.push_back(std::move(event));
    return endFlood();
  }
  if (drainedBytes_ > kMaxDrainBytes) endFlood();
}

void Transport::endFlood() {
  draining_ = false;
  Event end{2, kFloodReason};
  queuedBytes_ += end.text.size();
  events_.push_back(std::move(end));
  if (readAhead_) wake_.notify_one();
}

bool Transport::draining() {
  std::lock_guard lock(queueMutex_);
  return draining_;
}

void Transport::dropEvents() {
  std::deque<Event> dropped;
  {
    std::lock_guard lock(queueMutex_);
    dropped.swap(events_);
    forgetRead();
    overflowed_ = false;
    draining_ = false;
  }
  std::size_t freed = 0;
  for (Event const& e : dropped) freed += e.held + e.text.capacity();
  dropped.clear();
  if (freed >= kGiveBackBytes) giveBackMemory();
}

void Transport::keepRead(Event event) {
  queuedBytes_ += event.text.size() + event.held;
  readBytes_ += event.held;
  events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(ready_), std::move(event));
  ++ready_;
  read_.notify_all();
}

void Transport::forgetRead() {
  queuedBytes_ = 0;
  ready_ = 0;
  readBytes_ = 0;
  ++generation_;
  read_.notify_all();
}

bool Transport::overflowed() {
  std::lock_guard lock(queueMutex_);
  return overflowed_;
}

std::size_t Transport::queuedEvents() {
  std::lock_guard lock(queueMutex_);
  return events_.size();
}

}  // namespace orv::net
