#pragma once
// The stands of an archery match: a looping crowd ambience started with the
// match screen and quietened while somebody aims, a reaction after every
// arrow (applause sized by the arrow, or a disappointed "ooh") and an
// ovation for the winner. The loaded sounds belong to the caller, the
// one-shots to the audio engine. Main thread only.

#include <filesystem>
#include <memory>
#include <string>

#include "audio/sound.h"
#include "games/archery/aim_model.h"

namespace orv {

struct Context;

// The file of an archery sound name ("Archery/" + name, its first existing
// extension).
std::filesystem::path archerySound(std::string const& name);
// name followed by n as two digits: ("hit_", 3) -> "hit_03".
std::string archeryNumbered(std::string const& name, int n);

// Asks the sound loader for every sound of a match, in the forms the match
// plays them, and tells whether they are all decoded; nothing of a match
// decodes in a frame after that.
bool archerySoundsReady(Context& ctx);

// Loads the crowd loop into `first` (its centre lowered to 0.35, looping)
// and empties `second`; a missing file leaves `first` empty.
void archeryLoadStands(Context& ctx, std::unique_ptr<Sound>& first, std::unique_ptr<Sound>& second);
// Starts at full volume each of the two that exists and is not playing.
void archeryStartStands(Sound* first, Sound* second);
// Fades each existing one to `volume` over `seconds`.
void archeryFadeStands(Sound* first, Sound* second, float volume, double seconds);
// Plays the crowd's answer to an arrow and logs it.
void archeryReaction(Context& ctx, archery::CrowdReaction const& reaction);
// Six cheers around the stands and a trumpet, all at once.
void archeryOvation(Context& ctx);

}  // namespace orv
