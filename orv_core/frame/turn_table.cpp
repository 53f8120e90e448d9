/*
 * Runs the shared life of a turn-based table: its pauses, saved record, turn clock, server
 * messages and closing. A paced table ends through two flags: stopping closes it to play while its
 * last words are heard, and over finishes it. Local closings queue the step to over behind the
 * speech; an online table reaches it in followServer once its voice is idle. Calls deferred to the
 * speech queue hold a weak life token, and closing swaps that token, so a call that must still run
 * afterwards has to be queued after closeTable.
 */
#include "frame/turn_table.h"

#include <chrono>
#include <utility>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {

namespace {

// An uncovered local table announces its turn again after this wait.
constexpr double kResumeWait = 0.7;
// Seconds a sent move waits for the server's answer.
constexpr double kAnswerTimeout = 5.0;

}  // namespace

// tableId is declared before prefix and so is ready when the default is built from it: the id
// poker gives poker_.
TurnTable::TurnTable(std::string id, bool online, std::string prefix)
    : online(online), tableId(std::move(id)), prefix(prefix.empty() ? tableId + "_" : std::move(prefix)) {}

TurnTable::~TurnTable() = default;

// The slot is looked up again because its record may have been deleted from the list since. A full
// list matters only to a table without a record.
bool TurnTable::keepsProgress(Context& ctx) {
  if (!unsaved()) return true;
  if (savedSlot() != 0 && findSaved(ctx, tableId, savedSlot())) return true;
  return !savedListFull(ctx, tableId);
}

void TurnTable::pause(Context& ctx) {
  if (questionOpen()) {
    if (!online) holdClockForQuestion(ctx);
    return;
  }
  if (!online) holdTurn(ctx);
  if (ambience) ambience->stop();
}

void TurnTable::help(Context& ctx) {
  // Callbacks stay: an online table's steps go on after the help.
  voice(ctx).interrupt();
  voice(ctx).say(ctx.lang->get(tableId + ".instructions"));
}

std::string TurnTable::quitQuestion() { return tableId + ".ask_leave"; }

bool TurnTable::finished() { return over; }

void TurnTable::sayTurn(Context& ctx, std::string const& text, std::function<bool()> goesOn) {
  // The token is tested first, as over may be read only while the table still exists.
  voice(ctx).sayTurn(text, [this, live = lifeToken(), goesOn = std::move(goesOn)] {
    return !live.expired() && !over && goesOn();
  });
}

void TurnTable::introduce(Context& ctx, std::string const& text) {
  voice(ctx).sayWhile(text, [live = lifeToken()] { return !live.expired(); });
}

bool TurnTable::uncover(Context& ctx) {
  if (questionOpen()) {
    // Answered yes, the table's move drops the clock queued here.
    if (!online) resumeClockAfterQuestion(ctx);
    return false;
  }
  if (ambience && !ambience->isPlaying()) ambience->play();
  return true;
}

void TurnTable::playAmbience(std::unique_ptr<Sound> sound) {
  ambience = std::move(sound);
  if (!ambience) return;
  ambience->setLooping(true);
  ambience->play();
}

void TurnTable::later(Context& ctx, std::function<void()> fn) {
  std::weak_ptr<int> const table = alive;
  voice(ctx).then([table, fn = std::move(fn)] {
    if (!table.expired()) fn();
  });
}

std::optional<nlohmann::json> TurnTable::takeOpenTable(Context& ctx) {
  nlohmann::json& stored = ctx.storage->game(tableId);
  auto const* open = jsonMember(stored, "open");
  if (!open) return std::nullopt;
  // Copied before the erase, which destroys the value that open points to.
  nlohmann::json copy = *open;
  stored.erase("open");
  return copy;
}

bool TurnTable::saveRecord(Context& ctx, long long& slot, nlohmann::json table, bool announce) {
  nlohmann::json* record = localSaveSlot(ctx, tableId, slot);
  if (!record) {
    if (announce) saySavedListFull(ctx, voice(ctx), tableId);
    return false;
  }
  (*record)["when"] =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  (*record)["table"] = std::move(table);
  ctx.storage->game(tableId)["lastSlot"] = slot;
  ctx.storage->save();
  return true;
}

