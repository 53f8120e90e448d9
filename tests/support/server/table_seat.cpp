/*
 * Drives real clients through the steps a player would take, from the main menu to an open game
 * screen. Each step sends one request and then pumps until the client's own state shows the
 * answer, because the next request depends on it; the first wait that times out ends the sequence
 * with false. TableSeat does this for one player with bots, and signInBoth followed by
 * startTogether does it for two, with a wait that has to pump both hosts.
 */
#include "support/server/table_seat.h"

#include <algorithm>
#include <thread>

#include "api/api_instance.h"
#include "frame/context.h"
#include "net/online_client.h"

namespace orv::test {

using namespace std::chrono_literals;

net::OnlineClient& TableSeat::online() const { return *host.handle()->online; }

Context& TableSeat::context() const { return *host.handle()->context; }

// The core advances by 2 ms and the thread sleeps for at least as long, so core time does not run
// ahead of real time.
void TableSeat::pump() {
  host.tick(0.002);
  std::this_thread::sleep_for(2ms);
}

bool TableSeat::until(std::function<bool()> const& done, std::chrono::milliseconds timeout) {
  return server.waitFor(done, timeout, [this] { pump(); });
}

bool TableSeat::sitDown(std::string const& name, std::string const& game, Maker maker, int bots) {
  if (!hostTable(name, game, bots)) return false;
  online().startTable();
  // The screen is made only once the first game message is queued, so it finds that message on
  // opening.
  if (!until([&] { return !online().gameEvents.empty(); })) return false;
  Context& ctx = context();
  ctx.push(maker(ctx, ctx.screens.empty() ? nullptr : ctx.screens.back().get()));
  // Only a plain pointer is kept; the context's stack owns the screen and may drop it at any later
  // pump.
  screen = ctx.screens.back().get();
  return true;
}

bool TableSeat::hostTable(std::string const& name, std::string const& game, int bots) {
  // The welcome screen gives way to the main menu by replacing itself.
  if (!until([&] { return host.display().title == phrase("platform.main_menu"); })) return false;
  server.addAccount(name, "secret");
  online().connect("en");
  if (!until([&] { return online().status == net::Status::Connected; })) return false;
  online().login(name, "secret", false);
  if (!until([&] { return online().loggedIn; })) return false;
  online().createTable(game, 8, false);
  if (!until([&] { return online().atTable; })) return false;
  for (int i = 1; i <= bots; ++i) {
    online().addBot();
    // Bots are added one by one, each awaited: the host counts as a player, so after the second
    // bot the table must show 3.
    if (!until([&] { return online().table.players.size() == static_cast<std::size_t>(1 + i); })) return false;
  }
  return true;
}

bool TableSeat::screenShown() const {
  auto const& screens = context().screens;
  // Compares addresses without following `screen`, so the question may be asked after the screen
  // has been destroyed.
  return std::any_of(screens.begin(), screens.end(), [this](auto const& s) { return s.get() == screen; });
}

bool TableSeat::saidSince(std::size_t from, std::string const& start) const {
  auto const texts = host.textsOf("speak");
  // A `from` beyond the end, as after clearCalls, is cut to the number of texts: 5 with 3 texts
  // searches nothing and gives false.
  return std::any_of(texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end(),
                     [&](std::string const& t) { return t.starts_with(start); });
}

std::string TableSeat::phrase(char const* key) const { return orv_phrase(host.handle(), key); }

std::string TableSeat::opening(char const* key) const {
  std::string const text = phrase(key);
  // "Score: {n}" gives "Score: "; without a brace, find returns npos and the whole phrase is kept.
  return text.substr(0, text.find('{'));
}

bool signInBoth(TableSeat& a, TableSeat& b, BothWait const& wait) {
  if (!wait([&] {
        return a.host.display().title == a.phrase("platform.main_menu") &&
               b.host.display().title == b.phrase("platform.main_menu");
      }))
    return false;
  for (TableSeat* seat : {&a, &b}) {
    std::string const name = seat == &a ? "Ann" : "Bob";
    seat->server.addAccount(name, "secret");
    seat->online().connect("en");
    if (!wait([&] { return seat->online().status == net::Status::Connected; })) return false;
    seat->online().login(name, "secret", false);
    if (!wait([&] { return seat->online().loggedIn; })) return false;
  }
  return true;
}

bool startTogether(TableSeat& a, TableSeat& b, std::string const& game, TableSeat::Maker maker,
                   BothWait const& wait) {
  a.online().createTable(game, 8, false);
  if (!wait([&] { return a.online().atTable; })) return false;
  b.online().joinTable(a.online().table.id, "");
  // Waits for the host's view as well as the guest's, since it is `a` that starts the table and
  // must know of both players.
  if (!wait([&] { return b.online().atTable && a.online().table.players.size() == 2; })) return false;
  a.online().startTable();
  if (!wait([&] { return !a.online().gameEvents.empty() && !b.online().gameEvents.empty(); })) return false;
  for (TableSeat* seat : {&a, &b}) {
    Context& ctx = seat->context();
    // Unlike sitDown, this needs a screen already on each stack, which the main menu awaited in
    // signInBoth provides.
    ctx.push(maker(ctx, ctx.screens.back().get()));
    seat->screen = ctx.screens.back().get();
  }
  return true;
}

}  // namespace orv::test
