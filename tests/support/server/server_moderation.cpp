// Moderation by an admin: warnings, mutes, kicks and bans of a player
// (told to the player when online, confirmed to the admin), and the
// players' reports.

#include "support/server/server_state.h"

namespace orv::test {

// "warn", "mute" (for 0 minutes: an unmute), "kick", "ban" and "unban".
void GameServer::State::moderate(Request const& r) {
  std::string const& type = r.type;
  json const& m = r.m;
  if (!r.mine->admin) return accountError(r.c, "not_admin");
  if (Connection* target = byName(r.name)) {
    if (type == "kick" || type == "ban") {
      json kicked = {{"t", "kicked"}, {"reason", type == "ban" ? "banned" : "kicked"}};
      if (type == "ban") kicked["days"] = number(m, "days");
      sendTo(*target, kicked);
      target->closeWith(1000, "kicked");
    } else if (type != "unban") {
      sendTo(*target, {{"t", type == "warn" ? "warned" : "muted"}, {"by", r.c.account}, {"name", r.name},
                       {"text", text(m, "text")}, {"minutes", number(m, "minutes")}});
    }
  }
  json answer = {{"t", "moderated"}, {"name", r.name}, {"what", type}};
  if (type == "mute") {
    answer["minutes"] = number(m, "minutes");
    if (number(m, "minutes") == 0) answer["what"] = "unmute";
  }
  if (type == "ban") answer["days"] = number(m, "days");
  sendTo(r.c, answer);
}

void GameServer::State::listReports(Request const& r) {
  if (!r.mine->admin) return accountError(r.c, "not_admin");
  sendTo(r.c, {{"t", "reports"}, {"items", reports}});
}

}  // namespace orv::test
