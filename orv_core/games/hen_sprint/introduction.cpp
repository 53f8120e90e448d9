// What a player hears before a run: the introduction, and the first time
// (or on request) the instructions and a tour of every sound of the game.
#include "base/lang.h"
#include "base/paths.h"
#include "base/storage.h"
#include "base/json.h"
#include "frame/context.h"
#include "games/hen_sprint/hensprint_game.h"
#include "speech/speech.h"

namespace orv {

namespace {

struct Queued {
  char const* name;
  float pan = 0.0f;
  float volume = 1.0f;
};

struct TourStep {
  char const* name;
  std::vector<Queued> sounds;
};

std::vector<TourStep> const& tour() {
  static std::vector<TourStep> const steps{
      {"tour_intro", {}},
      {"tour_car", {{"car_1_lr"}}},
      {"tour_truck", {{"truck_1_rl"}}},
      {"tour_honk", {{"honk_car_1", -1.0f}}},
      {"tour_train", {{"bell"}, {"train_lr"}}},
      {"tour_tree", {{"tree_beacon", -1.0f, 0.5f}, {"tree_beacon", 1.0f, 0.5f}}},
      {"tour_bump", {{"bush_1"}}},
      {"tour_coin", {{"coin_beacon", 0.0f, 0.6f}, {"coin"}}},
      {"tour_steps", {{"step_grass_1"}, {"step_road_1"}, {"step_rail_1"}}},
      {"tour_border", {{"border"}}},
      {"tour_garvo", {{"chase"}}},
      {"tour_mega", {{"mega_roar_1"}, {"mega_jump_1"}}},
      {"tour_crash", {{"crash_1"}}},
      {"tour_end", {}},
  };
  return steps;
}

void queue(Speech::Voice speech, Queued const& s) {
  speech.sound(paths::sound(std::string("Hensprint/") + s.name), s.pan, s.volume, 1.0f, Bus::Effects);
}

}  // namespace

void HensprintGame::introduction(Context& ctx) {
  if (!ctx.speech || !ctx.lang) return;
  Speech::Voice const speech = voice(ctx);
  if (ctx.storage) {
    auto& stored = ctx.storage->game("hen_sprint");
    if (!jsonFlag(stored, "instructed", false)) {
      // The first time runs long: the way past it comes before it.
      speech.say(ctx.lang->get("hen_sprint.skip_hint"));
      instructions(ctx);
      soundTour(ctx);
      speech.pause(0.5);
      // Stored as soon as it is queued: a player who skips it is not asked again.
      stored["instructed"] = true;
      ctx.storage->save();
    }
  }
  introductionEnd(ctx);
}

void HensprintGame::introductionEnd(Context& ctx) {
  Speech::Voice const speech = voice(ctx);
  speech.say(ctx.lang->get("hen_sprint.intro_1"));
  speech.pause(0.5);
  speech.say(ctx.lang->get("hen_sprint.intro_2"));
  then(ctx, [this, &ctx] { startGame(ctx); });
}

void HensprintGame::instructions(Context& ctx) {
  if (!ctx.speech || !ctx.lang) return;
  Speech::Voice const speech = voice(ctx);
  Lang const& lang = *ctx.lang;
  speech.say(lang.get("hen_sprint.instructions"));
  speech.say(lang.get("hen_sprint.instructions_obstacles"));
  for (float volume : {0.063f, 0.126f, 0.28f}) {  // a tree coming closer
    queue(speech, {"tree_beacon", 0.0f, volume});
    speech.pause(0.8);
  }
  queue(speech, {"bush_1"});
  speech.pause(0.4);
  speech.say(lang.get("hen_sprint.instructions_coins"));
  queue(speech, {"coin_beacon", 0.0f, 0.5f});
  speech.say(lang.get("hen_sprint.instructions_power"));
}

void HensprintGame::soundTour(Context& ctx) {
  if (!ctx.speech || !ctx.lang) return;
  Speech::Voice const speech = voice(ctx);
  for (auto const& step : tour()) {
    speech.say(ctx.lang->get(std::string("hen_sprint.") + step.name));
    for (auto const& s : step.sounds) {
      queue(speech, s);
      speech.pause(0.3);
    }
  }
}

}  // namespace orv
