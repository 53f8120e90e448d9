/*
 * Plays a list of steps in order, with a cursor on the first step not yet run. start and message
 * decide whether that step may run; run then carries it out, together with the steps after it that
 * wait for nothing, and sends their messages to the table. One mutex guards the steps, the cursor
 * and the record of received messages, and it is let go before anything is sent.
 */
#include "support/server/blackjack_script.h"

#include <memory>

#include "net/fold_name.h"

namespace orv::test {

using nlohmann::json;

// The empty type marks a step that waits for nothing; the reply ignores its argument and gives the
// same messages each time.
BlackjackScript::Step BlackjackScript::send(std::vector<json> messages) {
  return {{}, [messages](json const&) { return messages; }};
}

BlackjackScript::Step BlackjackScript::after(std::string type, std::vector<json> messages) {
  return {std::move(type), [messages](json const&) { return messages; }};
}

std::vector<BlackjackScript::Step> BlackjackScript::oneHand(std::string const& player, long long balance) {
  json const ten{10, 0}, six{6, 1}, nine{9, 2}, four{4, 3}, seven{7, 0}, two{2, 1};
  // The bet is known only when "bj_bet" comes, but the step for "bj_stand" needs it too. Both
  // replies hold this pointer, so what the first writes the second reads.
  auto const stake = std::make_shared<long long>(10);
  std::vector<Step> steps;
  steps.push_back(send({
      {{"t", "bj_balance"}, {"balance", balance}},
      {{"t", "bj_round"},
       {"hand", 1},
       {"players", {player}},
       {"balances", {{{"player", player}, {"balance", balance}}}}},
      {{"t", "bj_countdown"}, {"seconds", 20}},
  }));
  steps.push_back(
      {"bj_bet", [=](json const& bet) {
         auto const given = bet.find("amount");
         // A bet without a whole number as its amount counts as 10.
         long long const amount = given != bet.end() && given->is_number_integer() ? given->get<long long>() : 10;
         *stake = amount;
         json const hand = json::array({ten, six});
         return std::vector<json>{
             {{"t", "bj_bet"}, {"player", player}, {"amount", amount}, {"balance", balance - amount}},
             {{"t", "bj_deal"},
              {"hand", 1},
              {"players", {{{"player", player}, {"cards", hand}, {"bet", amount}}}},
              {"dealer", nine}},
             {{"t", "bj_turn"}, {"player", player}, {"seconds", 30}, {"hand", 0}, {"cards", hand}, {"hands", 1}},
         };
       }});
  // Steps run strictly in order, so a "bj_stand" sent before the "bj_hit" is recorded but moves
  // nothing.
  steps.push_back(after("bj_hit", {
                                      {{"t", "bj_card"}, {"player", player}, {"hand", 0}, {"card", four}},
                                      {{"t", "bj_turn"}, {"player", player}, {"hand", 0}, {"again", true}},
                                  }));
  steps.push_back({"bj_stand", [=](json const&) {
                     // The stake was taken with the bet; the win pays it back twice.
                     return std::vector<json>{
                         {{"t", "bj_act"}, {"player", player}, {"act", "stand"}, {"hand", 0}},
                         {{"t", "bj_dealer"}, {"hole", seven}},
                         {{"t", "bj_dealer_card"}, {"card", two}},
                         {{"t", "bj_result"},
                          {"dealer", {nine, seven, two}},
                          {"items", {{{"player", player}, {"hand", 0}, {"outcome", "win"}, {"net", *stake}}}},
                          {"balances", {{{"player", player}, {"balance", balance + *stake}}}}},
                         {{"t", "bj_round"}, {"hand", 2}, {"players", {player}}},
                     };
                   }});
  // Only steps that wait are tied to the player; the opening step runs without a sender.
  for (auto& step : steps)
    if (!step.await.empty()) step.from = player;
  return steps;
}

// This only appends: nothing runs until start or a fitting message calls run.
void BlackjackScript::add(Step step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
}

void BlackjackScript::add(std::vector<Step> steps) {
  std::lock_guard lock(mutex_);
  for (auto& s : steps) steps_.push_back(std::move(s));
}

void BlackjackScript::start(Table& table) {
  {
    std::lock_guard lock(mutex_);
    auto const players = table.players();
    // The default hand needs a player's name, which is first known here. At an empty table the
    // script stays without steps.
    if (steps_.empty() && !players.empty()) steps_ = oneHand(players.front());
  }
  // run takes the same mutex, which can't be locked twice by one thread, so the block above ends
  // first. The null stands for no message.
  run(table, nullptr);
}

void BlackjackScript::message(Table& table, std::string const& from, json const& m) {
  {
    std::lock_guard lock(mutex_);
    // Kept before the checks, so messages that fit no step can be read back as well.
    received_.emplace_back(from, m);
    auto const type = m.find("t");
    if (next_ >= steps_.size() || type == m.end() || *type != steps_[next_].await) return;
    std::string const& only = steps_[next_].from;
    // Names are compared folded, and a message of the right type from somebody else leaves the
    // step waiting.
    if (!only.empty() && net::foldName(only) != net::foldName(from)) return;
  }
  run(table, m);
}

void BlackjackScript::run(Table& table, json const& received) {
  // The waited-for step first, then every step that waits for nothing.
  std::vector<json> out;
  {
    std::lock_guard lock(mutex_);
    bool first = true;
    // The first step may be one that waits, since message has already matched it; after it the
    // loop stops at the next step that waits. With steps "bj_bet", none, "bj_hit", a bet runs two
    // of them.
    while (next_ < steps_.size() && (first || steps_[next_].await.empty())) {
      // A start runs only the steps that wait for nothing.
      if (first && received.is_null() && !steps_[next_].await.empty()) break;
      // Steps carried along after a waited-for one are given that same message.
      auto const batch = steps_[next_].reply(received);
      out.insert(out.end(), batch.begin(), batch.end());
      ++next_;
      first = false;
    }
  }
  // Sent from a local list with the mutex released, so that the table's work does not run under
  // the script's lock.
  for (auto const& m : out) table.toAll(m);
}

std::vector<std::pair<std::string, json>> BlackjackScript::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// A script that gets its hand only in start reports 0 before that.
std::size_t BlackjackScript::stepsLeft() const {
  std::lock_guard lock(mutex_);
  return steps_.size() - next_;
}

}  // namespace orv::test
