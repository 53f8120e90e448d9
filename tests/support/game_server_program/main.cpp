// The scripted game server as a program of its own, for tests that run the
// real orvane: prints its address ("ws://127.0.0.1:<port>/") on one line,
// then serves until its standard input ends (after an idle minute it closes
// every connection and accepts no more). Each line of standard input that is
// not empty goes as it stands, one text frame, to the newest connection: a
// person trying the program plays a hostile server by hand.
// Usage: orv_game_server [--tls] [--games] [--crowd N] [--port PORT] [--idle SECONDS] [--forget-sent]
//                        [--account NAME PASSWORD]...
// --forget-sent: what is sent is not kept in the transcript (a flood of
// megabytes fed in by a benchmark).
// --port: serve on that port (a server come back where a client knew it).
// --idle: the idle time-out in place of a minute (a silent client tried by
// hand).
// --crowd: N more players come to the casino and leave it, one every 0.2
// to 0.8 s (a busy evening).
// --games: blackjack tables play one scripted hand, poker tables a
// tournament against one bot of our own engine, and President, hangman and
// archery tables the server's side of those games.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "support/server/blackjack_script.h"
#include "support/server/crowd.h"
#include "support/server/game_server.h"
#include "support/server/poker_dealer.h"
#include "support/server/table_scripts.h"

int main(int argc, char** argv) {
  orv::test::GameServerOptions options;
  // On its own, it goes once nobody has said anything for a minute.
  options.idleTimeout = std::chrono::seconds(60);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--tls") options.tls = true;
    if (std::string_view(argv[i]) == "--port" && i + 1 < argc)
      options.port = static_cast<unsigned short>(std::strtoul(argv[i + 1], nullptr, 10));
    if (std::string_view(argv[i]) == "--forget-sent") options.keepSent = false;
    if (std::string_view(argv[i]) == "--idle" && i + 1 < argc)
      options.idleTimeout = std::chrono::seconds(std::strtoul(argv[i + 1], nullptr, 10));
  }
  orv::test::GameServer server(options);
  for (int i = 1; i + 2 < argc; ++i) {
    if (std::string_view(argv[i]) == "--account") {
      server.addAccount(argv[i + 1], argv[i + 2]);
      i += 2;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--games") continue;
    server.playGame("blackjack", [] { return std::make_shared<orv::test::BlackjackScript>(); });
    server.playGame("poker", [] { return std::make_shared<orv::test::PokerDealer>(orv::poker::Settings{}, 1); });
    orv::test::playPresidentHangmanAndArchery(server);
  }
  std::unique_ptr<orv::test::Crowd> crowd;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--crowd")
      crowd = std::make_unique<orv::test::Crowd>(
          server, orv::test::Crowd::Options{.size = static_cast<int>(std::strtol(argv[i + 1], nullptr, 10))});
  std::printf("%s\n", server.url().c_str());
  if (options.tls) std::printf("%s\n", server.certificateFile().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && server.connectionCount() > 0) server.sendText(line);
  }
  return 0;
}
