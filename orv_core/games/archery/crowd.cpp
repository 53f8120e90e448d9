/*
 * Gives an archery match its stands: a looping crowd, a reaction to an arrow and the winner's
 * ovation. archerySoundsReady requests the folder's sounds and reports whether they are prepared,
 * and answers true without an audio engine, so a table waiting for sounds isn't held up. The other
 * functions that take a Context need ctx.audio to be set. The two stands pointers belong to the
 * caller, and either may be null when started or faded.
 */
#include "games/archery/crowd.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "audio/audio_engine.h"
#include "base/log.h"
#include "base/paths.h"
#include "frame/context.h"

namespace orv {

namespace {

constexpr float kCentre = 0.35f;  // the crowd sits at the sides

struct Cheer {
  float pan;
  float distance;
};
constexpr std::array<Cheer, 6> kCheers{{{-1.0f, 8}, {1.0f, 9}, {-1.2f, 12}, {1.2f, 11}, {-0.8f, 14}, {0.8f, 15}}};

// The two "ooh" recordings alternate across every match of the run.
int oohCounter = 0;

}  // namespace

std::filesystem::path archerySound(std::string const& name) { return paths::sound("Archery/" + name); }

std::string archeryNumbered(std::string const& name, int n) {
  char digits[16];
  // Pads to two digits: 4 after "applause_" gives "applause_04", 10 gives "applause_10".
  std::snprintf(digits, sizeof digits, "%02d", n);
  return name + digits;
}

bool archerySoundsReady(Context& ctx) {
  if (!ctx.audio) return true;
  std::filesystem::path const folder = paths::soundsDir() / "Archery";
  audio::FolderRequest request{.folder = folder, .mono = true, .sides = {{"crowd", kCentre}}};
  // These ranges must cover every number archeryReaction can pick: oohs 1 and 2, applause 4 to 10.
  for (int n = 1; n <= 2; ++n) request.sides.emplace_back(archeryNumbered("crowd_ooh_", n), kCentre);
  for (int n = 4; n <= 10; ++n) request.sides.emplace_back(archeryNumbered("applause_", n), kCentre);
  ctx.audio->prepareFolder(std::move(request));
  return ctx.audio->prepared(folder);
}

void archeryLoadStands(Context& ctx, std::unique_ptr<Sound>& first, std::unique_ptr<Sound>& second) {
  first = ctx.audio->loadSides(archerySound("crowd"), Bus::Ambience, kCentre);
  if (first) first->setLooping(true);
  // One recording carries the whole stands, so the second slot is emptied.
  second.reset();
}

void archeryStartStands(Sound* first, Sound* second) {
  for (Sound* s : {first, second}) {
    // A sound still playing keeps its volume too, so a repeated call neither restarts it nor
    // undoes a fade.
    if (!s || s->isPlaying()) continue;
    s->setVolume(1.0f);
    s->play();
  }
}

void archeryFadeStands(Sound* first, Sound* second, float volume, double seconds) {
  for (Sound* s : {first, second})
    if (s) s->fadeTo(volume, seconds);
}

void archeryReaction(Context& ctx, archery::CrowdReaction const& reaction) {
  std::string what = "none";
  if (reaction.kind == archery::kApplause) {
    what = "applause " + std::to_string(reaction.strength);
  } else if (reaction.kind == archery::kOoh) {
    what = "ooh";
  }
  log::write("archery: the crowd's reaction, " + what);
  if (reaction.kind == archery::kOoh) {
    // Runs 1, 2, 1, 2 from the initial 0.
    oohCounter = oohCounter % 2 + 1;
    ctx.audio->playOnceSides(archerySound(archeryNumbered("crowd_ooh_", oohCounter)), Bus::Effects, kCentre, 1.0f);
  } else if (reaction.kind == archery::kApplause) {
    int const strength = std::clamp(reaction.strength, 4, 10);
    ctx.audio->playOnceSides(archerySound(archeryNumbered("applause_", strength)), Bus::Effects, kCentre, 1.0f);
  }
}

void archeryOvation(Context& ctx) {
  for (std::size_t i = 0; i < kCheers.size(); ++i) {
    // The last argument grows from 0 for the first cheer to 0.75 for the sixth.
    ctx.audio->playOnce(archerySound(archeryNumbered("cheer_", static_cast<int>(i) + 1)), Bus::Effects,
                        kCheers[i].pan, 1.0f, 1.0f, kCheers[i].distance, 0.15 * static_cast<double>(i));
  }
  ctx.audio->playOnce(archerySound("trumpet"), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
}

}  // namespace orv