void TurnTable::forgetRecord(Context& ctx, long long& slot) {
  // Erased before the record, so that the single write in localForget stores both changes; without
  // a slot the save is made here.
  ctx.storage->game(tableId).erase("lastSlot");
  if (slot != 0) {
    localForget(ctx, tableId, slot);
  } else {
    ctx.storage->save();
  }
  slot = 0;
}

bool TurnTable::drainGameMessages(Context& ctx, std::function<bool()> const& going,
                                  std::function<void(nlohmann::json const&)> const& receive) {
  net::OnlineClient* const client = ctx.online;
  if (!client || client->status != net::Status::Connected) return false;
  net::GameEvent event;
  // going is asked before an event is taken, so a message that is not wanted stays in the client's
  // queue.
  while (going() && client->nextGameEvent(event)) {
    // Taken out: handling it may take the next event into `event`.
    nlohmann::json const message = std::move(event.message);
    if (message.is_object()) {
      Speech::Answer const own(*ctx.speech, voice(ctx).owner(), event.answersMove);
      receive(message);
    } else {
      log::write(tableId + ": a game message that is not an object is dropped");
    }
  }
  return true;
}

void TurnTable::confirmStop(Context& ctx, bool yes, std::function<void()> const& stopLocal) {
  if (!yes) return;
  if (!online) {
    stopLocal();
  } else if (ctx.online) {
    ctx.online->sendGame({{"t", prefix + "stop"}});
  }
}

bool TurnTable::sharedAnswer(Context& ctx, nlohmann::json const& message) {
  std::string const type = jsonText(message, "t");
  if (!type.starts_with(prefix)) return false;
  // With the prefix poker_, the type poker_paused leaves paused.
  std::string const what = type.substr(prefix.size());
  Lang const& lang = *ctx.lang;
  Arg const by("name", jsonText(message, "by"));
  if (what == "saved") {
    voice(ctx).say(lang.format(tableId + ".saved_by", {by}));
  } else if (what == "paused") {
    bool const paused = jsonFlag(message, "paused", false);
    serverPause(ctx, paused);
    voice(ctx).say(lang.format(tableId + (paused ? ".paused_by" : ".resumed_by"), {by}));
  } else if (what == "end") {
    if (jsonFlag(message, "stopped", false)) {
      voice(ctx).stop();
      voice(ctx).say(lang.format(tableId + ".stopped_by", {by}));
    }
    serverEnd(ctx);
  } else {
    return false;
  }
  return true;
}

bool TurnTable::sendAct(Context& ctx, nlohmann::json move) {
  if (!ctx.online) return false;
  move["t"] = prefix + "act";
  ctx.online->sendGame(move);
  return true;
}

void TurnTable::saveKey(Context& ctx) {
  if (!online) {
    leaveSaved(ctx);
  } else if (ctx.online) {
    ctx.online->sendGame({{"t", "save_game"}});
  }
}

void TurnClock::holdClock(Context& ctx) {
  // A countdown not started yet starts when its announcement has been heard.
  if (clock <= 0 || !clockRunning) return;
  clockRunning = false;
  clockHeld = true;
  ctx.deadline.stop();
}

void TurnClock::resumeClock(Context& ctx, Speech::Voice voice) {
  if (!clockHeld) return;
  Context* const c = &ctx;
  clockStart.queue(voice, [this, c] {
    // Asked again because the clock may have been dropped or given to a new turn while this waited
    // for the speech.
    if (!clockHeld) return;
    clockHeld = false;
    if (clock <= 0) return;
    clockRunning = true;
    c->deadline.start(clock, {});
  });
}

// With 30 seconds to think and a pause at 12 left, the turn announced again keeps 12. The flag is
// then cleared, so the next turn gets the full 30.
void TurnClock::giveClock(int think) {
  if (!clockHeld) clock = think;
  clockHeld = false;
}

