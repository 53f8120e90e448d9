#pragma once
// The host's options of an online table: the game's own options menu opened
// over the table's current options, whose validated settings go to the game
// server as the game's "<prefix>_options" message; and the language a hangman
// table gets before its first game when its options name none.

namespace orv {

struct Context;

// Pushes the options menu of the table's game (see tableOptionsFor); the
// table's stored options are read as an object, and anything else (nothing
// stored, text that is no JSON, a value that is no object) as an empty one.
// Nothing for a game without an options row.
void openTableOptions(Context& ctx);

// Before "start_table": a hangman table that is not saved and whose options
// name no language is sent "hangman_options" with the player's language
// ("fr" for French, else "en").
void applyHangmanLanguageDefault(Context& ctx);

}  // namespace orv
