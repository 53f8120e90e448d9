// The host's friends view: four sections of people, the actions that fit a
// player, and carrying one out.

#include <utility>
#include <vector>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "api/views.h"
#include "base/valid_index.h"
#include "frame/form_field.h"
#include "lobby/friends_texts.h"
#include "lobby/online_actions.h"
#include "net/fold_name.h"

namespace {

using orv::api::guarded;
using orv::api::singleText;
using orv::api::textAt;
using orv::api::textOf;
using Line = ApiInstance::FriendLine;

constexpr int kSections = 4;

// The friend's game by its spoken name, or by its id when the language has
// no name for it.
std::string gameOf(orv::Lang const& lang, std::string const& id) {
  // For the id "chess" the key is "chess.name". Getting the key itself back is taken to mean that
  // the language has no such phrase, and the bare id is used.
  std::string const key = id + ".name";
  std::string const name = lang.get(key);
  return name == key ? id : name;
}

// Builds one section's lines: 3 is all accounts, 2 the players present, 1 the requests, and 0 the
// friends. The result is never empty, since a section without people returns one notice line. A
// notice has an empty name, which is how orv_friend_action_count knows that it offers no actions.
std::vector<Line> sectionLines(ApiInstance& h, int section) {
  orv::Lang const& lang = h.lang;
  auto notice = [&](char const* key) { return std::vector<Line>{{"", lang.get(key)}}; };
  // This check must come first, because the client is dereferenced right after it.
  if (!orv::api::signedIn(h)) return notice("platform.friends_not_connected");
  orv::net::OnlineClient const& client = *h.online;
  // Both sides are folded before they are compared, so the player's own entry is left out even if
  // the list spells the name in another form that folds alike.
  std::string const me = orv::net::foldName(client.ownName);
  std::vector<Line> out;
  switch (section) {
    case 3:
      for (auto const& account : client.allPlayers) {
        if (orv::net::foldName(account.name) == me) continue;
        std::string text = account.name + ", " + orv::friends::status(lang, client, account.name);
        if (account.online) text += ", " + lang.get("platform.player_online");
        out.push_back({account.name, std::move(text)});
      }
      // An empty list means "nobody" only once the list has loaded; until then the line says that
      // it is loading. The requests and friends sections make the same distinction with
      // friendsLoaded.
      if (out.empty()) return notice(client.allPlayersLoaded ? "platform.friends_nobody" : "platform.friends_loading");
      return out;
    case 2:
      for (auto const& player : client.players) {
        if (orv::net::foldName(player.name) == me) continue;
        out.push_back({player.name, player.name + ", " + orv::friends::status(lang, client, player.name)});
      }
      if (out.empty()) return notice("platform.friends_nobody");
      return out;
    case 1:
      // Incoming requests come before outgoing ones, each with its own phrase, as both share this
      // section.
      for (auto const& name : client.incoming)
        out.push_back({name, lang.format("platform.friends_request_in", {orv::Arg("name", name)})});
      for (auto const& name : client.outgoing)
        out.push_back({name, lang.format("platform.friends_request_out", {orv::Arg("name", name)})});
      if (out.empty())
        return notice(client.friendsLoaded ? "platform.friends_requests_none" : "platform.friends_loading");
      return out;
    default:
      for (auto const& pal : client.friends)
        out.push_back({pal.name, orv::friends::friendLine(lang, pal, gameOf(lang, pal.game))});
      if (out.empty()) return notice(client.friendsLoaded ? "platform.friends_none" : "platform.friends_loading");
      return out;
  }
}

// Asks the host for a private message to `name` and sends it when the
// player confirms a text.
void writeTo(ApiInstance& h, std::string const& name) {
  orv::Context& ctx = *h.context;
  if (!ctx.showForm) return;
  std::vector<orv::FormField> fields{orv::formField(h.lang, "platform.field_message", orv::FormField::Text)};
  orv::net::OnlineClient* client = h.online.get();
  ctx.showForm(h.lang.format("platform.friends_write_title", {orv::Arg("name", name)}), std::move(fields),
               [client, name](bool ok, std::vector<orv::FormField> answers) {
                 // A cancelled form arrives with ok false and no fields, so both are checked
                 // before the first answer is read. An empty message is dropped without a word.
                 if (ok && !answers.empty() && !answers[0].value.empty()) client->tell(name, answers[0].value);
               });
}

}  // namespace

// Only asks for the two lists. Until they are in, the sections that wait for them show their
// loading notice.
void orv_friends_open(orv_handle* h) {
  if (!h || !orv::api::signedIn(*h)) return;
  guarded("orv_friends_open", [&] {
    h->online->requestFriends();
    h->online->requestAllPlayers();
  });
}

int orv_friends_section_count(void) { return kSections; }

