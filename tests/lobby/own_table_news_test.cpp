// What happens at the player's own table is the table's line, not the
// casino's news: a bot or a person sitting down while a crowd comes to the
// casino is said in its own words, never summed with the crowd nor dropped
// into a count of others' lines.

#include <gtest/gtest.h>

#include <string>

#include "speech/speech.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using OwnTableNews = AtTableTest;

TEST_F(OwnTableNews, WhoSitsDownAtThePlayersTableIsSaidAmidACrowd) {
  sit();
  int said = 0;
  int asOthers = 0;
  std::string const bot = phrase("platform.table_joined", {Arg("name", "Bot 1")});
  std::string const eve = phrase("platform.table_joined", {Arg("name", "Eve")});
  ctx.speech->watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (item.text != bot && item.text != eve) return;
    if (fate == Speech::Fate::Said) ++said;
    if (item.ofOthers()) ++asOthers;
  };
  for (int i = 0; i < 40; ++i) {
    receive({{"t", "joined"}, {"name", "C" + std::to_string(i)}});
    if (i == 10) receive({{"t", "table_joined"}, {"name", "Bot 1"}});
    if (i == 30) receive({{"t", "table_joined"}, {"name", "Eve"}});
    frame(0.1);
  }
  for (int i = 0; i < 2000 && !ctx.speech->idle(); ++i) frame(0.1);
  ctx.speech->watch = nullptr;
  EXPECT_EQ(said, 2) << "both said to their end";
  EXPECT_EQ(asOthers, 0) << "neither queued as others' news";
}

}  // namespace
}  // namespace orv::test
