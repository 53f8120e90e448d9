/*
 * Passes the match screen's questions and the player's actions straight to the online client,
 * keeping no match state of its own. Without a client, questions get neutral answers and actions
 * do nothing. The screen's regular update also empties the client's lobby queues into speech,
 * while game events wait for nextGameEvent.
 */
#include "games/archery/online_host.h"

#include <utility>

#include "frame/context.h"
#include "net/online_client.h"
#include "net/status.h"
#include "speech/speech.h"

namespace orv {

namespace {

// currentPlayer returns a reference, so its empty answer needs a string that outlives the call.
std::string const kNobody;

}  // namespace

OnlineHost::OnlineHost(net::OnlineClient* client, LobbyVoice voice) : client(client), voice(std::move(voice)) {}

std::string OnlineHost::myName() const { return client ? client->ownName : std::string(); }

bool OnlineHost::connected() const { return client && client->status == net::Status::Connected; }

bool OnlineHost::seated() const { return client && client->atTable; }

// Away from a table the client's table data is not consulted, and the plain game name stands in.
std::string OnlineHost::gameId() const { return client && client->atTable ? client->table.game : "archery"; }

std::vector<std::string> OnlineHost::players() const {
  return client ? client->archeryLine : std::vector<std::string>{};
}

float OnlineHost::seatPan(std::string const& name) const { return client ? client->seatPan(name) : 0.0f; }

float OnlineHost::seatDistance(std::string const& name) const {
  return client ? client->seatDistance(name) : 1.5f;
}

std::string const& OnlineHost::currentPlayer() const { return client ? client->turnPlayer : kNobody; }

int OnlineHost::currentArrow() const { return client ? client->turnArrow : 0; }

// False without a client, so a loop that takes events until none is left ends at once.
bool OnlineHost::nextGameEvent(net::GameEvent& out) { return client && client->nextGameEvent(out); }

void OnlineHost::update(Context& ctx, double) {
  // The client runs on its own clock; only the lobby's voice is needed here.
  if (!client) return;
  if (voice.sayEvent) {
    net::CasinoEvent event;
    while (client->nextEvent(event)) voice.sayEvent(ctx, event);
  }
  if (voice.errorText) {
    net::Reply reply;
    // Each waiting reply is taken off the queue, but only account errors are spoken; the other
    // kinds are dropped here.
    while (client->nextReply(reply)) {
      if (reply.kind == "account_error") ctx.topVoice().sayNow(voice.errorText(ctx, reply));
    }
  }
}

void OnlineHost::draw(bool cancel) {
  if (client) client->archeryDraw(cancel);
}

void OnlineHost::aim() {
  if (client) client->archeryAim();
}

void OnlineHost::shoot(double elapsed) {
  if (client) client->archeryShoot(elapsed);
}

void OnlineHost::quit() {
  if (client) client->archeryQuit();
}

void OnlineHost::save() {
  if (client) client->saveGame();
}

void OnlineHost::leave() {
  if (client) client->leaveTable();
}

}  // namespace orv
