/*
 * Drives a President table frame by frame for the tests, draining speech before each update, and
 * returns only the speech not yet handed out.
 */
#include "table_fixture.h"

#include <algorithm>

namespace orv::president::test {

TableTest::TableTest() : FrameTest(Resources::Build) { ctx.storage = &storage; }

std::vector<std::string> TableTest::spoken() {
  auto const all = output.spoken();
  // The clamp keeps the range valid if the output holds fewer lines than were already seen.
  std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
  seen = all.size();
  return out;
}

bool TableTest::playUntil(std::function<bool()> const& done, int frames, double dt) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    drain();
    table.update(ctx, dt);
  }
  // The last update may have met the condition, so it is asked once more.
  return done();
}

void TableTest::seat(Stack const& s) {
  table.game = stacked(s);
  table.characters.assign(table.game.seats.size(), Character{});
}

void TableTest::press(Action action, bool repeat) { table.input(ctx, Input{action, true, repeat}); }

}  // namespace orv::president::test
