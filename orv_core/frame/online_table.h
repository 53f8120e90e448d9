#pragma once
// What every game table at the server shares with the lobby while the game's
// own screen is on top: the lobby's speakers of casino events and error
// replies (installed once by the program, since the games never include the
// lobby), the spoken text of a refused move, and the leave request that
// waits for the dealer's goodbye. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "speech/speech.h"

namespace orv {

struct Context;
namespace net {
class OnlineClient;
struct CasinoEvent;
struct Reply;
}  // namespace net

// The lobby's two speakers; either may be null.
struct LobbySpeakers {
  // Speaks one casino event with its sound.
  void (*sayEvent)(Context&, net::CasinoEvent const&) = nullptr;
  // The spoken text of an error reply.
  std::string (*errorText)(Context&, net::Reply const&, bool signedIn) = nullptr;
};

// Installs the speakers for the life of the program.
void useLobbySpeakers(LobbySpeakers speakers);
LobbySpeakers lobbySpeakers();

// Speaks every queued casino event, oldest first. Without the lobby's
// speaker they stay queued for the lobby.
void speakCasinoEvents(Context& ctx, net::OnlineClient& client);

// The text of an error reply at a table of `game` (the phrase prefix, such
// as "blackjack"): the game's own phrase "<game>.<code>" when the language
// has it, else the lobby's text for a signed-in player, else the general
// account phrase of the code or, lacking that, "platform.account_busy".
std::string tableErrorText(Context& ctx, net::Reply const& reply, std::string const& game);

// The leave request that follows a goodbye. It runs exactly once: when the
// speech queue reaches it, or, when a stop of the speech dropped it unrun,
// at the first frame after that in which speech is idle. It holds only the
// request and the context, so it may run after the table is gone.
class PendingLeave {
 public:
  // Queues `leave` behind everything now queued (the goodbye).
  void queue(Context& ctx, Speech::Voice voice, std::function<void(Context&)> leave);
  // Runs a request still owed once speech is idle; call every frame.
  void update(Context& ctx);
  // A leave was asked for (sent or still waiting).
  bool asked() const { return state_ != nullptr; }

 private:
  struct State {
    std::function<void(Context&)> leave;
    bool done = false;
    void run(Context& ctx);
  };
  std::shared_ptr<State> state_;
};

}  // namespace orv
