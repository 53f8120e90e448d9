#include "frame/local_table.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/lang.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Keys of the table: bots, and the keys the games use during play.
constexpr Action kAddBot = actions::AddBot;
constexpr Action kRemoveBot = actions::RemoveBot;
constexpr Action kGameKeys[] = {actions::WhoseTurn, actions::Score, actions::Save, actions::Round};

class LocalTableMenu : public MenuScreen {
 public:
  LocalTableMenu(Context& ctx, LocalGame game, Screen* parent, long long slot)
      : MenuScreen(nullptr, {}, 0), game(std::move(game)), parent(parent), slot(slot) {
    manualPage = this->game.id.starts_with("archery") ? "archery" : this->game.id;
    Context* const c = &ctx;
    titleFn = [this, c] { return title(*c); };
    onBack = [this](Context& ctx) { ctx.popTo(this->parent); };
    build(ctx, 0);
  }

  void build(Context& ctx, std::size_t select) {
    Context* const c = &ctx;
    items.clear();
    items.push_back({[this, c] { return c->lang->get(slot != 0 ? "platform.table_resume" : "platform.table_start"); },
                     [this](Context& ctx) { startTable(ctx); }});
    if (slot == 0 && game.options) {
      items.push_back({[c] { return c->lang->get("platform.table_options"); },
                       [this](Context& ctx) {
                         if (auto options = game.options(ctx)) ctx.push(std::move(options));
                       }});
    }
    items.push_back({[this, c] {
                       return c->lang->format("platform.table_players",
                                              {Arg("n", static_cast<long long>(tablePlayers(*c).size()))});
                     },
                     [this](Context& ctx) { showPlayers(ctx); }});
    items.push_back(
        {[c] { return c->lang->get("platform.table_leave"); }, [this](Context& ctx) { ctx.popTo(parent); }});
    selected = std::min(select, items.size() - 1);
  }

  void enter(Context& ctx, bool back) override {
    // The game's sounds are decoded while the player is at the table.
    if (game.ready) game.ready(ctx);
    if (back) {
      // The game leaves "lastSlot" when it saved the table, so a table just
      // saved continues as that saved table.
      nlohmann::json& stored = ctx.storage->game(game.id);
      if (auto const* last = jsonMember(stored, "lastSlot")) {
        if (auto const value = jsonInt64(*last)) slot = *value;
        stored.erase("lastSlot");
        ctx.storage->save();
      }
      // The game finished and forgot the saved table.
      if (slot != 0 && !findSaved(ctx, game.id, slot)) slot = 0;
      build(ctx, selected);
    }
    MenuScreen::enter(ctx, back);
  }

  void input(Context& ctx, Input const& in) override {
    if (in.down && !in.repeat) {
      if (in.action == kAddBot || in.action == kRemoveBot) {
        changeBots(ctx, in.action == kAddBot);
        return;
      }
      if (std::find(std::begin(kGameKeys), std::end(kGameKeys), in.action) != std::end(kGameKeys)) {
        voice(ctx).sayNow(ctx.lang->get("platform.table_no_game"));
        return;
      }
    }
    MenuScreen::input(ctx, in);
  }

  void help(Context& ctx) override { voice(ctx).sayNow(ctx.lang->get("platform.local_table_help")); }

  std::string title(Context& ctx) override {
    Lang const& lang = *ctx.lang;
    std::string text = lang.format("platform.table_title",
                                   {Arg("name", localPlayerName(ctx)), Arg("game", lang.get(game.id + ".name")),
                                    Arg("n", static_cast<long long>(tablePlayers(ctx).size())),
                                    Arg("max", game.seats)});
    if (auto const* entry = savedEntry(ctx))
      text += savedTableTitle(lang, game.id, game.progress(*entry));
    return text;
  }

  void update(Context& ctx, double seconds) override {
    MenuScreen::update(ctx, seconds);
    // The game opens in the frame after the one that found its sounds
    // ready: the last look at the loader and the game's start would make
    // one long frame together.
    if (opening) {
      opening = false;
      game.open(ctx, this, slot);
    } else if (starting && game.ready(ctx)) {
      starting = false;
      opening = true;
    }
  }

  bool hostsLocally() override { return true; }

 private:
  nlohmann::json const* savedEntry(Context& ctx) const {
    return slot != 0 ? findSaved(ctx, game.id, slot) : nullptr;
  }

