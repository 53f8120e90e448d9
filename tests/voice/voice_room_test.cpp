// The room: who is heard and where, volumes and mutes with their memory in
// the settings, the state line, and streams that leave while in use.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "base/settings.h"
#include "net/fold_name.h"
#include "voice_fixture.h"

namespace orv::test {
namespace {

using Person = VoiceChat::Person;

// Left and right energy of a mix.
std::pair<double, double> sides(std::vector<float> const& mix) {
  double left = 0, right = 0;
  for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
    left += mix[i] * mix[i];
    right += mix[i + 1] * mix[i + 1];
  }
  return {left, right};
}

class Room : public ::testing::Test {
 protected:
  // Half a second of a tone from `name`, a packet every 10 ms of the mix.
  std::vector<float> hear(std::string const& name) {
    auto const packets = encodeAll(tone(24000, 300.0f));
    std::vector<float> heard;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      rig.voice->receive(serverFrame(name, sequence++, packets[i]));
      auto const block = rig.mix(480);
      heard.insert(heard.end(), block.begin(), block.end());
    }
    return heard;
  }

  VoiceRig rig;
  std::uint16_t sequence = 0;
};

TEST_F(Room, NewPlacesMoveTheSameStreamsWithoutBufferingAgain) {
  rig.voice->setRoom({{"Ann", -1.0f, 1.0f}, {"Bob", 0.0f, 1.0f}});
  rig.heard({"Ann"});
  auto const ann = rig.voice->streams().at("ann");
  auto [left, right] = sides(hear("Ann"));
  EXPECT_GT(left, 10 * right);
  std::uint64_t const buffered = ann->playout->buffered();

  rig.voice->setRoom({{"Ann", 1.0f, 1.0f}, {"Bob", 0.0f, 1.0f}});
  EXPECT_EQ(rig.voice->streams().at("ann"), ann);
  EXPECT_EQ(ann->playout->buffered(), buffered);
  std::tie(left, right) = sides(hear("Ann"));
  EXPECT_GT(right, 10 * left);
  EXPECT_TRUE(rig.voice->inRoom.load());
}

TEST_F(Room, AnEmptyRoomEndsEveryStream) {
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}, {"Bob", 0.0f, 1.0f}});
  rig.heard({"Ann", "Bob"});
  std::weak_ptr<VoiceChat::Stream> const ann = rig.voice->streams().at("ann");
  rig.voice->setRoom({});
  EXPECT_TRUE(rig.voice->streams().empty());
  EXPECT_FALSE(rig.voice->inRoom.load());
  EXPECT_TRUE(ann.expired());
}

TEST_F(Room, NamesThatFoldAlikeAreOnePersonPlacedWhereTheLaterSays) {
  rig.voice->setRoom({{"ann", 0.0f, 1.0f}, {"ANN", -1.0f, 1.0f}});
  rig.heard({"aNn"});
  ASSERT_EQ(rig.voice->streams().size(), 1u);
  auto const first = rig.voice->streams().at("ann");
  EXPECT_EQ(first->name, "ANN");
  auto [left, right] = sides(hear("Ann"));
  EXPECT_GT(left, 10 * right);

  // A stream already in the room stays, however the two are spelt.
  rig.voice->setRoom({{"Ann", -1.0f, 1.0f}, {"aNN", 1.0f, 1.0f}});
  ASSERT_EQ(rig.voice->streams().size(), 1u);
  EXPECT_EQ(rig.voice->streams().at("ann"), first);
  std::tie(left, right) = sides(hear("Ann"));
  EXPECT_GT(right, 10 * left);
}

TEST_F(Room, RememberedChoicesApplyToStreamsMadeLaterWhateverTheCase) {
  rig.voice->remember({{"ann", 50}}, {"bob"});
  rig.voice->setRoom({{"ANN", 0.0f, 1.0f}, {"Bob", 0.0f, 1.0f}, {"Cy", 0.0f, 1.0f}});
  EXPECT_FLOAT_EQ(rig.voice->volume("Ann"), 0.5f);
  EXPECT_FALSE(rig.voice->muted("Ann"));
  EXPECT_TRUE(rig.voice->muted("BOB"));
  EXPECT_FLOAT_EQ(rig.voice->volume("Cy"), 1.0f);
  // Streams already made keep what they have.
  rig.voice->remember({}, {});
  EXPECT_TRUE(rig.voice->muted("Bob"));
  // Nobody outside the room has a volume or a mute.
  EXPECT_FLOAT_EQ(rig.voice->volume("Zoe"), 1.0f);
  EXPECT_FALSE(rig.voice->muted("Zoe"));
  // A muted person is not heard.
  EXPECT_EQ(sides(hear("Bob")).first, 0.0);
}

