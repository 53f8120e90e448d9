// Messages that belong to the table the player sits at: the chat and comings
// and goings of a table, and every game's messages. While the player sits at
// none, a server that sends them is wrong (or hostile): they are refused,
// each kind logged once, so that no stranger's table is heard and nothing
// waits for a game the player never joined.

#include <array>
#include <string_view>

#include "base/log.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {
namespace {

// The kinds, each logged once: three table notices, then the games' prefixes.
constexpr std::array<std::string_view, 8> kKinds = {"table_joined", "table_parted", "table_said", "poker_",
                                                    "president_",   "hangman_",     "bj_",        "archery_"};

int kindOf(std::string_view type) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    bool const prefix = kKinds[i].back() == '_';
    if (prefix ? type.starts_with(kKinds[i]) : type == kKinds[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool OnlineClient::offTable(std::string const& type) {
  if (atTable) return false;
  int const kind = kindOf(type);
  if (kind < 0) return false;
  ++refused;
  unsigned const bit = 1u << kind;
  if ((offTableLogged_ & bit) == 0) {
    offTableLogged_ |= bit;
    log::write("online: \"" + logSafe(type) + "\" refused: the player sits at no table");
  }
  return true;
}

}  // namespace orv::net
