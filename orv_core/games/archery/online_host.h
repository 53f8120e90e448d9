#pragma once
// The game server as the referee of an archery match: every operation goes
// to the online client, which keeps the line-up, the current turn and the
// at-table flag from the messages it receives. During a match the lobby's
// notifications and account errors are still spoken; the lobby hands in how
// (the games never reach into the lobby).

#include <functional>
#include <string>
#include <vector>

#include "games/archery/archery_host.h"
#include "net/records.h"

namespace orv {

namespace net {
class OnlineClient;
}

// The lobby's speakers used during an online match. An empty one leaves
// what it would speak in the client's queues.
struct LobbyVoice {
  // Speaks one lobby notification with its sound.
  std::function<void(Context&, net::CasinoEvent const&)> sayEvent;
  // The spoken text of an error reply, for a signed-in player.
  std::function<std::string(Context&, net::Reply const&)> errorText;
};

class OnlineHost : public ArcheryHost {
 public:
  // `client` may be null (no sockets): the host is then never connected.
  OnlineHost(net::OnlineClient* client, LobbyVoice voice);

  std::string myName() const override;
  bool connected() const override;
  bool seated() const override;
  std::string gameId() const override;
  std::vector<std::string> players() const override;
  float seatPan(std::string const& name) const override;
  float seatDistance(std::string const& name) const override;
  std::string const& currentPlayer() const override;
  int currentArrow() const override;
  bool nextGameEvent(net::GameEvent& out) override;
  void update(Context& ctx, double dt) override;
  void draw(bool cancel) override;
  void aim() override;
  void shoot(double elapsed) override;
  void quit() override;
  void save() override;
  void leave() override;
  bool isOnline() const override { return true; }

 private:
  net::OnlineClient* client;  // the context's; outlives every screen
  LobbyVoice voice;
};

}  // namespace orv