TEST_F(Room, ChoicesAreKeptInTheSettingsAndOneHundredPercentLeavesNoTrace) {
  Settings settings;
  settings.voiceVolumes = {{"ann", 70}};
  keepVoiceChoices(*rig.voice, settings);
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}, {"Bob", 0.0f, 1.0f}});
  EXPECT_FLOAT_EQ(rig.voice->volume("Ann"), 0.7f);

  rig.voice->setVolume("ANN", 1.0f);
  EXPECT_FALSE(settings.voiceVolumes.count("ann"));
  rig.voice->setVolume("Bob", 0.5f);
  EXPECT_EQ(settings.voiceVolumes.at("bob"), 50);
  rig.voice->setMuted("Bob", true);
  EXPECT_EQ(settings.voiceMuted, std::set<std::string>{"bob"});
  EXPECT_EQ(settings.voiceVolumes.at("bob"), 50);
  rig.voice->setMuted("Bob", false);
  EXPECT_TRUE(settings.voiceMuted.empty());

  // The remembered 100 % still applies to Ann's next stream.
  rig.voice->setRoom({});
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}});
  EXPECT_FLOAT_EQ(rig.voice->volume("Ann"), 1.0f);

  int told = 0;
  rig.voice->choicesChanged = [&](std::string const&, int, bool) { ++told; };
  rig.voice->setMuted("Zoe", true);
  rig.voice->setVolume("Zoe", 0.2f);
  EXPECT_EQ(told, 0);
  Settings::flush();
}

TEST_F(Room, TheStateLineListsThePeopleInFoldedOrderWithWhatTheyHoldBuffered) {
  rig.voice->setRoom({{"Bob", 0.0f, 1.0f}, {"Ann", 0.0f, 1.0f}});
  rig.heard({"Bob", "Ann"});
  std::vector<float> const samples(1920, 0.1f);
  rig.voice->streams().at("ann")->push(samples.data(), 1920);
  EXPECT_EQ(rig.voice->describe(), "voice: 2 in the room, microphone closed; Ann 40 ms; Bob 0 ms");
  rig.voice->setRoom({});
  EXPECT_EQ(rig.voice->describe(), "voice: 0 in the room, microphone closed");
}

// A stream the network thread decodes into when its person leaves lives on
// until the decoding ends, and is then freed on the main thread.
TEST_F(Room, AStreamInUseWhenItsPersonLeavesIsFreedByALaterFrame) {
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}});
  rig.heard({"Ann"});
  std::weak_ptr<VoiceChat::Stream> const ann = rig.voice->streams().at("ann");
  std::atomic<int>& users = rig.voice->streams().at("ann")->users;
  users.fetch_add(1);
  rig.voice->setRoom({});
  EXPECT_EQ(rig.voice->retiredStreams(), 1u);
  rig.voice->update();
  EXPECT_FALSE(ann.expired());
  users.fetch_sub(1);
  rig.voice->update();
  EXPECT_EQ(rig.voice->retiredStreams(), 0u);
  EXPECT_TRUE(ann.expired());
}

// A room of thousands costs names: streams are made only for the voices
// that arrive, at most kMaxStreams at once, and end after a silence; what
// the player chose for a person holds across their streams.
TEST_F(Room, StreamsAreMadeForVoicesThatArriveAtMostABoundAtOnceAndEndAfterASilence) {
  std::vector<Person> crowd;
  for (int i = 0; i < 5000; ++i) crowd.push_back({"Spectator " + std::to_string(i), 0.0f, 1.0f});
  rig.voice->setRoom(crowd);
  rig.voice->update();
  EXPECT_EQ(rig.voice->roomSize(), 5000u);
  EXPECT_TRUE(rig.voice->streams().empty());
  EXPECT_TRUE(rig.voice->inRoom.load());

  rig.voice->setMuted("spectator 7", true);
  rig.voice->setVolume("Spectator 8", 0.5f);
  std::vector<std::string> talkers;
  for (int i = 0; i < 100; ++i) talkers.push_back("Spectator " + std::to_string(i));
  rig.heard(talkers);
  EXPECT_EQ(rig.voice->streams().size(), VoiceChat::kMaxStreams);
  EXPECT_TRUE(rig.voice->streams().at("spectator 7")->muted);
  EXPECT_FLOAT_EQ(rig.voice->streams().at("spectator 8")->volume, 0.5f);

  // The first 8 go on talking; the others fall silent and end.
  auto const packet = encodeAll(tone(480))[0];
  std::weak_ptr<VoiceChat::Stream> const quiet = rig.voice->streams().at("spectator 20");
  for (std::int64_t ms = 0; ms <= VoiceChat::kSilenceMs; ms += 1000) {
    rig.clock.advance(1000);
    for (int i = 0; i < 8; ++i) rig.voice->receive(serverFrame("Spectator " + std::to_string(i), sequence, packet));
    ++sequence;
    rig.voice->update();
  }
  EXPECT_EQ(rig.voice->streams().size(), 8u);
  EXPECT_TRUE(quiet.expired());

  // A voice past the bound is heard once there is room.
  rig.heard({"Spectator 4999"});
  EXPECT_TRUE(rig.voice->streams().count("spectator 4999"));
  EXPECT_TRUE(rig.voice->muted("Spectator 7"));
  EXPECT_EQ(rig.voice->describe().find("Spectator 20 "), std::string::npos);
}