  // The stored bot count, limited to the seats beside the player.
  int bots(Context& ctx) const {
    int const most = std::max(0, game.seats - 1);
    return jsonInteger<int>(ctx.storage->game(game.id), "bots", 0, 0, most);
  }

  std::vector<std::string> tablePlayers(Context& ctx) const {
    if (auto const* entry = savedEntry(ctx)) return game.players(ctx, *entry);
    std::vector<std::string> names{localPlayerName(ctx)};
    for (int i = 1, n = bots(ctx); i <= n; ++i) names.push_back("Bot " + std::to_string(i));
    return names;
  }

  void startTable(Context& ctx) {
    if (slot == 0 && bots(ctx) < game.minBots) {
      voice(ctx).sayNow(ctx.lang->format("platform.local_need_bot", {Arg("n", game.minBots)}));
    } else if (game.waitsForSounds && game.ready && !game.ready(ctx)) {
      // The press answers at once; the game opens with the frame that
      // finds its sounds ready.
      starting = true;
      voice(ctx).sayNow(ctx.lang->get("platform.table_loading"));
    } else {
      // The game opens at once, whatever of its sounds is still decoding:
      // what it plays first was asked for first, and a sound wanted before
      // the loader made it is decoded as it is played.
      game.open(ctx, this, slot);
    }
  }

  void showPlayers(Context& ctx) {
    Context* const c = &ctx;
    std::vector<MenuItem> lines;
    for (auto const& name : tablePlayers(ctx)) lines.push_back({[name] { return name; }, nullptr});
    ctx.push(std::make_unique<MenuScreen>([c] { return c->lang->get("platform.table_players_title"); },
                                          std::move(lines), 0));
  }

  void changeBots(Context& ctx, bool add) {
    Lang const& lang = *ctx.lang;
    if (!game.botsAllowed) {
      voice(ctx).sayNow(lang.get("platform.local_no_bots_here"));
      return;
    }
    if (slot != 0) {
      voice(ctx).sayNow(lang.get("platform.local_saved_players"));
      return;
    }
    int const current = bots(ctx);
    int const next = std::clamp(current + (add ? 1 : -1), 0, std::max(0, game.seats - 1));
    if (next == current) {
      voice(ctx).sayNow(lang.get(add ? "platform.local_table_full" : "platform.local_no_bot"));
      return;
    }
    ctx.storage->game(game.id)["bots"] = next;
    ctx.storage->save();
    // The bot that joins is the new highest number, the one that leaves the
    // old highest.
    std::string const bot = "Bot " + std::to_string(add ? next : current);
    voice(ctx).sayNow(lang.format(add ? "platform.table_joined" : "platform.table_parted", {Arg("name", bot)}));
  }

  LocalGame game;
  Screen* parent;
  long long slot;
  // The start was pressed and waits for the game's sounds.
  bool starting = false;
  // The sounds are ready: the game opens with the next frame.
  bool opening = false;
};

}  // namespace

std::string savedPartName(Lang const& lang, std::string const& gameId) {
  // A game no language names the parts of (one only a server knows) says "part".
  std::string const key = gameId + ".saved_part";
  std::string part = lang.get(key);
  if (part == key) part = lang.get("platform.saved_part");
  return part;
}

std::string savedTableTitle(Lang const& lang, std::string const& gameId, long long progress) {
  return " " + lang.format("platform.table_saved_title",
                           {Arg("n", progress), Arg("part", savedPartName(lang, gameId))});
}

std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent) {
  return makeLocalTable(ctx, std::move(game), parent, 0);
}

std::unique_ptr<Screen> makeLocalTable(Context& ctx, LocalGame game, Screen* parent, long long slot) {
  return std::make_unique<LocalTableMenu>(ctx, std::move(game), parent, slot);
}

GameInfo localTableGame(std::string const& id, std::string const& category, std::function<std::unique_ptr<IGame>()> make,
                        LocalGame (*local)()) {
  GameInfo info;
  info.id = id;
  info.make = std::move(make);
  info.online = true;
  info.category = category;
  info.table = [local](Context& ctx, Screen* parent, bool) { return makeLocalTable(ctx, local(), parent); };
  info.saved = [local](Context& ctx, Screen* parent) { return makeLocalSaved(ctx, local(), parent); };
  info.savedToDelete = [local](Context& ctx, Screen* parent) { return makeLocalSavedToDelete(ctx, local(), parent); };
  return info;
}

}  // namespace orv