void TurnClock::dropClock(Context& ctx) {
  clock = 0;
  clockRunning = clockHeld = false;
  ctx.deadline.stop();
}

void PacedTable::resume(Context& ctx) {
  if (!uncover(ctx)) return;
  if (online) {
    // The turn is announced again, unless what the cover kept (the turn
    // among it) is about to be said.
    if (!ctx.speech->keeps(owner())) prompted = false;
    return;
  }
  paused = false;
  // What the cover cut is being said again: the table goes on from there,
  // and a stopping table ends once it has been heard.
  if (!voice(ctx).idle()) {
    if (!stopping) resumeClock(ctx, voice(ctx));
    return;
  }
  if (stopping && endCovered(ctx)) return;
  prompted = false;
  thinking = -1;
  wait = kResumeWait;
}

void PacedTable::closeTable(Context& ctx, bool kept) {
  // Only the first closing decides: after stopGame has forgotten the record, a farewell asking to
  // keep it leaves savedToLeave false.
  if (!stopping) savedToLeave = kept;
  stopping = true;
  dropClock(ctx);
  clockStart.cancel();
  dropDeferred();
}

bool PacedTable::farewell(Context& ctx) {
  closeTable(ctx, true);
  return goodbye(ctx);
}

void PacedTable::stopGame(Context& ctx) {
  forgetRecord(ctx, slot);
  closeTable(ctx, false);
  voice(ctx).stop();
  voice(ctx).say(ctx.lang->get(tableId + ".stopped"));
  // Queued after closeTable, which would otherwise drop it, and behind the line just said.
  later(ctx, [this] { over = true; });
}

bool PacedTable::checkpoint(Context& ctx) { return saveRecord(ctx, slot, savedTable(), false); }

bool PacedTable::saveToLeave(Context& ctx) {
  // Tried before anything is closed, so a full list leaves the table playing.
  if (!saveRecord(ctx, slot, savedTable(), true)) return false;
  closeTable(ctx, true);
  // A decided table may have over set already and would count as finished before its goodbye; it
  // is set again behind that speech.
  over = false;
  // The answer comes at once; what the table told (a result decided) is
  // said after it, then the goodbye.
  voice(ctx).settle();
  voice(ctx).sayFirst(ctx.lang->get(tableId + ".local_saved"));
  goodbye(ctx);
  later(ctx, [this] { over = true; });
  return true;
}

// Adds up frame times and gives up past 5 seconds. offerTurnAgain leaves sentFor alone, so it has
// to be zeroed when a move is sent.
void PacedTable::waitForAnswer(double seconds) {
  if (!sent) return;
  sentFor += seconds;
  if (sentFor > kAnswerTimeout) offerTurnAgain();
}

void PacedTable::offerTurnAgain() {
  sent = false;
  prompted = false;
}

// Messages come first, so that the clock, server time and answer wait work on the newest state. A
// stopping table still goes through these steps and becomes over when its voice falls idle.
bool PacedTable::followServer(Context& ctx, double seconds, bool drainAfterOver) {
  if (over) return false;
  if (!drainGameMessages(
          ctx, [this, drainAfterOver] { return drainAfterOver || !over; },
          [this, &ctx](nlohmann::json const& m) { receive(ctx, m); })) {
    over = true;
    return false;
  }
  clockStart.update();
  serverTime(seconds);
  waitForAnswer(seconds);
  if (stopping) {
    if (voice(ctx).idle()) over = true;
    return false;
  }
  return true;
}

void PacedTable::serverPause(Context& ctx, bool paused) {
  serverPaused = paused;
  if (paused) ctx.deadline.stop();
  prompted = false;
}

// Unlike the base version this does not set over, so the last lines can be heard; followServer
// sets it afterwards.
void PacedTable::serverEnd(Context& ctx) {
  ctx.deadline.stop();
  stopping = true;
}

// The local branch of resume clears paused, and the clock held here goes on only through
// resumeClock or a new announcement's giveClock.
void PacedTable::holdTurn(Context& ctx) {
  paused = true;
  holdClock(ctx);
}

}  // namespace orv
