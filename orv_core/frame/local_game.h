#pragma once
// What a game tells the local table in front of it: its seats, the bots it
// needs and takes, and the functions that make its options menu, start a new
// or saved table, and describe a saved table.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orv {

struct Context;
class MenuScreen;
class Screen;

struct LocalGame {
  // The registry's game id, also the key of the game's storage object.
  std::string id;
  // Seats at the table, the local player's included.
  std::int32_t seats = 1;
  // Bots needed before a new table may start.
  std::int32_t minBots = 0;
  bool botsAllowed = false;
  // The game's options menu over its stored options; empty when it has none.
  std::function<std::unique_ptr<Screen>(Context&)> options;
  // Starts the game, a new one for slot 0, else the saved table with that
  // id, and pushes its screen with `table` as the parent.
  std::function<void(Context&, MenuScreen* table, long long slot)> open;
  // How far a saved table has come (a hand, round or word number, 1 or more).
  std::function<long long(nlohmann::json const& entry)> progress;
  // Starts making the game's sounds ready ahead (what its opening plays
  // first) and tells whether they are; the table asks when it opens. The
  // start waits for none of them, but with `waitsForSounds`. Empty for a
  // game with none.
  std::function<bool(Context&)> ready;
  // The game builds its world from its sounds as it opens (an archery
  // match): a start answers ("Loading…") and opens it with the frame that
  // finds them ready, so that no frame decodes them.
  bool waitsForSounds = false;
  // The names at a saved table, the local player's first.
  std::function<std::vector<std::string>(Context&, nlohmann::json const& entry)> players;
};

// What the games' records share.
// The options menu a record opens: the game's menu over its stored
// `options`, which hands the edited ones to `keep`.
using LocalOptionsMenu = std::function<std::unique_ptr<Screen>(
    Context&, nlohmann::json const& options, std::function<void(Context&, nlohmann::json const&)> keep)>;
// The record of the game `id`: `seats` seats (the player's included; more
// than one seats bots), `minBots` bots before a new table starts, the
// options menu `menu` over the stored options, which keeps what it edits,
// and the opening of a new or saved table. The game adds how its sounds are
// made ready and how its saved tables read.
LocalGame localGameRecord(std::string const& id, std::int32_t seats, std::int32_t minBots, LocalOptionsMenu menu);
// The `progress` of a game that saves its engine as "table" -> "game": that
// game's count `key` (a hand, round or word number), 1 when it is missing.
std::function<long long(nlohmann::json const& entry)> savedGameCount(std::string key);
// The names at a saved table whose game lists its "seats" with the player's
// first: the local player, then the bots' names; `leaveOut` leaves out the
// bots marked "out".
std::vector<std::string> savedSeatNames(Context& ctx, nlohmann::json const& entry, bool leaveOut);
// The `open` of the game `id`'s record: hands the saved table `slot` to the
// game's start as the storage's "open" ({"slot", "table"}; slot 0, or an id
// that is no longer listed, starts a new game) and pushes the game's screen
// with `table` as its parent. The storage is not written here.
std::function<void(Context&, MenuScreen* table, long long slot)> openLocalGame(std::string id);
// The `ready` of a game whose sounds are the small files of one folder of
// the sounds ("Poker"): the folder decoded ahead, in every form it plays.
std::function<bool(Context&)> folderSoundsReady(std::string folder);
// The game's stored "options", an empty object when there are none.
nlohmann::json localOptions(Context& ctx, std::string const& id);
// What the game's options menu does with the edited options: stores them as
// the game's "options" and saves the storage.
std::function<void(Context&, nlohmann::json const&)> keepLocalOptions(std::string id);

}  // namespace orv
