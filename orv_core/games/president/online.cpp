#include "games/president/online.h"

#include "games/online_game_screen.h"
#include "games/president/table.h"

namespace orv {

namespace {

// President has no goodbye: leaving sends the request at once.
using PresidentOnlineScreen = PacedOnlineScreen<PresidentTable>;

}  // namespace

std::unique_ptr<Screen> makePresidentOnline(Context&, Screen* parent) {
  return std::make_unique<PresidentOnlineScreen>(parent, "president", true);
}

}  // namespace orv
