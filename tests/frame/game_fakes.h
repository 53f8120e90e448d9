#pragma once
// Doubles for the tests of the game frame: a game that counts what the game
// screen asks of it, a menu that counts its entries, local-table descriptors
// shaped like the real games', and a fixture with game storage and the
// phrases whose arguments the tests read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/storage.h"
#include "frame/display.h"
#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/local_game.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "speech/speech.h"

namespace orv::test {

// What a FakeGame was asked, and how it answers. Shared with the game, which
// may outlive the test's own members inside the context.
struct GameCalls {
  int start = 0, input = 0, update = 0, pause = 0, resume = 0, help = 0, save = 0, farewell = 0;
  IGame::Mode mode = IGame::Mode::Continue;
  bool destroyed = false;

  std::string goodbye;   // queued by farewell when not empty
  std::string question;  // quitQuestion's answer when not empty
  bool finish = false;
  bool kept = true;  // saveProgress's answer
  bool keeps = true;  // keepsProgress's answer
  bool realTime = false;
  std::function<void(Context&)> onStart;
  std::function<void(Context&)> onSave;
};

class FakeGame : public IGame {
 public:
  explicit FakeGame(std::shared_ptr<GameCalls> calls) : calls(std::move(calls)) {}
  ~FakeGame() override { calls->destroyed = true; }

  void start(Context& ctx, Mode mode) override {
    ++calls->start;
    calls->mode = mode;
    if (calls->onStart) calls->onStart(ctx);
  }
  void input(Context&, Input const&) override { ++calls->input; }
  void update(Context&, double) override { ++calls->update; }
  void pause(Context&) override { ++calls->pause; }
  void resume(Context&) override { ++calls->resume; }
  void help(Context&) override { ++calls->help; }
  bool saveProgress(Context& ctx) override {
    ++calls->save;
    if (calls->onSave) calls->onSave(ctx);
    return calls->kept;
  }
  bool farewell(Context& ctx) override {
    ++calls->farewell;
    if (calls->goodbye.empty()) return false;
    voice(ctx).say(calls->goodbye);
    return true;
  }
  bool keepsProgress(Context&) override { return calls->keeps; }
  std::string quitQuestion() override { return calls->question.empty() ? IGame::quitQuestion() : calls->question; }
  bool finished() override { return calls->finish; }
  void display(Context&, Display& d) const override { d.lines.push_back("playing"); }
  bool realTime() const override { return calls->realTime; }

 private:
  std::shared_ptr<GameCalls> calls;
};

// A registry entry whose games report to `calls`.
inline GameInfo fakeInfo(std::string id, std::shared_ptr<GameCalls> calls) {
  GameInfo info;
  info.id = std::move(id);
  info.make = [calls] { return std::make_unique<FakeGame>(calls); };
  info.category = "skill";
  return info;
}

class CountingMenu : public MenuScreen {
 public:
  explicit CountingMenu(std::string title)
      : MenuScreen([title] { return title; }, {{[] { return std::string("Line"); }, nullptr}}, 0) {}
  void enter(Context& ctx, bool back) override {
    ++(back ? returns : entries);
    MenuScreen::enter(ctx, back);
  }
  int entries = 0;
  int returns = 0;
};

// A local-table descriptor with the shape of a real game's. `open` records
// the slot and pushes `screen` when set.
struct FakeTableGame {
  std::vector<long long> opened;
  std::function<std::unique_ptr<Screen>(MenuScreen*)> screen;

  LocalGame describe(std::string id, int seats, int minBots, bool botsAllowed, bool options) {
    LocalGame g;
    g.id = std::move(id);
    g.seats = seats;
    g.minBots = minBots;
    g.botsAllowed = botsAllowed;
    if (options) {
      g.options = [](Context&) {
        return std::make_unique<MenuScreen>([] { return std::string("Options"); }, std::vector<MenuItem>{}, 0);
      };
    }
    g.open = [this](Context& ctx, MenuScreen* table, long long slot) {
      opened.push_back(slot);
      if (screen) ctx.push(screen(table));
    };
    g.progress = [](nlohmann::json const& entry) { return jsonInteger<long long>(entry, "round", 1, 1); };
    g.players = [](Context&, nlohmann::json const& entry) {
      std::vector<std::string> names{"Me"};
      for (auto const& n : entry.value("names", nlohmann::json::array())) names.push_back(n.get<std::string>());
      return names;
    };
    return g;
  }
};

class GameFrameTest : public FrameTest {
 protected:
  GameFrameTest() {
    writeFile(app / "Lang" / "en.txt",
              readFile(app / "Lang" / "en.txt") +
                  "platform.offline_me = Me\n"
                  "platform.table_title = {name} at {game}, {n} of {max}\n"
                  "platform.table_saved_title = round {n}\n"
                  "platform.table_players = Players: {n}\n"
                  "platform.local_need_bot = Needs {n}\n"
                  "platform.table_joined = {name} joins\n"
                  "platform.table_parted = {name} leaves\n"
                  "platform.saved_line = {game} round {n}\n"
                  "platform.saved_with = with {names}\n"
                  "platform.saved_days = {n} days ago\n"
                  "platform.saved_delete_confirm = Delete {line}?\n"
                  "platform.level_title = Level of {game}\n");
    lang.load("en");
    ctx.storage = &storage;
  }

  template <typename T = Screen>
  T& top() {
    return dynamic_cast<T&>(*ctx.screens.back());
  }

  static std::vector<std::string> labels(Screen& s) {
    auto& menu = dynamic_cast<MenuScreen&>(s);
    std::vector<std::string> out;
    for (auto const& item : menu.items) out.push_back(item.label ? item.label() : std::string());
    return out;
  }

  // Pushes a counting menu as the bottom of the stack.
  CountingMenu& pushParent(std::string title = "Parent") {
    auto menu = std::make_unique<CountingMenu>(std::move(title));
    CountingMenu& ref = *menu;
    ctx.push(std::move(menu));
    return ref;
  }

  // Runs whole frames until speech has been handed out and the stack is settled.
  void frames(int n = 20) {
    for (int i = 0; i < n; ++i) ctx.update(1.0);
  }

  // Forgets what was said so far.
  void quiet() {
    drain();
    output.calls.clear();
  }

  Storage storage;
};

}  // namespace orv::test
