#include "api/views.h"

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "base/lang.h"
#include "frame/context.h"
#include "frame/menu_screen.h"

namespace orv::views {

std::vector<ViewEntry> const& all() {
  static std::vector<ViewEntry> const list{
      {1, 1, "platform.view_game", true, false},
      {2, 2, "platform.view_messages", true, true},
      {3, 3, "platform.view_voice", true, true},
      {4, 4, "platform.view_friends", true, true},
      {5, 5, "platform.view_history", true, false},
      {10, 0, "platform.view_leaderboard", true, false},
  };
  return list;
}

std::string name(Lang const& lang, std::int32_t id) {
  for (ViewEntry const& v : all())
    if (v.id == id) return lang.get(v.nameKey);
  return {};
}

}  // namespace orv::views

namespace {

using orv::api::guarded;
using orv::api::singleText;

orv::views::ViewEntry const* entryAt(int i) { return orv::api::at(orv::views::all(), i); }

// What names the game view as the player comes back to it: "Game" where a
// game is (under its pause or a question too); elsewhere, over a menu, the
// menu's own title (the host's list reads only its rows), and over another
// page nothing, as the page says its own name where the player is.
std::string gameViewName(orv::Context& ctx, std::string game) {
  orv::Screen* const top = ctx.screens.empty() ? nullptr : ctx.screens.back().get();
  if (!top || ctx.game()) return game;
  auto const* menu = dynamic_cast<orv::MenuScreen const*>(top);
  return menu && menu->titleFn ? menu->titleFn() : std::string();
}

}  // namespace

int orv_view_count(void) { return static_cast<int>(orv::views::all().size()); }

int orv_view_number(int i) {
  auto const* v = entryAt(i);
  return v ? v->number : -1;
}

char const* orv_view_name(orv_handle* h, int i) {
  auto const* v = entryAt(i);
  if (!h || !v) return "";
  return guarded("orv_view_name", "", [&] { return singleText(*h, h->lang.get(v->nameKey)); });
}

char const* orv_view_refusal(orv_handle* h, int i) {
  auto const* v = entryAt(i);
  if (!h || !v) return "";
  return guarded("orv_view_refusal", "", [&] {
    std::string const name = h->lang.get(v->nameKey);
    if (!v->ready)
      return singleText(*h, h->lang.format("platform.view_not_yet",
                                           {orv::Arg("n", v->number), orv::Arg("name", name)}));
    if (v->needsOnline && !orv::api::signedIn(*h))
      return singleText(*h, h->lang.format("platform.view_offline",
                                           {orv::Arg("name", name), orv::Arg("online", h->lang.get("platform.online"))}));
    return singleText(*h, {});
  });
}

void orv_view_entered(orv_handle* h, int number) {
  if (!h || !h->context || !h->speech) return;
  guarded("orv_view_entered", [&] {
    for (auto const& v : orv::views::all()) {
      if (v.number != number) continue;
      bool const side = v.id != orv::views::gameView;
      std::string const name = h->lang.get(v.nameKey);
      // The history (5) is a page that is only read.
      h->context->sideViewHelp = v.number == 5 ? "platform.history_view_help" : "platform.side_view_help";
      h->context->viewEntered(side, side ? name : gameViewName(*h->context, name));
      return;
    }
  });
}
