/*
 * Words the messages view from the client's state: a label for each contact, and a conversation as
 * lines whose level tells notices, the player's own words and those of others apart.
 */
#include "lobby/messages_texts.h"

#include "base/lang.h"
#include "lobby/heard_text.h"
#include "net/fold_name.h"
#include "net/online_client.h"

namespace orv::messages {

std::string contactLabel(Lang const& lang, net::Contact const& contact) {
  // The empty name and "#table" stand for shared chats, so they are tested before the name is used
  // as a player's, and get no presence or unread count.
  if (contact.name.empty()) return lang.get("platform.messages_casino");
  if (contact.name == "#table") return lang.get("platform.messages_table");
  std::string label =
      contact.name + ", " + lang.get(contact.online ? "platform.messages_online" : "platform.messages_not_online");
  if (contact.unread >= 1)
    label += ", " + lang.format("platform.messages_unread", {Arg("n", static_cast<long long>(contact.unread))});
  return label;
}

std::vector<Line> lines(Lang const& lang, net::OnlineClient const* client, std::string const& contact) {
  // Signed out, loading and empty each give one notice of level 0, so the view has at least one
  // line.
  if (!client || !client->loggedIn) return {{0, lang.get("platform.messages_offline")}};
  if (!client->conversationLoaded(contact)) return {{0, lang.get("platform.messages_loading")}};
  std::vector<Line> out;
  std::string const me = net::foldName(client->ownName);
  for (net::ChatLine const& line : client->messagesWith(contact)) {
    // Names are compared folded. If the player's own name is empty, every line counts as someone
    // else's.
    out.push_back({!me.empty() && net::foldName(line.from) == me ? 1 : 2,
                   lang.format("platform.chat_line", {Arg("name", online::heardName(lang, line.from)),
                                                       Arg("text", online::heardLine(lang, line.text))})});
  }
  if (out.empty()) out.push_back({0, lang.get("platform.casino_no_messages")});
  return out;
}

}  // namespace orv::messages
