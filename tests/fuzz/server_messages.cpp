// The game server's messages, one a line, as the online client receives
// them at a table, with the table menu and the game screens it opens
// listening. The first byte seats the player at a table of one game
// (poker, President, hangman, blackjack, archery); a line "!" followed by
// one byte is the player pressing a key instead.
// Properties: no message escapes the client; every queue and every list
// the server can grow stays within its bound, and so do other players'
// lines waiting in the speech queue; every message the client sends back
// is one the protocol allows (its rules written down apart from the
// client); a message the client cannot read (no JSON object, or no type)
// or refuses changes nothing.

#include <cstddef>
#include <cstdint>

#include "base/json.h"
#include "client_messages.h"
#include "frame/menu_screen.h"
#include "fuzz_support.h"
#include "lobby/table_menu.h"
#include "net/message_reader.h"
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
  for (auto const& [name, lines] : client.conversations) ORV_FUZZ_CHECK(lines.size() <= orv::net::kMaxListItems);
  ORV_FUZZ_CHECK(client.conversations.size() <= OnlineClient::kMaxConversations);
  ORV_FUZZ_CHECK(client.conversationList.size() <= OnlineClient::kMaxConversations);
  ORV_FUZZ_CHECK(client.players.size() <= orv::net::PlayerList::kMaxPlayers);
  ORV_FUZZ_CHECK(client.players.list().size() == client.players.size());
  for (std::size_t size : {client.tables.size(), client.allPlayers.size(), client.friends.size(), client.incoming.size(),
                           client.outgoing.size(), client.reports.size(), client.savedGames.size(),
                           client.ignored.size(), client.leaderboard.rows.size(), client.table.players.size()})
    ORV_FUZZ_CHECK(size <= orv::net::kMaxListItems);
  for (auto const& text : transport.sent) {
    std::string const fault = orv::fuzz::protocolFault(text);
    if (!fault.empty()) {
      std::fprintf(stderr, "the client sent: %s\n", fault.c_str());
      ORV_FUZZ_CHECK(fault.empty());
    }
  }
  transport.sent.clear();
}

// What a message may change of the client, as far as it can be seen.
struct Seen {
  explicit Seen(OnlineClient const& c)
      : status(c.status),
        loggedIn(c.loggedIn),
        atTable(c.atTable),
        replyAwaited(c.replyAwaited),
        events(c.events.size()),
        replies(c.replies.size()),
        gameEvents(c.gameEvents.size()),
        casinoChat(c.casinoChat.size()),
        tableChat(c.tableChat.size()),
        conversations(c.conversations.size()),
        players(c.players.size()),
        tables(c.tables.size()),
        conversationList(c.conversationList.size()),
        allPlayers(c.allPlayers.size()),
        revision(c.revision),
        accounts(c.accounts),
        turnPlayer(c.turnPlayer),
        ownName(c.ownName),
        kickReason(c.kickReason) {}
  bool operator==(Seen const&) const = default;

  orv::net::Status status;
  bool loggedIn;
  bool atTable;
  bool replyAwaited;
  std::size_t events, replies, gameEvents, casinoChat, tableChat, conversations;
  std::size_t players, tables, conversationList, allPlayers;
  std::uint64_t revision;
  std::int64_t accounts;
  std::string turnPlayer, ownName, kickReason;
};

bool unreadable(std::string_view line) {
  auto const m = orv::parseJson(line);
  if (!m.is_object()) return true;
  auto const* t = orv::jsonMember(m, "t");
  return !t || !t->is_string();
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
  checkClient(client, transport);

  // Enough lines to fill the largest queue.
  for (auto const line : orv::fuzz::lines(data + 1, size - 1, OnlineClient::kMaxGameEvents + 100)) {
    if (line.size() == 2 && line[0] == '!') {
      orv::Action const action = static_cast<unsigned char>(line[1]) % 48;
      ctx.input(orv::Input{action, true, false});
      ctx.input(orv::Input{action, false, false});
    } else if (unreadable(line)) {
      Seen const before(client);
      client.receive(std::string(line));
      ORV_FUZZ_CHECK(Seen(client) == before);
      ORV_FUZZ_CHECK(transport.sent.empty());
      continue;
    } else {
      // Read straight away, to see that a message refused changed nothing.
      Seen const before(client);
      auto const refused = client.refused;
      client.receive(std::string(line));
      if (client.refused != refused) ORV_FUZZ_CHECK(Seen(client) == before);
    }
    ctx.update(0.1);
    // Other players' lines never wait longer than the bound: each is at
    // least a fifth of a second.
    std::size_t others = 0;
    for (auto const& item : ctx.speech->queued()) others += item.news() ? 1 : 0;
    ORV_FUZZ_CHECK(static_cast<double>(others) * 0.2 <= orv::Speech::kOthersSeconds);
    w.drain();
    checkClient(client, transport);
  }
  w.clearScreens();
  ctx.online = nullptr;
  return 0;
}
