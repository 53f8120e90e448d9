// The handshake ("hello", answered as the test's fault says) and the
// connection's upkeep: pings, pongs and the client's goodbye.

#include "support/server/server_state.h"

namespace orv::test {

void GameServer::State::greet(Request const& r) {
  Connection& c = r.c;
  switch (fault) {
    case ServerFault::NoWelcome:
      return;
    case ServerFault::UpdateRequired:
      return sendTo(c, {{"t", "update_required"}, {"minimum", "9.0"}});
    case ServerFault::AbruptClose:
      return c.drop();
    default:
      break;
  }
  sendTo(c, {{"t", "welcome"}, {"server", "scripted"}});
  if (fault == ServerFault::NotJson) {
    record(c.number, false, false, "this is not JSON");
    c.write(false, "this is not JSON");
  } else if (fault == ServerFault::WrongTypes) {
    sendTo(c, {{"t", "said"}, {"from", 5}, {"text", true}});
  } else if (fault == ServerFault::HugeFrame) {
    sendTo(c, {{"t", "said"}, {"from", "Big"}, {"text", std::string(1024 * 1024, 'x')}});
  }
}

void GameServer::State::answerPing(Request const& r) { sendTo(r.c, {{"t", "pong"}, {"id", number(r.m, "id")}}); }

// A pong only shows the client is there, which its arrival already told
// the idle timer.
void GameServer::State::takePong(Request const&) {}

void GameServer::State::sayGoodbye(Request const& r) { r.c.closeWith(1000, "bye"); }

}  // namespace orv::test
