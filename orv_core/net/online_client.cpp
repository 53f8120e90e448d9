// The client's connection, clock and timers, the receive guard, the reset
// after a connection ends, and the three queues.

#include "net/online_client.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <functional>
#include <utility>

#include "base/give_back_memory.h"
#include "base/log.h"
#include "base/take_front.h"
#include "net/fold_name.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"

#ifndef ORV_GAME_SERVER
// Used only when the build does not define ORV_GAME_SERVER itself.
#define ORV_GAME_SERVER "localhost"
#endif

namespace orv::net {
namespace {

constexpr double kWelcomeTimeout = 15.0;
constexpr double kSilenceTimeout = 60.0;
constexpr double kPingInterval = 20.0;
constexpr double kFriendsPacing = 2.0;
constexpr std::size_t kLoggedMessageBytes = 200;
static_assert(kLoggedMessageBytes < Transport::kKeptTextBytes, "the log shows only what a read text keeps");

// Messages that carry secrets or private lines are logged by type and size.
bool holdsSecretKey(nlohmann::json const& value) {
  // Searches objects and arrays at every depth for an exact key name, whatever its value:
  // {"a":[{"token":null}]} counts. The recursion stays shallow because parseMessage refuses
  // nesting past kMaxMessageDepth.
  if (value.is_object()) {
    for (auto const& [key, child] : value.items()) {
      if (key == "token" || key == "recovery" || key == "password") return true;
      if (holdsSecretKey(child)) return true;
    }
  } else if (value.is_array()) {
    for (auto const& child : value)
      if (holdsSecretKey(child)) return true;
  }
  return false;
}

// What the log may show of a message that failed: its first bytes, cut on a
// character boundary, or only its type and size when it is private.
// `text` may be only the start of a message of `bytes` read as `parsed`.
std::string loggableMessage(std::string const& text, nlohmann::json const& parsed, std::size_t bytes) {
  std::string type;
  if (auto const* t = member(parsed, "t"); t && t->is_string()) type = t->get<std::string>();
  // These types are withheld whole by their name, even when no secret key is in them; for other
  // types the search of the keys decides.
  bool const secret = type == "registered" || type == "logged_in" || type == "password_changed" ||
                      type == "told" || type == "conversation" || holdsSecretKey(parsed);
  if (secret) {
    return "[a \"" + logSafe(type) + "\" message of " + std::to_string(bytes) + " bytes]";
  }
  // The byte at `cut` is the first one left out. If it continues a character, the cut moves back
  // to that character's first byte: with a three-byte character at 198 to 200, the cut goes from
  // 200 to 198 and the whole character is dropped. A text of 200 bytes or fewer is kept whole, and
  // nothing past its end is read.
  std::size_t cut = std::min(text.size(), kLoggedMessageBytes);
  if (cut < text.size()) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  return logSafe(std::string_view(text).substr(0, cut));
}

// Queues an item, first dropping the oldest when the queue is full, so that the size never passes
// `cap`. The flag keeps a flood to one log line; take() clears it only once the queue has been
// emptied, not as soon as there is room again.
template <typename T>
void capped(std::deque<T>& queue, T item, std::size_t cap, bool& capped, char const* what) {
  if (queue.size() >= cap) {
    queue.pop_front();
    if (!capped) {
      capped = true;
      log::write(std::string("online: too many ") + what + " waiting; the oldest are dropped");
    }
  }
  queue.push_back(std::move(item));
}

template <typename T>
bool take(std::deque<T>& queue, T& out, bool& capped) {
  if (!takeFront(queue, out)) return false;
  if (queue.empty()) capped = false;
  return true;
}

}  // namespace

char const* gameServerHost() { return ORV_GAME_SERVER; }

OnlineClient::OnlineClient(Transport& t)
    : transport(t) {
  // What prepareMessage returns comes back in Event::prepared, which update() lends to the
  // handlers through prepared_.
  transport.setPreparer(&prepareMessage);
}

OnlineClient::~OnlineClient() {
  try {
    disconnect();
  } catch (...) {
    // A destructor must not throw; the transport is closed all the same.
  }
}

void OnlineClient::connect(std::string const& lang) {
  // A new attempt after a loss still looks for the table it left.
  std::int32_t const lostTable = tableAtLoss;
  // Closes the former socket and clears the casino state. It also sets tableAtLoss to 0, hence the
  // copy taken before and put back after.
  disconnect();
  tableAtLoss = lostTable;
  if (!sessionLoaded) {
    sessionLoaded = true;
    loadRemembered();
  }
  language = lang;
  status = Status::Connecting;
  // Both timers start from now, so time spent offline counts toward neither. With the clock at
  // 100, the wait for the welcome fails once the clock passes 115.
  connectStartedAt = lastMessageAt = clock;
  // The transport logs the address it really uses: a host may be given
  // another server at start.
  transport.connect(gameServerHost(), 443, "/");
}

void OnlineClient::disconnect() {
  if (status == Status::Connecting || status == Status::Connected) {
    log::write("online: disconnected by the player");
    // The goodbye has to go out before the socket is closed and while the status is still
    // Connected.
    if (status == Status::Connected) sendMessage(nlohmann::json::object({{"t", "bye"}}));
  }
  transport.close();
  dropHeld();
  // The answer to a session request cannot come over a closed socket, so neither the client nor
  // the transport may go on waiting for it.
  sessionAwaited = resuming = resumeAnswered = false;
  transport.awaitSession(false);
  status = Status::Offline;
  tableAtLoss = 0;
  leaveCasino();
}

void OnlineClient::end(Status s, std::string const& reason) {
  log::write(std::string("online: ") + statusName(s) + " (" + logSafe(reason) + ")");
  transport.close();
  dropHeld();
  sessionAwaited = resuming = resumeAnswered = false;
  transport.awaitSession(false);
  // Must come before leaveCasino(), which clears atTable. Only a loss at a table writes the id; a
  // failed attempt leaves it alone. So after a loss at table 12, a reconnect that ends as Failed
  // still remembers 12 for the next try.
  if (s == Status::Lost && atTable) tableAtLoss = table.id;
  status = s;
  leaveCasino();
}

void OnlineClient::sendHello() {
  sendMessage(nlohmann::json::object(
      {{"t", "hello"}, {"protocol", 1}, {"client", "1.90"}, {"platform", "mac"}, {"language", language}}));
}

void OnlineClient::update(double dt) {
  clock += dt;
  auto const live = [this] { return status == Status::Connecting || status == Status::Connected; };
  if (!live()) return;

  double const started = frameClock ? frameClock() : 0;
  std::size_t taken = 0;
  Transport::Event event;
  // live() is asked again for each event, since handling one may end the connection, and nothing
  // more may then be read.
  while (live() && takeEvent(event)) {
    switch (event.kind) {
      case 0:
        sendHello();
        break;
      case 1:
        lastMessageAt = clock;
        // Points into the local event, so it is valid only during receive() and must be null again
        // before the event is recycled. receive() catches standard exceptions, so a refused
        // message still gets to the reset.
        prepared_ = &event.prepared;
        receive(event.text, event.parsed ? &event.message : nullptr, event.bytes());
        prepared_ = nullptr;
        break;
      case 2:
        end(status == Status::Connected ? Status::Lost : Status::Failed, event.text);
        break;
      default:
        break;
    }
    // Counted before the event is moved away by recycle().
    taken += event.bytes();
    transport.recycle(std::move(event));
    event = Transport::Event{};
    // Checked after the event is handled, so one larger than the budget still gets through. With
    // 256 KiB, three messages of 100 KiB are all taken: 200 is still below the budget, 300 ends
    // the frame.
    if (taken >= frameBytes || (frameClock && frameClock() - started >= kFrameSeconds)) break;
  }
  receivedBytes += taken;
  if (!live()) return;

  if (status == Status::Connecting) {
    if (clock - connectStartedAt > kWelcomeTimeout) end(Status::Failed, "no welcome in time");
    return;
  }
  // Judged after the queued messages were handled, so one that was waiting counts as a sign of
  // life first. A frame that asks for the friends leaves the ping to a later frame.
  if (clock - lastMessageAt > kSilenceTimeout) {
    end(Status::Lost, "server silent");
  } else if (friendsRefreshWanted && loggedIn && clock - friendsRequestedAt >= kFriendsPacing) {
    requestFriends();
  } else {
    pingWhenDue();
  }
}

bool OnlineClient::keepAlive(double dt) {
  if (status != Status::Connected) return false;
  clock += dt;
  if (endHeld()) return true;  // nothing after the socket's end is read
  Transport::Event event;
  while (heldBytes_ < Transport::kMaxQueuedBytes && transport.poll(event)) {
    if (event.kind == 1) {
      lastMessageAt = clock;
      // Parsed here to recognise a ping. The result and its size stay with the event, so update()
      // does not parse it again.
      if (!event.parsed) {
        event.message = parseMessage(event.text);
        event.parsed = true;
        event.held = net::keptBytes(event.message);
      }
      // The server's ping is answered now, as it would be in a frame.
      if (auto const* t = member(event.message, "t"); t && t->is_string() && *t == "ping") {
        receive(event.text, &event.message, event.bytes());
        receivedBytes += event.bytes();
        transport.recycle(std::move(event));
        event = Transport::Event{};
        continue;
      }
    }
    bool const closed = event.kind == 2;
    // Must be the same sum that takeEvent() subtracts; otherwise the unsigned total would drift or
    // wrap below zero.
    heldBytes_ += event.text.size() + event.held;
    held_.push_back(std::move(event));
    event = Transport::Event{};
    // Stopping here keeps the socket's end last in held_, which is why endHeld() need look only at
    // the back.
    if (closed) return true;
  }
  pingWhenDue();
  return false;
}

bool OnlineClient::endHeld() const { return !held_.empty() && held_.back().kind == 2; }

bool OnlineClient::takeEvent(Transport::Event& out) {
  // Held events came earlier than those still in the transport, so they go first to keep the order
  // of arrival.
  if (!takeFront(held_, out)) return transport.poll(out);
  heldBytes_ -= out.text.size() + out.held;
  return true;
}

void OnlineClient::pingWhenDue() {
  if (clock < nextPingAt) return;
  // Counted from now, not from the missed time, so a long pause gives one ping and not a burst:
  // due at 40 and sent at 95, the next is due at 115.
  nextPingAt = clock + kPingInterval;
  pingCounter += 1;
  sendMessage(nlohmann::json::object({{"t", "ping"}, {"id", pingCounter}}));
}

void OnlineClient::dropHeld() {
  // An old socket's end left here would be taken for the end of the next connection.
  held_.clear();
  heldBytes_ = 0;
}

void OnlineClient::receive(std::string const& text) { receive(text, nullptr, text.size()); }

void OnlineClient::receive(std::string const& text, nlohmann::json const* message, std::size_t bytes) {
  nlohmann::json parsed;
  try {
    if (!message) {
      parsed = parseMessage(text);
      message = &parsed;
    }
    // Uses the message's full size, since `text` may be only its start. Exactly 64 KiB still
    // passes, and types that are not a game's are not limited here.
    if (bytes > kMaxGameMessageBytes) {
      auto const* t = member(*message, "t");
      if (t && t->is_string() && isGameMessage(t->get_ref<std::string const&>())) {
        ++refused;
        log::write("online: message ignored (a \"" + logSafe(t->get_ref<std::string const&>()) + "\" message of " +
                   std::to_string(bytes) + " bytes, more than " + std::to_string(kMaxGameMessageBytes) + ")");
        return;
      }
    }
    receiveUnguarded(*message);
  } catch (std::exception const& e) {
    ++refused;
    log::write("online: message ignored (" + logSafe(e.what()) +
               "): " + loggableMessage(text, message ? *message : parsed, bytes));
  }
}

// Keeps ownName, token and tableAtLoss, which belong to the player and the next connection.
// `table` keeps its old contents too, so atTable must be checked before it is used.
void OnlineClient::leaveCasino() {
  replies.clear();
  events.clear();
  replyHeld = false;
  heldReply = Reply{};
  replyAwaited = false;
  loggedIn = false;
  players.clear();
  casinoChat.clear();
  conversationList.clear();
  conversations.clear();
  conversationBytes_ = 0;
  openPartner.clear();
  tables.clear();
  tablesLoaded = false;
  atTable = false;
  tableStream.clear();
  turnPlayer.clear();
  archeryLine.clear();
  tableChat = {};
  dropGameEvents();
  // Given back, not only emptied: a flood's lists leave no memory held.
  casinoChat = {};
  tables = {};
  friends = {};
  incoming = {};
  outgoing = {};
  friendsLoaded = false;
  requestsAnnounced = false;
  friendsRefreshWanted = false;
  privacyLoaded = false;
  privacySent.reset();
  allPlayers = {};
  allPlayersLoaded = false;
  eventsCapped_ = repliesCapped_ = playersCapped_ = false;
  revision += 1;
  // What the lists freed goes back to the system, not only to the allocator.
  giveBackMemory();
}

bool OnlineClient::nextEvent(CasinoEvent& out) { return take(events, out, eventsCapped_); }
bool OnlineClient::nextReply(Reply& out) { return take(replies, out, repliesCapped_); }
bool OnlineClient::nextGameEvent(GameEvent& out) {
  if (!take(gameEvents, out, gameEventsCapped_)) return false;
  gameEventBytes_ -= net::keptBytes(out);
  return true;
}

void OnlineClient::dropGameEvents() {
  gameEvents = {};
  gameEventBytes_ = 0;
  gameEventsCapped_ = false;
}

void OnlineClient::pushEvent(CasinoEvent event) {
  // A bot sat down or left, a seat changed, the table went private or public.
  constexpr std::uint32_t kTableChanges[] = {7, 8, 25, 26};
  // One change answers every request still open: with 3 sent and 1 answered, the next such event
  // is marked and the count goes to 3, so later changes are not marked until another request is
  // sent.
  if (requestsAnswered < requestsSent &&
      std::find(std::begin(kTableChanges), std::end(kTableChanges), event.kind) != std::end(kTableChanges)) {
    event.answersRequest = true;
    requestsAnswered = requestsSent;
  }
  capped(events, std::move(event), kMaxEvents, eventsCapped_, "casino events");
}
void OnlineClient::pushReply(Reply reply) {
  capped(replies, std::move(reply), kMaxReplies, repliesCapped_, "replies");
}
void OnlineClient::pushGameEvent(GameEvent event) {
  // A message that names nobody is left out, as an empty name would match while ownName is empty.
  if (movesAnswered < movesSent && !event.player.empty() && mineName(event.player)) {
    event.answersMove = true;
    movesAnswered = movesSent;
  }
  // Bounded in bytes as well: past them the oldest go, as past the count.
  std::size_t const bytes = net::keptBytes(event);
  // Drops from the front until the new message fits: with 4,190,000 bytes waiting and 10,000
  // coming, the sum passes 4,194,304, and dropping a front message of 6,000 is enough. The check
  // for an empty queue ends the loop, so the new message is queued in any case.
  while (!gameEvents.empty() && (gameEventBytes_ + bytes > kMaxGameEventBytes || gameEvents.size() >= kMaxGameEvents)) {
    gameEventBytes_ -= net::keptBytes(gameEvents.front());
    gameEvents.pop_front();
    if (!gameEventsCapped_) {
      gameEventsCapped_ = true;
      log::write("online: too many game messages waiting; the oldest are dropped");
    }
  }
  gameEventBytes_ += bytes;
  gameEvents.push_back(std::move(event));
}

bool OnlineClient::mineName(std::string const& who) const { return foldName(who) == foldName(ownName); }

FriendInfo const* OnlineClient::friendInfo(std::string const& name) const {
  // Names are compared folded, as in mineName(). The pointer returned is into `friends` and must
  // not be kept once that list changes.
  for (auto const& f : friends)
    if (foldName(f.name) == foldName(name)) return &f;
  return nullptr;
}

bool OnlineClient::hasIncomingRequest(std::string const& name) const {
  for (auto const& n : incoming)
    if (foldName(n) == foldName(name)) return true;
  return false;
}

bool OnlineClient::hasOutgoingRequest(std::string const& name) const {
  for (auto const& n : outgoing)
    if (foldName(n) == foldName(name)) return true;
  return false;
}

}  // namespace orv::net
