/*
 * Stores each game's saved local tables as an array in that game's storage object, and lets the
 * player reopen or delete them from a menu. A record is addressed by its id, not its position, so
 * menu entries and the slot a running table holds keep their meaning when another record is
 * erased. Saving takes two steps: localSaveSlot finds or appends the entry, then the caller fills
 * it and saves the storage. The menu reads the same array and is built anew after a deletion.
 */
#include "frame/saved_games.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/lang.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/local_table.h"
#include "frame/menu_screen.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr Action kDelete = actions::Delete;

long long entryId(nlohmann::json const& entry) { return jsonInteger<long long>(entry, "id", 0); }

// The local calendar day of a moment; nothing when the C library cannot
// place it.
std::optional<std::chrono::sys_days> localDay(long long seconds) {
  std::time_t const t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 arrives as 124, 2 and 5. The local
  // date serves only as a day number, so differences count dates even across a change to summer
  // time.
  return std::chrono::sys_days(std::chrono::year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday);
}

class LocalSavedMenu : public MenuScreen {
 public:
  LocalSavedMenu(Context& ctx, LocalGame game, Screen* parent, bool toDelete)
      : MenuScreen(nullptr, {}, 0), game(std::move(game)), parent(parent), toDelete(toDelete) {
    manualPage = this->game.id.starts_with("archery") ? "archery" : this->game.id;
    Context* const c = &ctx;
    titleFn = [c] { return c->lang->get("platform.saved_title"); };
    // Opened to make room, back goes straight back to the game, as its help
    // says.
    if (toDelete) onBack = [this](Context& ctx) { ctx.popTo(this->parent); };
    build(ctx);
  }

  // Fills items and ids in step, one id per item, because input looks up the id by the selected
  // index. Runs again after a deletion, keeping the selection where it can.
  void build(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Context* const c = &ctx;
    long long const now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    items.clear();
    ids.clear();
    for (auto const& entry : localSavedList(ctx, game.id)) {
      // The others at the table: the local player, listed first, is the
      // one reading the list; alone, nobody is named.
      std::vector<std::string> const names = game.players(ctx, entry);
      std::string joined;
      for (std::size_t i = 1; i < names.size(); ++i) joined += (joined.empty() ? "" : ", ") + names[i];
      long long const days = calendarDaysBetween(jsonInteger<long long>(entry, "when", 0), now);
      std::string const line =
          lang.format("platform.saved_line", {Arg("game", lang.get(game.id + ".name")), Arg("n", game.progress(entry)),
                                                Arg("part", savedPartName(lang, game.id))}) +
          (joined.empty() ? "" : ", " + lang.format("platform.saved_with", {Arg("names", joined)})) + ", " +
          (days <= 0 ? lang.get("platform.saved_today") : lang.format("platform.saved_days", {Arg("n", days)}));
      long long const id = entryId(entry);
      items.push_back({[line] { return line; }, [this, id](Context& ctx) {
                         if (toDelete) {
                           confirmDelete(ctx, id);
                         } else {
                           open(ctx, id);
                         }
                       }});
      ids.push_back(id);
    }
    items.push_back({[c] { return c->lang->get("platform.back"); }, [this](Context& ctx) {
                       if (onBack) {
                         onBack(ctx);
                       } else {
                         ctx.pop();
                       }
                     }});
    ids.push_back(0);
    // The back item is always there, so the subtraction cannot wrap. With three tables and the
    // third selected (index 2), deleting it leaves three items and the selection lands on back.
    selected = std::min(selected, items.size() - 1);
  }

  void input(Context& ctx, Input const& in) override {
    // Key repeats are ignored so that holding the key opens one question, and id 0 keeps the back
    // item from being deleted.
    if (in.action == kDelete && in.down && !in.repeat && ids[selected] != 0) {
      confirmDelete(ctx, ids[selected]);
      return;
    }
    MenuScreen::input(ctx, in);
  }

  void help(Context& ctx) override {
    voice(ctx).sayNow(ctx.lang->get(toDelete ? "platform.saved_room_help" : "platform.local_saved_help"));
  }

 private:
  void open(Context& ctx, long long id) { ctx.replace(makeLocalTable(ctx, game, parent, id)); }

  void confirmDelete(Context& ctx, long long id) {
    Context* const c = &ctx;
    std::string const question =
        ctx.lang->format("platform.saved_delete_confirm", {Arg("line", items[selected].label())});
    std::vector<MenuItem> choices{
        {[c] { return c->lang->get("platform.yes"); }, [this, id](Context& ctx) { remove(ctx, id); }},
        {[c] { return c->lang->get("platform.no"); }, [](Context& ctx) { ctx.pop(); }},
    };
    auto dialog = std::make_unique<MenuScreen>([question] { return question; }, std::move(choices), 1);
    dialog->dialog = true;
    ctx.push(std::move(dialog));
  }

