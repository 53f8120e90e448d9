#pragma once
// The local table: the spoken lobby in front of a game played alone on this
// computer. The player hears who sits at the table (themself and bots), adds
// or removes bots, edits the game's options, and starts the game, or resumes
// a table saved earlier. Leave and back return to the parent screen.

#include <memory>

#include "frame/game_registry.h"
#include "frame/local_game.h"
#include "frame/screen.h"

namespace orv {

struct Context;
struct Lang;

// A new table.
std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent);
// The table of the saved entry `slot` (0: a new table).
std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent, long long slot);

// " (saved, hand 3)": the words after a saved table's title, the part it
// reached named as its game names it (a hand, a round, a word).
std::string savedTableTitle(Lang const& lang, std::string const& gameId, long long progress);
// What a game calls the parts a saved table counts ("round", "hand"), the
// same wherever a saved table is named.
std::string savedPartName(Lang const& lang, std::string const& gameId);

// The registry entry of a game with online tables that is played alone at a
// local table (poker, President, hangman, blackjack): `make` makes its game,
// `local` its local-table record, from which its table and the lists of its
// saved tables are made.
GameInfo localTableGame(std::string const& id, std::string const& category, std::function<std::unique_ptr<IGame>()> make,
                        LocalGame (*local)());

}  // namespace orv
