// Where each person at the table is heard.

#include "net/seat_placement.h"

#include <gmock/gmock.h>

#include <random>

#include "net_fixture.h"

namespace orv::test {
namespace {

using net::lineDistance;
using net::linePan;

// The line runs from -0.8 to 0.8 in equal steps: five names are 1.6 / 4 = 0.4 apart, and three put
// the last at 0.8. A lone name and a name not in the line are both heard in the centre. Names
// match whatever their case, accented letters included.
TEST(LinePlacement, SpreadsTheLineAndMeasuresGaps) {
  std::vector<std::string> const five{"A", "b", "C", "d", "E"};
  float const pans[] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(linePan(five, five[static_cast<std::size_t>(i)]), pans[i], 1e-6);
  EXPECT_FLOAT_EQ(linePan({"A", "B", "C"}, "c"), 0.8f);
  EXPECT_FLOAT_EQ(linePan({"A"}, "A"), 0.0f);
  EXPECT_FLOAT_EQ(linePan(five, "Z"), 0.0f);
  EXPECT_FLOAT_EQ(linePan({"\xC3\x89va", "x", "\xC3\xA9VA"}, "\xC3\xA9va"), -0.8f);  // first occurrence

  // Each place along the line counts 2: one step gives 2, four steps give 8. The listener's own
  // place is 1.5 and not 0, and somebody outside the line is at 5.
  EXPECT_FLOAT_EQ(lineDistance(five, "A", "b"), 2.0f);
  EXPECT_FLOAT_EQ(lineDistance(five, "A", "E"), 8.0f);
  EXPECT_FLOAT_EQ(lineDistance(five, "C", "c"), 1.5f);
  EXPECT_FLOAT_EQ(lineDistance(five, "C", "Z"), 5.0f);
}

class Seats : public NetTest {
 protected:
  // Writes the table straight into the client, with no messages involved. The archery line is left
  // as it was, so a test that wants one sets it itself.
  void seat(std::vector<std::string> players, std::vector<std::string> spectators = {}) {
    client.ownName = "Me";
    client.atTable = true;
    client.table.players = std::move(players);
    client.table.spectators = std::move(spectators);
  }
};

// The n others share the circle equally and the pan is the angle divided by 90. The first sits at
// -180 + 180 / n degrees and each next one 360 / n further on.
TEST_F(Seats, OthersSitAroundACircleStartingAfterMySeat) {
  EXPECT_FLOAT_EQ(client.seatPan("Anyone"), 0.0f);
  EXPECT_FLOAT_EQ(client.seatDistance("Anyone"), 1.5f);

  // Counting from the seat after mine and wrapping round gives C, D, A. With three others the
  // angles are -120, 0 and 120, hence pans of -4/3, 0 and 4/3.
  seat({"A", "me", "C", "D"});
  EXPECT_NEAR(client.seatPan("C"), -4.0 / 3.0, 1e-6);
  EXPECT_NEAR(client.seatPan("d"), 0.0, 1e-6);
  EXPECT_NEAR(client.seatPan("A"), 4.0 / 3.0, 1e-6);
  EXPECT_FLOAT_EQ(client.seatPan("Me"), 0.0f);
  EXPECT_FLOAT_EQ(client.seatPan("Nobody"), 0.0f);

  // Spectators follow the players on the same circle, so S takes the fourth place.
  seat({"Me", "A", "B", "C"}, {"S"});  // four others: -135, -45, 45, 135
  float const pans[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  char const* order[] = {"A", "B", "C", "S"};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(client.seatPan(order[i]), pans[i], 1e-6);
  seat({"A", "B"});  // not seated myself: the circle starts at the first seat
  EXPECT_FLOAT_EQ(client.seatPan("A"), -1.0f);
  EXPECT_FLOAT_EQ(client.seatPan("B"), 1.0f);
}

// The archery line replaces the circle while it is filled. Archers use the row from -0.8 to 0.8;
// everybody else is placed behind at distance 5, where a pan of 2 means 180 degrees, straight
// behind the listener.
TEST_F(Seats, DuringArcheryArchersStandInARowAndOnlookersBehind) {
  seat({"A", "Me", "B"}, {"S"});
  client.archeryLine = {"A", "Me", "B"};
  EXPECT_FLOAT_EQ(client.seatPan("A"), -0.8f);
  EXPECT_FLOAT_EQ(client.seatPan("b"), 0.8f);
  EXPECT_FLOAT_EQ(client.seatPan("S"), 2.0f);
  EXPECT_FLOAT_EQ(client.seatPan("Nobody"), 2.0f);
  // A is one place from me, hence 2, while my own place keeps its 1.5.
  EXPECT_FLOAT_EQ(client.seatDistance("A"), 2.0f);
  EXPECT_FLOAT_EQ(client.seatDistance("Me"), 1.5f);
  EXPECT_FLOAT_EQ(client.seatDistance("S"), 5.0f);

  seat({"A", "Me", "B"}, {"S", "T"});
  client.archeryLine = {"A", "Me", "B"};
  // Two onlookers are set 25 degrees to either side of straight behind: 180 - 25 = 155, divided by
  // 90.
  EXPECT_NEAR(client.seatPan("S"), -155.0 / 90.0, 1e-6);
  EXPECT_NEAR(client.seatPan("T"), 155.0 / 90.0, 1e-6);
}

// Tables drawn at random (repeated names, names spelt in other cases, the
// player anywhere or nowhere, an archery line or none): every person of the
// room is placed at once exactly where seatPan and seatDistance place them.
TEST_F(Seats, PlacingEverybodyAtOnceAgreesWithPlacingEachAlone) {
  // Several entries differ only in case, so lists hold the same person under two spellings as well
  // as plain repeats.
  char const* const names[] = {"Me", "me", "A", "a", "B", "C", "\xC3\x89va", "\xC3\xA9VA", "D"};
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::minstd_rand random(seed);
    // Gives 0 to most names, so empty lists occur, and one name may appear several times in a
    // list.
    auto draw = [&](std::size_t most) {
      std::vector<std::string> list(random() % (most + 1));
      for (auto& n : list) n = names[random() % std::size(names)];
      return list;
    };
    seat(draw(6), draw(6));
    client.archeryLine = random() % 2 ? draw(5) : std::vector<std::string>{};
    std::vector<std::string> people = client.table.players;
    people.insert(people.end(), client.table.spectators.begin(), client.table.spectators.end());
    // The expected order is players, then spectators, without me in any spelling. Repeated names
    // stay, each with an entry of its own.
    std::erase_if(people, [](std::string const& n) { return net::foldName(n) == "me"; });

    auto const places = client.seatPlaces();
    // Must stop the test here, because the loop uses the same index for both lists.
    ASSERT_EQ(places.size(), people.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].name, people[i]);
      EXPECT_FLOAT_EQ(places[i].pan, client.seatPan(people[i]));
      EXPECT_FLOAT_EQ(places[i].distance, client.seatDistance(people[i]));
    }
  }
}

}  // namespace
}  // namespace orv::test
