// The host's own prompt over a game (the terminal's typed line, the window's
// station dialog): the game's lines wait under it and are said once, in
// order, after it; what the host says meanwhile is said.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "api/api_instance.h"
#include "support/test_host.h"
#include "test_screens.h"

namespace {

using orv::test::TestHost;

// A game that narrates three lines when it opens.
struct Narrator : orv::test::ScriptedScreen {
  Narrator() {
    speakAs(orv::Speech::Owner::makeGame());
    onEnter = [this](orv::Context& ctx, bool back) {
      if (back) return;
      for (char const* line : {"One.", "Two.", "Three."}) voice(ctx).say(line);
    };
  }
  bool keepsVoice() const override { return true; }
};

struct HostPrompt : testing::Test {
  void SetUp() override {
    host.start();
    host.tick(0.05, 100);
    ASSERT_TRUE(host.tickUntil([&] { return host.display().title == host.phrase("platform.main_menu"); }));
    auto screen = std::make_unique<Narrator>();
    game = screen.get();
    host.handle()->context->push(std::move(screen));
    host.tick();
    host.clearCalls();
  }
  std::vector<std::string> spoken() const { return host.textsOf("speak"); }
  void tickLong() { host.tick(0.05, 400); }

  TestHost host;
  Narrator* game = nullptr;
};

TEST_F(HostPrompt, TheGamesLinesWaitForItAndAreSaidOnceInOrder) {
  orv_handle* const h = host.handle();
  orv_host_prompt_opened(h);
  orv_host_prompt_opened(h);  // a dialog over the typed line
  game->voice(*h->context).say("Four.");
  orv_say(h, "No station chosen.");
  tickLong();
  EXPECT_EQ(spoken(), std::vector<std::string>{"No station chosen."});
  orv_host_prompt_closed(h);  // the dialog: the typed line still covers the game
  tickLong();
  EXPECT_EQ(spoken(), std::vector<std::string>{"No station chosen."});

  host.clearCalls();
  orv_host_prompt_closed(h);
  tickLong();
  // "One." was cut by the prompt and begins again from its start.
  EXPECT_EQ(spoken(), (std::vector<std::string>{"One.", "Two.", "Three.", "Four."}));

  host.clearCalls();
  orv_host_prompt_closed(h);  // none open
  game->voice(*h->context).say("Five.");
  tickLong();
  EXPECT_EQ(spoken(), std::vector<std::string>{"Five."});
}

TEST_F(HostPrompt, AGameGoneUnderItTakesItsLinesWithIt) {
  orv_handle* const h = host.handle();
  orv_host_prompt_opened(h);
  h->context->pop();
  tickLong();
  orv_host_prompt_closed(h);
  tickLong();
  std::vector<std::string> const said = spoken();
  for (char const* line : {"One.", "Two.", "Three."})
    EXPECT_EQ(std::count(said.begin(), said.end(), line), 0) << line;
}

}  // namespace
