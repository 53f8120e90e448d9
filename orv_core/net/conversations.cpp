// Private conversations: the "told", "conversations" and "conversation"
// messages, and the contacts and lines the messages view shows. The empty
// name is the casino chat and "#table" the chat of the current table.

#include <limits>
#include <set>

#include "net/fold_name.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {

using nlohmann::json;

namespace {
// contacts() hands this name out, and messagesWith() and conversationLoaded() compare it exactly
// as written before they fold a name for the map.
constexpr char const* kTableContact = "#table";
}  // namespace

// Counts the lines alone, without the list's spare room or the map's node. conversationBytes_ is
// kept in this same unit, so what a line adds when it comes can be taken off when it goes.
std::size_t OnlineClient::linesBytes(std::vector<ChatLine> const& lines) {
  std::size_t n = 0;
  for (ChatLine const& line : lines) n += net::keptBytes(line);
  return n;
}

// The partner is the other end of the message: for one we sent, its "to", otherwise its "from".
// The partner always moves to the front of the list, but the line itself is kept only if that
// conversation is already loaded.
void OnlineClient::handleTold(json const& m) {
  std::string const from = readName(m, "from");
  std::string const to = readName(m, "to");
  std::string const text = readLine(m, "text");
  bool const mine = mineName(from);
  std::string const partner = mine ? to : from;
  std::string const key = foldName(partner);

  // No entry is made for a partner whose lines are not kept: conversationLoaded() would then
  // answer true for a history of this one line.
  if (auto it = conversations.find(key); it != conversations.end()) {
    it->second.push_back(ChatLine{from, text, false});
    conversationBytes_ += net::keptBytes(it->second.back());
    if (it->second.size() > kMaxConversation) {
      // The bytes come off before the erase, while the oldest line still exists.
      conversationBytes_ -= net::keptBytes(it->second.front());
      it->second.erase(it->second.begin());
    }
    boundConversations(key);
  }
  std::int64_t unread = 0;
  std::string folded;
  // The old entry goes and its count is carried over to the new one at the front. Since this comes
  // before the size check, a known partner in a full list pushes nobody out.
  for (auto it = conversationList.begin(); it != conversationList.end(); ++it) {
    foldNameInto(it->name, folded);
    if (folded == key) {
      unread = it->unread;
      conversationList.erase(it);
      break;
    }
  }
  // The list is bounded: the partner heard from longest ago goes.
  if (conversationList.size() >= kMaxConversations) conversationList.pop_back();
  bool const open = key == openPartner;
  // A count the server sent may already be the largest there is.
  if (!mine && !open && unread < std::numeric_limits<std::int64_t>::max()) unread += 1;
  conversationList.insert(conversationList.begin(), ConversationInfo{partner, unread});
  // The "conversation" message that comes back replaces the kept lines and sets the unread count
  // to 0, in handleConversation().
  if (!mine && open) transport.send(json::object({{"t", "conversation"}, {"name", partner}}).dump());
  revision += 1;
  CasinoEvent e;
  e.kind = 3;
  e.who = from;
  e.other = to;
  e.text = text;
  e.mine = mine;
  pushEvent(std::move(e));
}

bool OnlineClient::handleConversation(std::string const& type, json const& m) {
  if (type == "conversations") {
    // Filled aside and moved in at the end, so a reader that throws on a bad item leaves the old
    // list whole.
    std::vector<ConversationInfo> list;
    walkList(
        m, "items",
        [&](json const& e) {
          json const& item = asObject(e);
          list.push_back(ConversationInfo{readName(item, "name"), readI64(item, "unread", 0, kCount)});
        },
        kMaxConversations);
    conversationList = std::move(list);
    revision += 1;
    return true;
  }
  if (type == "conversation") {
    std::string const key = foldName(readName(m, "name"));
    std::vector<ChatLine> lines;
    walkList(m, "messages", [&](json const& e) {
      json const& line = asObject(e);
      lines.push_back(ChatLine{readName(line, "from"), readLine(line, "text"), false});
    });
    // The lines come oldest first, so the cut is made after the walk: stopping the walk at the
    // bound would keep the oldest ones instead.
    keepLast(lines, kMaxConversation);
    keepConversation(key, std::move(lines));
    for (auto& c : conversationList)
      if (foldName(c.name) == key) c.unread = 0;
    revision += 1;
    return true;
  }
  return false;
}

void OnlineClient::keepConversation(std::string const& key, std::vector<ChatLine> lines) {
  // The lines of a bounded number of partners are kept: past it, another
  // partner's (never the open one's) go, to be asked for again when opened.
  if (!conversations.contains(key) && conversations.size() >= kMaxConversations) {
    // The first in key order goes, not the least used. One is enough, since at most one entry is
    // added below.
    for (auto it = conversations.begin(); it != conversations.end(); ++it) {
      if (it->first == openPartner) continue;
      conversationBytes_ -= linesBytes(it->second);
      conversations.erase(it);
      break;
    }
  }
  // linesBytes() does not count spare room, so it is given back here.
  lines.shrink_to_fit();
  // A new key starts as an empty list and takes nothing off the total; for a known key the old
  // lines' bytes come off before they are replaced.
  std::vector<ChatLine>& kept = conversations[key];
  conversationBytes_ -= linesBytes(kept);
  kept = std::move(lines);
  conversationBytes_ += linesBytes(kept);
  boundConversations(key);
}

// Drops whole conversations in key order until the total fits. `keep` and the open partner are
// spared, so the total can stay above the bound when those two alone exceed it.
void OnlineClient::boundConversations(std::string const& keep) {
  for (auto it = conversations.begin(); it != conversations.end() && conversationBytes_ > kMaxConversationBytes;) {
    if (it->first == keep || it->first == openPartner) {
      ++it;
      continue;
    }
    conversationBytes_ -= linesBytes(it->second);
    // The erase gives the next position, which is why the loop's header does not advance.
    it = conversations.erase(it);
  }
}

std::vector<Contact> OnlineClient::contacts() const {
  std::vector<Contact> out;
  out.push_back(Contact{"", 0, false});
  if (atTable) out.push_back(Contact{kTableContact, 0, true});
  // Starting the set with our own name keeps us out of both loops below. Partners come before the
  // other players, so someone in both is shown once, with the unread count.
  std::set<std::string> listed{foldName(ownName)};
  for (auto const& c : conversationList) {
    if (!listed.insert(foldName(c.name)).second) continue;
    out.push_back(Contact{c.name, c.unread, players.contains(c.name)});
  }
  for (auto const& p : players) {
    if (!listed.insert(foldName(p.name)).second) continue;
    out.push_back(Contact{p.name, 0, true});
  }
  return out;
}

// An empty result can mean no lines or lines not loaded yet; conversationLoaded() tells the two
// apart.
std::vector<ChatLine> OnlineClient::messagesWith(std::string const& name) const {
  if (name.empty()) return {casinoChat.begin(), casinoChat.end()};
  if (name == kTableContact) return tableChat;
  auto it = conversations.find(foldName(name));
  return it == conversations.end() ? std::vector<ChatLine>{} : it->second;
}

bool OnlineClient::conversationLoaded(std::string const& name) const {
  if (name.empty() || name == kTableContact) return true;
  return conversations.count(foldName(name)) != 0;
}

// The set has to hold folded names, as only the folded form is looked up.
bool OnlineClient::ignores(std::string const& name) const { return ignored.count(foldName(name)) != 0; }

}  // namespace orv::net
