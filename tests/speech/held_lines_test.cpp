// What a cover holds of a game is bounded: three minutes of a table under a
// side view are not said again line by line once the player is back. The
// newest lines, within the bound, are said after one count of the older;
// a game that tells what is still true of it says that in their place.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace {

using orv::Speech;

class HeldLines : public ::testing::Test {
 protected:
  HeldLines() {
    orv::paths::configure(dir.path(), dir / "data", "en");
    orv::log::open();
    speech.heldDroppedText = [](std::size_t n) { return std::to_string(n) + " earlier in the history"; };
  }
  double keptSeconds() const {
    double seconds = 0;
    for (auto const& item : speech.queued())
      if (item.kind == Speech::Item::Kind::Text) seconds += Speech::heardSeconds(item.text);
    return seconds;
  }

  orv::test::TempDir dir;
  orv::AudioEngine engine;
  orv::test::RecordingOutput out;
  Speech speech{engine, out};
  Speech::Voice const game = speech.as(Speech::Owner::makeGame());
};

TEST_F(HeldLines, BackFromACoverTheNewestAreSaidAfterOneCount) {
  std::vector<int> callbacks;
  {
    auto cover = speech.cover(game.owner());
    for (int n = 0; n < 90; ++n) {
      game.sound(dir / "chips.ogg", std::nullopt, 1.0f, 1.0f, orv::Bus::Effects);
      game.say("Bob bets " + std::to_string(n) + ".");
      game.then([&callbacks, n] { callbacks.push_back(n); });
    }
  }
  ASSERT_FALSE(speech.queued().empty());
  std::string const count = speech.queued().front().text;
  ASSERT_TRUE(count.ends_with(" earlier in the history")) << count;
  std::size_t const dropped = std::stoul(count);
  EXPECT_GT(dropped, 0u);
  EXPECT_LE(keptSeconds() - Speech::heardSeconds(count), Speech::kOthersSeconds);
  for (int frame = 0; frame < 2000 && !speech.idle(); ++frame) speech.update(0.1);
  auto const said = out.spoken();
  ASSERT_EQ(said.size(), 1 + 90 - dropped);
  EXPECT_EQ(said.front(), count);
  EXPECT_EQ(said[1], "Bob bets " + std::to_string(dropped) + ".");
  EXPECT_EQ(said.back(), "Bob bets 89.");
  EXPECT_EQ(callbacks.size(), 90u) << "the game's steps all run, in order";
}

TEST_F(HeldLines, AGameThatTellsWhatIsStillTrueSaysItInPlaceOfTheNewest) {
  std::vector<int> callbacks;
  int asked = 0;
  speech.stillTrue = [&](Speech::Owner owner) {
    ++asked;
    return owner == game.owner() ? std::vector<std::string>{"Your turn.", "You have 16."} : std::vector<std::string>{};
  };
  // Within the bound the held lines are said as they were: nothing is asked.
  {
    auto cover = speech.cover(game.owner());
    game.say("Bob bets 1.");
  }
  for (int frame = 0; frame < 100 && !speech.idle(); ++frame) speech.update(0.1);
  EXPECT_EQ(out.spoken(), std::vector<std::string>{"Bob bets 1."});
  EXPECT_EQ(asked, 0);
  {
    auto cover = speech.cover(game.owner());
    for (int n = 0; n < 90; ++n) {
      game.say("Bob bets " + std::to_string(n) + ".");
      game.then([&callbacks, n] { callbacks.push_back(n); });
    }
  }
  for (int frame = 0; frame < 2000 && !speech.idle(); ++frame) speech.update(0.1);
  auto const said = out.spoken();
  ASSERT_EQ(said.size(), 4u) << "one count and what is still true follow the line before";
  EXPECT_EQ(said[1], "90 earlier in the history");
  EXPECT_EQ(said[2], "Your turn.");
  EXPECT_EQ(said[3], "You have 16.");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(callbacks.size(), 90u) << "the game's steps all run, in order";
  EXPECT_TRUE(std::is_sorted(callbacks.begin(), callbacks.end()));
}

// What a cover bounds is what goes stale under it: a text the game was
// telling in order when the cover came (an introduction, a help) goes on
// from the line it cut, whole, with no count; the lines the game queued
// under the cover are bounded, counted after it.
TEST_F(HeldLines, ATextToldInOrderGoesOnFromWhereTheCoverCutIt) {
  for (int n = 0; n < 40; ++n) game.say("The introduction, sentence " + std::to_string(n) + ".");
  speech.update(0.01);
  speech.update(1.5);
  ASSERT_TRUE(speech.saying("The introduction, sentence 0."));
  {
    auto cover = speech.cover(game.owner());
    speech.update(5);
  }
  for (int frame = 0; frame < 4000 && !speech.idle(); ++frame) speech.update(0.1);
  auto said = out.spoken();
  ASSERT_EQ(said.size(), 41u) << "the cut sentence again, then every other";
  EXPECT_EQ(said[1], "The introduction, sentence 0.");
  EXPECT_EQ(said.back(), "The introduction, sentence 39.");

  out.calls.clear();
  for (int n = 0; n < 3; ++n) game.say("The rules, line " + std::to_string(n) + ".");
  {
    auto cover = speech.cover(game.owner());
    for (int n = 0; n < 90; ++n) game.say("Bob bets " + std::to_string(n) + ".");
  }
  for (int frame = 0; frame < 4000 && !speech.idle(); ++frame) speech.update(0.1);
  said = out.spoken();
  ASSERT_GE(said.size(), 5u);
  EXPECT_EQ((std::vector<std::string>(said.begin(), said.begin() + 3)),
            (std::vector<std::string>{"The rules, line 0.", "The rules, line 1.", "The rules, line 2."}));
  EXPECT_TRUE(said[3].ends_with(" earlier in the history")) << said[3];
}

// The steps a cover kept run one a frame once it is gone, not all at once
// (a chip sound for every bet made meanwhile).
TEST_F(HeldLines, KeptStepsRunOneAFrame) {
  std::vector<int> frames;
  int frame = 0;
  {
    auto cover = speech.cover(game.owner());
    for (int n = 0; n < 90; ++n) {
      game.say("Bob bets " + std::to_string(n) + ".");
      game.then([&] { frames.push_back(frame); });
    }
  }
  for (; frame < 4000 && !speech.idle(); ++frame) speech.update(0.1);
  ASSERT_EQ(frames.size(), 90u);
  EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end()) << "two in one frame";
}

}  // namespace
