#include "games/cards/dealer_voice.h"

#include <algorithm>
#include <ctime>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/storage.h"
#include "base/voice_library.h"
#include "frame/context.h"
#include "speech/speech.h"

namespace orv::cards {

namespace {

constexpr char const* kVoice = "Verlo";
// Two takes queued back to back are kept apart by this much silence.
constexpr double kGap = 0.5;

voices::Library& library() { return voices::Library::shared(); }

}  // namespace

std::uint32_t freshSeed() {
  std::random_device device("/dev/urandom");
  return device();
}

char const* partOfDay(int hour) {
  if (hour < 5) return "night";
  if (hour < 12) return "morning";
  if (hour < 18) return "afternoon";
  return "evening";
}

DealerVoice DealerVoice::seeded(Speech::Owner owner) {
  DealerVoice d(owner);
  d.gen.seed(freshSeed());
  return d;
}

bool DealerVoice::chance(int n) {
  if (n < 2) return true;
  return std::uniform_int_distribution<int>(1, n)(gen) == 1;
}

void DealerVoice::takes(Context& ctx, std::string_view key, Takes& out) const {
  auto const& found = library().takes(kVoice, ctx.lang->code, std::string(key));
  out.insert(out.end(), found.begin(), found.end());
}

void DealerVoice::lines(Context& ctx, std::string_view key, Takes& out, std::initializer_list<int> excluded) const {
  auto const& series = library().numbered(kVoice, ctx.lang->code, "line_" + std::string(key) + "_");
  for (auto const& [number, files] : series) {
    if (std::find(excluded.begin(), excluded.end(), number) != excluded.end()) continue;
    out.insert(out.end(), files->begin(), files->end());
  }
}

void DealerVoice::say(Context& ctx, Keys keys) {
  Takes list;
  for (auto key : keys) takes(ctx, key, list);
  sayOne(ctx, std::move(list));
}

void DealerVoice::sometimes(Context& ctx, int n, Keys keys) {
  if (chance(n)) say(ctx, keys);
}

bool DealerVoice::line(Context& ctx, std::string_view key, int n, std::initializer_list<int> excluded) {
  if (!chance(n)) return false;
  Takes list;
  lines(ctx, key, list, excluded);
  return sayOne(ctx, std::move(list));
}

bool DealerVoice::sayOne(Context& ctx, Takes list) {
  if (list.empty()) return false;
  std::size_t i = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(gen);
  if (list.size() >= 2 && list[i] == last) i = (i + 1) % list.size();
  last = list[i];
  Speech::Voice const voice = ctx.speech->as(who);
  if (!joined && ctx.speech->endsWithSound(Bus::Dealer)) voice.pause(kGap);
  voice.sound(list[i], 0.0f, 1.0f, 1.0f, Bus::Dealer);
  return true;
}

std::unique_ptr<Sound> DealerVoice::now(Context& ctx, std::string_view key) {
  Takes list;
  takes(ctx, key, list);
  if (list.empty()) return nullptr;
  std::size_t const i = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(gen);
  auto sound = ctx.audio->load(list[i], Bus::Dealer, false);
  if (sound) sound->play();
  return sound;
}

std::unique_ptr<Sound> DealerVoice::count(Context& ctx, int seconds) {
  std::string const key = "count_" + std::to_string(seconds);
  if (!library().takes(kVoice, ctx.lang->code, key).empty()) return now(ctx, key);
  if (seconds == 5) return now(ctx, "count_down");
  return nullptr;
}

void DealerVoice::welcome(Context& ctx, Arrival arrival) {
  if (arrival == Arrival::MidHand) {
    line(ctx, "midhand", 1);
    return;
  }
  if (arrival == Arrival::Resume) {
    line(ctx, "resume", 1);
    return;
  }
  nlohmann::json& stored = ctx.storage->game("blackjack");
  bool const met = jsonFlag(stored, "metVerlo", false) || stored.contains("balance");
  std::string const word = met ? "back" : "first";
  // Stored before any take is looked up, so a missing voice still counts.
  stored["metVerlo"] = true;
  ctx.storage->save();

  std::time_t const now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  Takes list;
  lines(ctx, word + "_" + partOfDay(local.tm_hour), list, {});
  lines(ctx, word, list, {});
  sayOne(ctx, std::move(list));
  if (arrival == Arrival::NewGame) say(ctx, {"new_game"});
}

bool DealerVoice::goodbye(Context& ctx) { return line(ctx, "goodbye", 1); }

bool DealerVoice::takesReady(Context& ctx, Keys keys, Keys lineKeys) {
  if (!ctx.audio) return true;
  DealerVoice const voice(Speech::Owner::host());  // reads the catalogue only
  Takes list;
  // Asked for in the order they are heard, so that the loader makes the
  // opening first: the greeting of welcome() (the part of day's and the
  // plain lines), then the table's own first remarks.
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (std::string const word : {"first", "back"}) {
    voice.lines(ctx, word + "_" + partOfDay(local.tm_hour), list, {});
    voice.lines(ctx, word, list, {});
  }
  for (char const* key : {"resume", "midhand"}) voice.lines(ctx, key, list, {});
  voice.takes(ctx, "new_game", list);
  for (auto key : keys) voice.takes(ctx, key, list);
  for (auto key : lineKeys) voice.lines(ctx, key, list, {});
  bool ready = true;
  for (auto const& take : list) {
    // The dealer's takes play placed, from the loop of one channel.
    ctx.audio->prepareFolder({.folder = take, .mono = true});
    ready = ctx.audio->prepared(take) && ready;
  }
  return ready;
}

}  // namespace orv::cards