char const* orv_friends_section_name(orv_handle* h, int s) {
  if (!h || !orv::validIndex(s, kSections)) return "";
  return guarded("orv_friends_section_name", "", [&] {
    // The order must match the section numbers in sectionLines, and there must be kSections
    // entries.
    static char const* const keys[] = {"platform.friends_list", "platform.friends_requests", "platform.friends_present",
                                       "platform.friends_all"};
    // Only the section of all accounts carries a number in its name; without a client that number
    // is 0.
    if (s != 3) return singleText(*h, h->lang.get(keys[s]));
    long long const accounts = h->online ? h->online->accounts : 0;
    return singleText(*h, h->lang.format(keys[3], {orv::Arg("n", accounts)}));
  });
}

int orv_friends_line_count(orv_handle* h, int s) {
  if (!h) return 0;
  // A section that is none has no lines, and changes nothing.
  if (s < 0 || s >= orv_friends_section_count()) return 0;
  return guarded("orv_friends_line_count", 0, [&] {
    // Emptied before the new lines are built, so if that throws, the previous section's people are
    // not left behind for orv_friends_line to return.
    h->friendLines.clear();
    // orv_friends_line and orv_friends_line_name read this list, so the host must ask for a
    // section's count before its lines, and again when it changes section.
    h->friendLines = sectionLines(*h, s);
    return static_cast<int>(h->friendLines.size());
  });
}

char const* orv_friends_line(orv_handle* h, int i) { return h ? textAt(h->friendLines, i, &Line::text) : ""; }

char const* orv_friends_line_name(orv_handle* h, int i) { return h ? textAt(h->friendLines, i, &Line::name) : ""; }

int orv_friend_action_count(orv_handle* h, char const* name) {
  if (!h) return 0;
  // A notice line has the name "": its actions are none, never the previous
  // player's.
  h->friendActions.clear();
  h->friendActionLabels.clear();
  if (!name || !*name || !h->online) return 0;
  return guarded("orv_friend_action_count", 0, [&] {
    std::string const player = textOf(name);
    auto actions = orv::friends::actions(*h->online, player, true);
    // The labels are completed in a local list before either member is set. An exception on the
    // way leaves both members empty, and label i belongs to action i.
    std::vector<std::string> labels;
    for (auto action : actions) labels.push_back(orv::friends::label(h->lang, action, player));
    h->friendActionLabels = std::move(labels);
    h->friendActions = std::move(actions);
    return static_cast<int>(h->friendActions.size());
  });
}

// Gives the action's number, or -1 for an index outside the list that orv_friend_action_count last
// filled.
int orv_friend_action_kind(orv_handle* h, int i) {
  auto const* action = h ? orv::api::at(h->friendActions, i) : nullptr;
  return action ? *action : -1;
}

char const* orv_friend_action_label(orv_handle* h, int i) { return h ? textAt(h->friendActionLabels, i) : ""; }

char const* orv_friend_remove_question(orv_handle* h, char const* name) {
  if (!h) return "";
  return guarded("orv_friend_remove_question", "", [&] {
    return singleText(*h, h->lang.format("platform.friend_remove_confirm", {orv::Arg("name", textOf(name))}));
  });
}

// Carries out action i for the named player and returns 1 for Join, 0 for anything else or when
// nothing could be tried. The index refers to the list from the last orv_friend_action_count, so
// that call must have been made for the same name.
int orv_friend_act(orv_handle* h, char const* name, int i) {
  auto const* chosen = h ? orv::api::at(h->friendActions, i) : nullptr;
  if (!chosen || !name || !*name || !h->online || !h->context) return 0;
  // Copied out of the list, since chosen points into friendActions and would dangle if the list
  // were refilled while the action runs.
  int const action = *chosen;
  int const result = action == orv::friends::Join ? 1 : 0;
  guarded("orv_friend_act", [&] {
    std::string const player = textOf(name);
    orv::Context& ctx = *h->context;
    switch (action) {
      case orv::friends::Join:
        // Screen speech is stopped first, so that the name of the game view is not queued behind
        // it; only then does the player move to the friend's table.
        h->speech->stopScreens();
        h->speech->as(orv::Speech::Owner::host()).say(orv::views::name(h->lang, orv::views::gameView));
        // A player without a friend entry gives null here, and no table is joined.
        if (auto const* pal = h->online->friendInfo(player)) orv::online::goToTable(ctx, pal->table);
        return;
      case orv::friends::Remove:
        // The host asked its own question first.
        h->online->friendAction("friend_remove", player);
        return;
      case orv::friends::Message:
        // Returns once the form is asked for; the message itself is sent from the form's
        // completion.
        writeTo(*h, player);
        return;
      default:
        orv::online::doFriendAction(ctx, action, player);
        return;
    }
  });
  return result;
}
