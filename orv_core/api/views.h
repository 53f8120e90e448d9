#pragma once
// The side views a host offers beside the game view: their shortcut numbers,
// spoken names and whether they need a connection to the game server.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
struct Lang;
}

namespace orv::views {

struct ViewEntry {
  std::int32_t id;        // the view's identity inside the core
  std::int32_t number;    // the host's shortcut number, also reported on a switch
  char const* nameKey;    // phrase of the view's spoken name
  bool ready;             // false refuses the view as not yet available
  bool needsOnline;       // opens only while signed in
};

// Game 1, messages 2, voice 3, friends 4, history 5, leaderboard 0.
std::vector<ViewEntry> const& all();

// The spoken name of the first view with this id; "" when there is none.
std::string name(Lang const& lang, std::int32_t id);

inline constexpr std::int32_t gameView = 1;

}  // namespace orv::views
