/*
 * Brings an online client to a table without a network by feeding it the server's messages, then
 * lets a test play both sides. Messages come in through the fake transport or straight into the
 * client, and a frame of the context lets the screens act on them. What the client sends collects
 * in the transport until sent() takes it. The constructor leaves only the lobby's screen up, so a
 * test calls open() before it uses screen or table, which are null until then.
 */
#include "online_fixture.h"

#include "base/log.h"
#include "base/paths.h"
#include "frame/menu_screen.h"
#include "games/blackjack/online.h"
#include "games/online_table_screen.h"

namespace orv::test {

BlackjackOnlineTest::BlackjackOnlineTest() {
  ctx.online = &client;
  client.connect("en");
  transport.opened();
  transport.text(R"({"t":"welcome","server":"test"})");
  client.update(0.01);
  client.receive(R"({"t":"logged_in","name":"Ann","token":"tok"})");
  client.receive(R"({"t":"casino"})");
  seatAt({"Ann", "Bob"});
  net::Reply reply;
  // The replies and events of signing in and sitting down are used up here; otherwise the table
  // would take them as news in its first frame.
  while (client.nextReply(reply)) {
  }
  net::CasinoEvent event;
  while (client.nextEvent(event)) {
  }
  // Forgets what connecting and signing in sent, so the first sent() holds only what the test
  // caused.
  transport.sent.clear();
  auto parent = std::make_unique<MenuScreen>([] { return std::string("lobby"); }, std::vector<MenuItem>{}, 0);
  // Taken before the move, as parent is empty afterwards; the context owns the screen.
  lobby = parent.get();
  ctx.screens.push_back(std::move(parent));
}

// The client and the transport are members of this class and are destroyed before the base's
// context. The screens have to go here, while what they refer to still exists.
BlackjackOnlineTest::~BlackjackOnlineTest() {
  ctx.deadline.clear();
  ctx.screens.clear();
  ctx.retired.clear();
}

void BlackjackOnlineTest::seatAt(std::vector<std::string> const& players, std::vector<std::string> const& spectators) {
  client.receive(nlohmann::json({{"t", "table"},
                                 {"id", 1},
                                 {"game", "blackjack"},
                                 {"host", players.empty() ? "Bob" : players.front()},
                                 {"players", players},
                                 {"spectators", spectators}})
                     .dump());
  net::Reply reply;
  while (client.nextReply(reply)) {
  }
}

BlackjackOnline& BlackjackOnlineTest::open() {
  ctx.push(makeBlackjackOnline(ctx, lobby));
  screen = ctx.screens.back().get();
  // Casting to references makes a wrong screen or table throw at once instead of leaving a null
  // pointer. The table belongs to the screen and goes with it.
  table = &dynamic_cast<BlackjackOnline&>(dynamic_cast<OnlineTableScreen&>(*screen).table());
  return *table;
}

void BlackjackOnlineTest::receive(nlohmann::json const& m) { transport.message(m); }

void BlackjackOnlineTest::receiveText(std::string const& text) { transport.text(text); }

void BlackjackOnlineTest::frame(double seconds) { ctx.update(seconds); }

void BlackjackOnlineTest::feed(nlohmann::json const& m) {
  receive(m);
  frame();
  drain();
}

std::vector<nlohmann::json> BlackjackOnlineTest::sent() {
  std::vector<nlohmann::json> out;
  for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s));
  transport.sent.clear();
  return out;
}

std::vector<std::string> BlackjackOnlineTest::logged(std::string const& start) const {
  return logLines(start);
}

void BlackjackOnlineTest::press(Action action, bool repeat) {
  ctx.input(Input{action, true, repeat});
  // The release follows at once, so the key is not left held for the next press; only the press
  // can carry the repeat flag.
  ctx.input(Input{action, false, false});
  drain();
}

std::string BlackjackOnlineTest::topTitle() {
  if (ctx.screens.empty()) return {};
  if (auto const* menu = dynamic_cast<MenuScreen const*>(ctx.screens.back().get())) return menu->titleFn();
  return ctx.screens.back()->title(ctx);
}

}  // namespace orv::test
