/*
 * Brings an online client to the state of a player seated at a poker table, by feeding it the
 * server's messages without a network. The constructor connects, logs in, enters the casino and
 * takes the seat in that order, then throws away whatever this left behind. Tests then send views
 * or events in, run frames and read what was sent.
 */
#include "online_fixture.h"

#include "base/paths.h"
#include "frame/menu_screen.h"
#include "games/poker/online.h"
#include "poker_fixture.h"

namespace orv::poker::test {

PokerOnlineTest::PokerOnlineTest() {
  ctx.online = &client;
  client.connect("en");
  transport.opened();
  transport.text(R"({"t":"welcome","server":"test"})");
  client.update(0.01);
  client.receive(R"({"t":"logged_in","name":"Ann","token":"tok"})");
  client.receive(R"({"t":"casino"})");
  seatAt("Bob", {"Bob", "Ann", "Cleo"});
  // Events from signing in are dropped, and the messages sent so far too, so a test meets only
  // what its own table causes.
  net::CasinoEvent event;
  while (client.nextEvent(event)) {
  }
  transport.sent.clear();
  auto parent = std::make_unique<MenuScreen>([] { return std::string("lobby"); }, std::vector<MenuItem>{}, 0);
  lobby = parent.get();
  ctx.screens.push_back(std::move(parent));
}

// Screens go here, while the client and transport they work with still exist; members are
// destroyed only after this body.
PokerOnlineTest::~PokerOnlineTest() {
  ctx.deadline.clear();
  ctx.screens.clear();
  ctx.retired.clear();
}

void PokerOnlineTest::seatAt(std::string const& host, std::vector<std::string> const& players) {
  client.receive(
      nlohmann::json({{"t", "table"}, {"id", 1}, {"game", "poker"}, {"host", host}, {"players", players}}).dump());
  // The replies are drained so the screen does not take them for news.
  net::Reply reply;
  while (client.nextReply(reply)) {
  }
}

Screen& PokerOnlineTest::open() {
  auto made = makePokerOnline(ctx, lobby);
  screen = made.get();
  ctx.push(std::move(made));
  return *screen;
}

std::unique_ptr<PokerTable> PokerOnlineTest::table() {
  auto t = std::make_unique<PokerTable>(true);
  t->start(ctx, IGame::Mode::New);
  return t;
}

// A view is the saved game plus the viewer's seat index and the pause flag.
nlohmann::json PokerOnlineTest::view(Game const& g, int you, bool paused) {
  nlohmann::json v = g.save();
  v["you"] = you;
  v["paused"] = paused;
  return {{"t", "poker_view"}, {"view", v}};
}

Game PokerOnlineTest::game(int hand, int toAct) {
  Game g = poker::test::table({1000, 1000, 1000});
  g.seats[0].name = "Bob";
  g.seats[1].name = "Ann";
  g.seats[2].name = "Cleo";
  deal(g, 0);
  // Without the events of the deal, the view holds only the position. `hand` and `to_act` are set
  // after `deal` so that the caller's values stand.
  g.events.clear();
  g.hand = hand;
  g.to_act = toAct;
  return g;
}

void PokerOnlineTest::receive(nlohmann::json const& m) { transport.message(m); }

void PokerOnlineTest::frame(double seconds) { ctx.update(seconds); }

void PokerOnlineTest::feed(nlohmann::json const& m) {
  receive(m);
  frame();
  drain();
}

// Empties the list, so each message is returned once.
std::vector<nlohmann::json> PokerOnlineTest::sent() {
  std::vector<nlohmann::json> out;
  for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s));
  transport.sent.clear();
  return out;
}

std::vector<std::string> PokerOnlineTest::logged(std::string const& start) const {
  return orv::test::logLines(paths::dataDir() / "debug.txt", start);
}

// Runs speech to its end; a test that must act while something is still being said calls
// `ctx.input` itself.
void PokerOnlineTest::press(Action action, bool repeat) {
  ctx.input(Input{action, true, repeat});
  ctx.input(Input{action, false, false});
  drain();
}

std::string PokerOnlineTest::topTitle() {
  if (ctx.screens.empty()) return {};
  if (auto const* menu = dynamic_cast<MenuScreen const*>(ctx.screens.back().get())) return menu->titleFn();
  return ctx.screens.back()->title(ctx);
}

}  // namespace orv::poker::test
