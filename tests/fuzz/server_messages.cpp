// The game server's messages, one a line, as the online client receives
// them at a table, with the table menu and the game screens it opens
// listening. The first byte seats the player at a table of one game
// (poker, President, hangman, blackjack, archery); a line "!" followed by
// one byte is the player pressing a key instead.
// Properties: no message escapes the client; every queue stays within its
// cap; every message the client sends back is a JSON object with a type.

#include <cstddef>
#include <cstdint>

#include "base/json.h"
#include "frame/menu_screen.h"
#include "fuzz_support.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"

namespace {

using orv::net::OnlineClient;

char const* const kGames[] = {"poker", "president", "hangman", "blackjack", "archery"};

void checkClient(OnlineClient const& client, orv::fuzz::FuzzTransport& transport) {
  ORV_FUZZ_CHECK(client.events.size() <= OnlineClient::kMaxEvents);
  ORV_FUZZ_CHECK(client.replies.size() <= OnlineClient::kMaxReplies);
  ORV_FUZZ_CHECK(client.gameEvents.size() <= OnlineClient::kMaxGameEvents);
  ORV_FUZZ_CHECK(client.casinoChat.size() <= OnlineClient::kMaxCasinoChat);
  ORV_FUZZ_CHECK(client.tableChat.size() <= OnlineClient::kMaxTableChat);
  for (auto const& [name, lines] : client.conversations) ORV_FUZZ_CHECK(lines.size() <= OnlineClient::kMaxConversation);
  for (auto const& text : transport.sent) {
    auto const m = orv::parseJson(text);
    ORV_FUZZ_CHECK(m.is_object());
    auto const* type = orv::jsonMember(m, "t");
    ORV_FUZZ_CHECK(type && type->is_string() && !type->get_ref<std::string const&>().empty());
  }
  transport.sent.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  auto& w = orv::fuzz::world();
  auto& ctx = w.ctx;
  orv::fuzz::FuzzTransport transport;
  OnlineClient client(transport);
  ctx.online = &client;

  orv::fuzz::signIn(transport, client);
  client.receive(R"({"t":"casino","players":[{"name":"Ann"},{"name":"Bob"},{"name":"Cleo"}]})");
  client.receive(nlohmann::json({{"t", "table"},
                                 {"id", 1},
                                 {"game", kGames[data[0] % std::size(kGames)]},
                                 {"host", "Bob"},
                                 {"players", {"Bob", "Ann", "Cleo"}},
                                 {"max", 6},
                                 {"playing", true}})
                     .dump());
  auto lobby = std::make_unique<orv::MenuScreen>([] { return std::string("lobby"); }, std::vector<orv::MenuItem>{}, 0);
  auto* parent = lobby.get();
  ctx.push(std::move(lobby));
  ctx.push(orv::makeTableMenu(ctx, parent));
  w.drain();

  for (auto const line : orv::fuzz::lines(data + 1, size - 1)) {
    if (line.size() == 2 && line[0] == '!') {
      orv::Action const action = static_cast<unsigned char>(line[1]) % 48;
      ctx.input(orv::Input{action, true, false});
      ctx.input(orv::Input{action, false, false});
    } else {
      transport.text(line);
    }
    ctx.update(0.1);
    w.drain();
    checkClient(client, transport);
  }
  w.clearScreens();
  ctx.online = nullptr;
  return 0;
}
