// The voice relay: a voice frame from a seated player goes to the others at
// its table under the sender's name, and back to the sender when the test
// asked for its echo.

#include "support/server/server_state.h"

namespace orv::test {

void GameServer::State::onBinary(Connection& c, std::string const& data) {
  std::lock_guard lock(mutex);
  record(c.number, true, true, data);
  // A voice frame [1, hi, lo, opus...] goes to the others at the table as
  // [1, name length, name, hi, lo, opus...].
  if (data.size() < 4 || data[0] != 1 || !c.table || c.account.size() > 255) return;
  auto const frameFrom = [&](std::string const& name) {
    std::string out(1, '\x01');
    out += static_cast<char>(name.size());
    out += name;
    out += data.substr(1);
    return out;
  };
  std::string const out = frameFrom(c.account);
  for (auto& [n, o] : connections) {
    if (!o->open || o->table != c.table) continue;
    if (o.get() != &c) {
      record(n, false, true, out);
      o->write(true, out);
      continue;
    }
    auto const echo = echoes.find(n);
    if (echo == echoes.end()) continue;
    std::string const back = echo->second.empty() || echo->second.size() > 255 ? out : frameFrom(echo->second);
    record(n, false, true, back);
    o->write(true, back);
  }
}


}  // namespace orv::test
