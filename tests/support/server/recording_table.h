#pragma once
// A table of people for a TableGame under test: it records every message
// the game sends, to everybody or to one person.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server/table_game.h"

namespace orv::test {

class RecordingTable : public TableGame::Table {
 public:
  explicit RecordingTable(std::vector<std::string> people) : people(std::move(people)) {}

  std::vector<std::string> players() const override { return people; }
  nlohmann::json options() const override { return tableOptions; }
  void toAll(nlohmann::json const& message) override { sent.push_back({"", message}); }
  void to(std::string const& name, nlohmann::json const& message) override { sent.push_back({name, message}); }

  // What `name` received (messages to everybody included), oldest first.
  std::vector<nlohmann::json> of(std::string const& name) const {
    std::vector<nlohmann::json> out;
    for (auto const& [to, m] : sent)
      if (to.empty() || to == name) out.push_back(m);
    return out;
  }
  std::vector<std::string> typesOf(std::string const& name) const {
    std::vector<std::string> out;
    for (auto const& m : of(name)) out.push_back(m.value("t", ""));
    return out;
  }

  std::vector<std::string> people;
  nlohmann::json tableOptions = nlohmann::json::object();
  std::vector<std::pair<std::string, nlohmann::json>> sent;  // ("" for everybody, message)
};

}  // namespace orv::test
