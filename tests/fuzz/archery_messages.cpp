// The game server's archery messages ("archery_start", "_round", "_turn",
// "_drawing", "_shot", "_out", "_saved", "_end", "_place"), one a line, as
// the online client receives them at an archery table with the match
// screen listening; a line "!" followed by one byte is the player pressing
// a key instead.
// Properties: a message is queued whole as the one translation gives it,
// or not at all when a member has the wrong type; the turn and the line-up
// follow the messages; the queues stay within their caps; every message the
// client sends back is one the protocol allows.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/json.h"
#include "client_messages.h"
#include "frame/menu_screen.h"
#include "fuzz_support.h"
#include "lobby/table_menu.h"
#include "net/archery_event.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace {

using orv::net::GameEvent;
using orv::net::OnlineClient;

bool same(GameEvent const& a, GameEvent const& b) {
  if (a.ranking.size() != b.ranking.size() || a.standings.size() != b.standings.size()) return false;
  for (std::size_t i = 0; i < a.ranking.size(); ++i)
    if (a.ranking[i].name != b.ranking[i].name || a.ranking[i].total != b.ranking[i].total) return false;
  for (std::size_t i = 0; i < a.standings.size(); ++i) {
    auto const& x = a.standings[i];
    auto const& y = b.standings[i];
    if (x.name != y.name || x.total != y.total || x.roundScore != y.roundScore || x.alive != y.alive) return false;
  }
  return a.type == b.type && a.player == b.player && a.names == b.names && a.round == b.round &&
         a.requirement == b.requirement && a.arrow == b.arrow && a.points == b.points &&
         a.roundScore == b.roundScore && a.total == b.total &&
         (a.start == b.start || (a.start != a.start && b.start != b.start)) && a.direction == b.direction &&
         a.flag == b.flag && a.resumed == b.resumed && a.timeout == b.timeout && a.best == b.best &&
         a.week == b.week && a.all == b.all;
}

// The translation of an archery message, nothing for a refused one or for
// a line that is no archery message.
std::optional<GameEvent> expected(std::string const& line, bool& archery) {
  archery = false;
  auto const m = orv::net::parseMessage(line);
  auto const* t = m.is_object() ? orv::jsonMember(m, "t") : nullptr;
  if (!t || !t->is_string()) return std::nullopt;
  std::string const type = t->get<std::string>();
  if (!type.starts_with("archery_")) return std::nullopt;
  archery = true;
  try {
    return orv::net::archeryEvent(type, m);
  } catch (orv::net::MessageError const&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  auto& w = orv::fuzz::world();
  auto& ctx = w.ctx;
  orv::fuzz::FuzzTransport transport;
  OnlineClient client(transport);
  ctx.online = &client;

  orv::fuzz::signIn(transport, client);
  client.receive(R"({"t":"casino","players":[{"name":"Ann"},{"name":"Bob"}]})");
  client.receive(
      R"({"t":"table","id":1,"game":"archery","host":"Bob","players":["Bob","Ann"],"max":8,"playing":true})");
  auto lobby = std::make_unique<orv::MenuScreen>([] { return std::string("lobby"); }, std::vector<orv::MenuItem>{}, 0);
  auto* parent = lobby.get();
  ctx.push(std::move(lobby));
  ctx.push(orv::makeTableMenu(ctx, parent));
  w.drain();

  for (auto const view : orv::fuzz::lines(data, size, OnlineClient::kMaxGameEvents + 100)) {
    if (view.size() == 2 && view[0] == '!') {
      orv::Action const action = static_cast<unsigned char>(view[1]) % 48;
      ctx.input(orv::Input{action, true, false});
      ctx.input(orv::Input{action, false, false});
    } else {
      std::string const line(view);
      bool archery = false;
      auto const event = expected(line, archery);
      bool const seated = client.atTable && client.status == orv::net::Status::Connected;
      std::size_t const before = client.gameEvents.size();
      client.receive(line);
      if (archery && seated) {
        if (event) {
          ORV_FUZZ_CHECK(!client.gameEvents.empty() && same(client.gameEvents.back(), *event));
          ORV_FUZZ_CHECK(client.gameEvents.size() == std::min(before + 1, OnlineClient::kMaxGameEvents));
          if (event->type == "archery_turn") ORV_FUZZ_CHECK(client.turnPlayer == event->player);
          if (event->type == "archery_start") ORV_FUZZ_CHECK(client.archeryLine == event->names);
          if (event->type == "archery_end" || event->type == "archery_saved")
            ORV_FUZZ_CHECK(client.archeryLine.empty() && client.turnPlayer.empty());
        } else {
          ORV_FUZZ_CHECK(client.gameEvents.size() == before);
        }
      }
    }
    ctx.update(0.1);
    w.drain();
    ORV_FUZZ_CHECK(client.gameEvents.size() <= OnlineClient::kMaxGameEvents);
    ORV_FUZZ_CHECK(client.events.size() <= OnlineClient::kMaxEvents);
    ORV_FUZZ_CHECK(client.replies.size() <= OnlineClient::kMaxReplies);
    for (auto const& text : transport.sent) {
      std::string const fault = orv::fuzz::protocolFault(text);
      if (!fault.empty()) std::fprintf(stderr, "the client sent: %s\n", fault.c_str());
      ORV_FUZZ_CHECK(fault.empty());
    }
    transport.sent.clear();
  }
  w.clearScreens();
  ctx.online = nullptr;
  return 0;
}
