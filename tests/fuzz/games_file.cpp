// "games.json" as the program reads it at start, and every game's saved
// tables in it: each game's saved-tables list describes them, each game's
// rules engine reads its record the way its table resumes it, and the first
// saved table of each game is opened through the game's local-table record,
// with the game list filled as the program fills it at start.
// Properties: a file that is not an object changes nothing, and one that is
// not JSON at all is kept aside as "games.json.bad"; the storage
// and each record that was read survive save -> load -> save unchanged; a
// record a game refuses leaves its engine as it was. Blackjack reads any
// record without refusing it, so its record is checked through its table:
// the table it resumes saves a record that resumes to the same record.

#include <cstddef>
#include <cstdint>

#include "base/json.h"
#include "base/paths.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "fuzz_support.h"
#include "games/archery/archery_table.h"
#include "games/archery/match_state.h"
#include "games/blackjack/local_game.h"
#include "games/blackjack/table.h"
#include "games/hangman/game.h"
#include "games/hangman/local_game.h"
#include "games/poker/game.h"
#include "games/poker/local_game.h"
#include "games/president/engine.h"
#include "games/president/local_game.h"

namespace {

using nlohmann::json;
using orv::jsonMember;
using orv::fuzz::World;

constexpr std::size_t kRecordsPerGame = 3;

bool validText(json const& j) {
  try {
    (void)j.dump();
    return true;
  } catch (json::type_error const&) {
    return false;
  }
}

// record -> "table" -> "game" (the card games), or null.
json const* tableGame(json const& record) {
  auto const* table = jsonMember(record, "table");
  return table ? jsonMember(*table, "game") : nullptr;
}

// Each engine's snapshot read back gives the same snapshot.
void pokerRecord(json const& record) {
  auto const* saved = tableGame(record);
  if (!saved) return;
  orv::poker::Game game;
  json const fresh = game.save();
  if (!game.load(*saved)) {
    ORV_FUZZ_CHECK(game.save() == fresh);
    return;
  }
  json const first = game.save();
  orv::poker::Game again;
  ORV_FUZZ_CHECK(again.load(first));
  ORV_FUZZ_CHECK(again.save() == first);
}

void presidentRecord(json const& record) {
  auto const* saved = tableGame(record);
  if (!saved) return;
  orv::president::Game game;
  game.load(*saved);
  json const first = game.save();
  orv::president::Game again;
  again.load(first);
  ORV_FUZZ_CHECK(again.save() == first);
}

void hangmanRecord(json const& record) {
  auto const* saved = tableGame(record);
  if (!saved) return;
  orv::hangman::Game game;
  json const fresh = game.save();
  if (!game.load(*saved)) {
    ORV_FUZZ_CHECK(game.save() == fresh);
    return;
  }
  json const first = game.save();
  orv::hangman::Game again;
  ORV_FUZZ_CHECK(again.load(first));
  ORV_FUZZ_CHECK(again.save() == first);
}

void archeryRecord(json const& match) {
  json const first = orv::archery::saveMatch(orv::archery::loadMatch(match));
  ORV_FUZZ_CHECK(orv::archery::saveMatch(orv::archery::loadMatch(first)) == first);
}

// The saved blackjack table resumed by a table, saved again by it, and that
// record resumed and saved once more: the two records agree. The storage
// of the game is as it was afterwards.
void blackjackRecord(World& w, json const& entry) {
  long long const slot = orv::jsonInteger<long long>(entry, "id", 0);
  if (slot <= 0) return;
  json& stored = w.storage.game("blackjack");
  json const kept = stored;
  auto const resave = [&](json const& table) {
    w.storage.game("blackjack")["open"] = {{"slot", slot}, {"table", table}};
    json out;
    {
      orv::BlackjackGame game;
      game.start(w.ctx, orv::IGame::Mode::New);
      game.writeSave(w.ctx);
      if (auto const* again = orv::findSaved(w.ctx, "blackjack", slot)) {
        if (auto const* t = jsonMember(*again, "table")) out = *t;
      }
      // Nothing queued may outlive the table it calls back into.
      w.clearScreens();
    }
    return out;
  };
  json const* table = jsonMember(entry, "table");
  json const first = resave(table ? *table : json::object());
  ORV_FUZZ_CHECK(first.is_object());
  ORV_FUZZ_CHECK(resave(first) == first);
  w.storage.game("blackjack") = kept;
}

struct Entry {
  orv::LocalGame game;
  void (*record)(json const&);
  void (*tableRecord)(World&, json const&) = nullptr;
};

// The saved tables of one game: described by its list, read by its engine,
// the first one opened and played for a few frames.
void savedTables(World& w, Entry const& e) {
  auto& ctx = w.ctx;
  json const* list = jsonMember(w.storage.game(e.game.id), "saved");
  if (!list || !list->is_array() || list->empty()) return;
  // A copy: checking a record may rewrite the game's storage.
  json const copy = *list;
  json const* saved = &copy;
  long long firstSlot = 0;
  std::size_t seen = 0;
  for (auto const& entry : *saved) {
    if (seen++ == kRecordsPerGame) break;
    if (e.record) {
      e.record(entry);
    } else if (e.tableRecord) {
      e.tableRecord(w, entry);
    } else if (auto const* match = jsonMember(entry, "match")) {
      archeryRecord(*match);
    }
    if (firstSlot == 0) firstSlot = orv::jsonInteger<long long>(entry, "id", 0);
  }

  auto parent = std::make_unique<orv::MenuScreen>([] { return std::string("table"); }, std::vector<orv::MenuItem>{}, 0);
  auto* table = parent.get();
  ctx.push(std::move(parent));
  if (auto list = orv::makeLocalSaved(ctx, e.game, table)) ctx.push(std::move(list));
  w.drain();
  ctx.popTo(table);
  if (firstSlot != 0) {
    e.game.open(ctx, table, firstSlot);
    for (int i = 0; i < 5; ++i) {
      ctx.update(0.25);
      w.drain();
    }
  }
  w.clearScreens();
}

std::vector<Entry> const& entries() {
  static std::vector<Entry> const all{
      {orv::pokerLocalGame(), pokerRecord},
      {orv::presidentLocalGame(), presidentRecord},
      {orv::hangmanLocalGame(), hangmanRecord},
      {orv::blackjackLocalGame(), nullptr, blackjackRecord},
      {orv::archeryLocalGame("archery"), nullptr},
      {orv::archeryLocalGame("archery_intermediate"), nullptr},
      {orv::archeryLocalGame("archery_advanced"), nullptr},
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  World& w = orv::fuzz::world();
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  orv::fuzz::clearData();
  orv::fuzz::writeFile(orv::paths::dataDir() / "games.json", bytes);

  // What the storage held before stays when the file is no object.
  json const before = {{"poker", {{"bots", 2}}}};
  w.storage.games = before;
  w.storage.load();
  if (!orv::parseJson(bytes).is_object()) ORV_FUZZ_CHECK(w.storage.games == before);

  // save -> load: the same storage (from the second round when the file
  // held text that is not UTF-8, which is written replaced).
  json const loaded = w.storage.games;
  w.storage.save();
  orv::Storage again;
  again.load();
  // A file that is not JSON at all was kept aside by that save.
  bool const damaged = !bytes.empty() && orv::parseJson(bytes).is_discarded();
  auto const bad = orv::paths::dataDir() / "games.json.bad";
  ORV_FUZZ_CHECK(std::filesystem::exists(bad) == damaged);
  if (damaged) ORV_FUZZ_CHECK(orv::fuzz::readFile(bad) == bytes);
  if (validText(loaded)) {
    ORV_FUZZ_CHECK(again.games == loaded);
  } else {
    json const second = again.games;
    again.save();
    orv::Storage third;
    third.load();
    ORV_FUZZ_CHECK(third.games == second);
  }

  for (auto const& e : entries()) savedTables(w, e);
  // The autosaved match of each archery level resumes through its own entry.
  for (char const* level : {"archery", "archery_intermediate", "archery_advanced"}) {
    if (auto const* progress = jsonMember(w.storage.game(level), "progress")) {
      if (auto const* match = jsonMember(*progress, "match")) archeryRecord(*match);
    }
  }
  return 0;
}