TEST(RoomWithoutSound, StreamsOfAnEngineThatNeverStartedBufferSilently) {
  VoiceRig rig({.start = false});
  rig.voice->setRoom({{"Ann", 0.0f, 1.0f}});
  rig.heard({"Ann"});
  auto const ann = rig.voice->streams().at("ann");
  EXPECT_EQ(ann->sound, nullptr);
  rig.voice->receive(serverFrame("Ann", 0, encodeAll(tone(480))[0]));
  EXPECT_EQ(ann->playout->buffered(), 480u);
  rig.voice->setVolume("Ann", 0.5f);
  rig.voice->setMuted("Ann", true);
  EXPECT_TRUE(rig.voice->muted("Ann"));
  EXPECT_FLOAT_EQ(rig.voice->volume("Ann"), 0.5f);
}

// Rooms drawn at random from names that fold alike, changed again and again:
// who is in the room, and a choice kept by those who stay and taken from
// memory (in whole percent) by those who come back.
TEST(RoomChanges, KeepEachStayersChoiceAndFoldAlikeNamesToOne) {
  VoiceRig rig({.start = false});
  std::vector<std::string> const pool = {"Ann", "ANN", "aNn", "Bob", "bOB", "Cy", "Dee", "Eve", "eve", "Fay", "Gus", "Hal"};
  std::map<std::string, float> chosen;      // a folded name's factor while in the room
  std::map<std::string, int> remembered;    // its percent once set
  std::map<std::string, std::string> room;  // folded name -> name
  for (int seed = 1; seed <= 2000; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<Person> people;
    std::map<std::string, std::string> next;
    for (int n = static_cast<int>(rng() % 14); n > 0; --n) {
      std::string const& name = pool[rng() % pool.size()];
      people.push_back({name, 0.0f, 1.0f});
      next[net::foldName(name)] = name;
    }
    rig.voice->setRoom(people);
    ASSERT_EQ(rig.voice->roomSize(), next.size()) << "seed " << seed;
    for (auto const& name : pool) {
      std::string const key = net::foldName(name);
      ASSERT_EQ(rig.voice->inTheRoom(name), next.count(key) == 1) << "seed " << seed << " " << name;
      if (!next.count(key)) continue;
      float expected = 1.0f;
      if (room.count(key) && chosen.count(key)) {
        expected = chosen[key];
      } else if (remembered.count(key)) {
        expected = static_cast<float>(remembered[key]) / 100.0f;
      }
      ASSERT_FLOAT_EQ(rig.voice->volume(name), expected) << "seed " << seed << " " << name;
      chosen[key] = expected;
    }
    room = next;
    // A choice for one of them, not in whole percent.
    if (!next.empty() && rng() % 2) {
      auto it = next.begin();
      std::advance(it, rng() % next.size());
      float const factor = static_cast<float>(rng() % 1000) / 997.0f;
      rig.voice->setVolume(it->second, factor);
      chosen[it->first] = factor;
      remembered[it->first] = static_cast<int>(std::lround(factor * 100.0f));
    }
  }
}

TEST(RoomChanges, ARoomPastItsBoundKeepsTheFirstNamesOnly) {
  VoiceRig rig({.start = false});
  std::vector<Person> people;
  for (std::size_t i = 0; i < VoiceChat::kMaxRoom + 10; ++i) people.push_back({"p" + std::to_string(i), 0.0f, 1.0f});
  people.push_back({"P0", 1.0f, 1.0f});  // after the bound: not read
  rig.voice->setRoom(people);
  EXPECT_EQ(rig.voice->roomSize(), VoiceChat::kMaxRoom);
  EXPECT_TRUE(rig.voice->inTheRoom("p" + std::to_string(VoiceChat::kMaxRoom - 1)));
  EXPECT_FALSE(rig.voice->inTheRoom("p" + std::to_string(VoiceChat::kMaxRoom)));
}

}  // namespace
}  // namespace orv::test
