#pragma once
// What a scripted table game sends in one step, in order, each message to
// one person or to everybody at the table; the steps are plain values, so a
// test reads them without a server.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server/table_game.h"

namespace orv::test {

struct TableMessage {
  std::string to;  // empty: everybody at the table
  nlohmann::json message;
};

inline TableMessage toAll(nlohmann::json message) { return {"", std::move(message)}; }

inline void deliver(TableGame::Table& table, std::vector<TableMessage> const& messages) {
  for (auto const& [to, message] : messages) {
    if (to.empty()) {
      table.toAll(message);
    } else {
      table.to(to, message);
    }
  }
}

}  // namespace orv::test