  // Runs from the dialog's yes, with the dialog still on top. If tables remain, the notice and new
  // items are set before the pop, so the menu is up to date when uncovered; if none remain, popTo
  // takes away dialog and menu together.
  void remove(Context& ctx, long long id) {
    Lang const& lang = *ctx.lang;
    localForget(ctx, game.id, id);
    if (!localSavedList(ctx, game.id).empty()) {
      notice = lang.get("platform.saved_deleted");
      build(ctx);
      ctx.pop();
      return;
    }
    // The parent may be a running table instead of a menu; the cast then gives null and no notice
    // is left.
    if (auto* menu = dynamic_cast<MenuScreen*>(parent))
      menu->notice = lang.get("platform.saved_deleted") + " " + lang.get("platform.saved_none");
    ctx.popTo(parent);
  }

  LocalGame game;
  Screen* parent;
  // Opened from a running table: no table is opened from here.
  bool toDelete;
  std::vector<long long> ids;  // per item: the entry's id, 0 for back
};

}  // namespace

nlohmann::json& localSavedList(Context& ctx, std::string const& id) {
  nlohmann::json& list = ctx.storage->game(id)["saved"];
  if (!list.is_array()) list = nlohmann::json::array();
  return list;
}

bool savedListFull(Context& ctx, std::string const& id) {
  return localSavedList(ctx, id).size() >= static_cast<std::size_t>(kMostSavedTables);
}

void saySavedListFull(Context& ctx, Speech::Voice voice, std::string const& id, std::string const& after) {
  // A warning, not an interruption: it covers the game until it has been
  // said, and what the game was saying is said once after it.
  Speech& speech = voice.queue();
  std::shared_ptr<Speech::Cover> cover;
  if (voice.owner().game()) cover = std::make_shared<Speech::Cover>(speech.cover(voice.owner()));
  Speech::Voice const host = speech.as(Speech::Owner::host());
  host.sayNow(ctx.lang->format(id + ".local_too_many", {Arg("n", kMostSavedTables)}));
  host.say(after);
  // The empty callback exists for its capture: it holds the cover until the queue is done with it,
  // behind the warning and the text after it. The shared pointer lets a copyable callback carry
  // it.
  if (cover) host.then([cover] {});
}

// The pointer leads into the array's own storage, so adding or erasing an entry can make it
// invalid.
nlohmann::json* findSaved(Context& ctx, std::string const& id, long long slot) {
  for (auto& entry : localSavedList(ctx, id))
    if (entryId(entry) == slot) return &entry;
  return nullptr;
}

// A slot whose record has since been deleted is not found and gets a new entry under a new id.
nlohmann::json* localSaveSlot(Context& ctx, std::string const& id, long long& slot) {
  if (slot != 0) {
    if (auto* entry = findSaved(ctx, id, slot)) return entry;
  }
  nlohmann::json& list = localSavedList(ctx, id);
  if (list.size() >= static_cast<std::size_t>(kMostSavedTables)) return nullptr;
  long long highest = 0;
  for (auto const& entry : list) highest = std::max(highest, entryId(entry));
  // A damaged file may hold the largest id there is; no id lies above it.
  if (highest == std::numeric_limits<long long>::max()) return nullptr;
  // Ids 3 and 7 give 8, and an empty list gives 1, so 0 stays free to mean no record.
  slot = highest + 1;
  list.push_back(nlohmann::json::object({{"id", slot}}));
  return &list.back();
}

void localForget(Context& ctx, std::string const& id, long long slot) {
  nlohmann::json& list = localSavedList(ctx, id);
  auto const it = std::find_if(list.begin(), list.end(), [slot](auto const& e) { return entryId(e) == slot; });
  if (it != list.end()) list.erase(it);
  // Saves even when nothing matched: forgetRecord relies on this write to store its removal of
  // lastSlot.
  ctx.storage->save();
}

std::string localPlayerName(Context& ctx) { return ctx.lang->get("platform.offline_me"); }

// Compares dates, not elapsed hours: saved at 23:50 and listed at 00:10 counts as one day. If
// either date cannot be had, both moments are cut to whole UTC days instead, so 86399 to 86400
// gives 1 - 0 = 1.
long long calendarDaysBetween(long long then, long long now) {
  auto const from = localDay(then);
  auto const to = localDay(now);
  if (from && to) return (*to - *from).count();
  constexpr long long kDay = 86400;
  return now / kDay - then / kDay;
}

std::unique_ptr<Screen> makeLocalSaved(Context& ctx, LocalGame game, Screen* parent) {
  if (localSavedList(ctx, game.id).empty()) return nullptr;
  return std::make_unique<LocalSavedMenu>(ctx, std::move(game), parent, false);
}

std::unique_ptr<Screen> makeLocalSavedToDelete(Context& ctx, LocalGame game, Screen* parent) {
  if (localSavedList(ctx, game.id).empty()) return nullptr;
  return std::make_unique<LocalSavedMenu>(ctx, std::move(game), parent, true);
}

}  // namespace orv
