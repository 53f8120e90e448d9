// What the table said, once the player has left it, is no longer news:
// neither the line being said nor those waiting is heard in the lobby,
// while the casino's news goes on.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "speech/speech.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using LeftTableNews = AtTableTest;

TEST_F(LeftTableNews, TheTablesLinesStopWhenThePlayerLeavesIt) {
  sit();
  for (int i = 0; i < 5; ++i)
    receive({{"t", "table_said"}, {"from", "Bob"}, {"text", "old " + std::to_string(36 + i)}});
  receive({{"t", "joined"}, {"name", "Cy"}});
  frame();
  frame();
  ASSERT_TRUE(ctx.speech->saying(phrase("platform.chat_table", {Arg("name", "Bob"), Arg("text", "old 36")})))
      << ctx.speech->beingSaid().text;
  std::vector<std::string> begun;
  ctx.speech->watch = [&](Speech::Fate fate, Speech::Item const& item) {
    if (fate == Speech::Fate::Begun) begun.push_back(item.text);
  };
  receive({{"t", "table_left"}});
  for (int i = 0; i < 500 && !ctx.speech->idle(); ++i) frame(0.1);
  ctx.speech->watch = nullptr;
  for (std::string const& text : begun) EXPECT_EQ(text.find("old "), std::string::npos) << text;
  EXPECT_NE(std::find(begun.begin(), begun.end(), phrase("platform.casino_joined", {Arg("name", "Cy")})), begun.end())
      << "the casino's news is still said";
}

}  // namespace
}  // namespace orv::test
