/*
 * Turns a stake into a list of timed chip sounds drawn from the caller's generator, then hands
 * them to the audio engine with their own delays, so they spread out without any waiting here.
 */
#include "games/blackjack/bet_sound.h"

#include <algorithm>

#include "audio/audio_engine.h"
#include "base/paths.h"
#include "frame/context.h"
#include "games/blackjack/dealer.h"

namespace orv::blackjack {

std::vector<ChipSound> chipSounds(long long amount, std::mt19937& gen) {
  // A stake of 60 gives 60 / 25 + 1 = 3 chips.
  long long const chips = std::clamp<long long>(amount / 25 + 1, 1, 8);
  std::vector<ChipSound> out;
  double delay = 0;
  for (long long i = 0; i < chips; ++i) {
    auto const r1 = gen();
    auto const r2 = gen();
    out.push_back({"Blackjack/chip_0" + std::to_string(r1 % 3 + 1), static_cast<float>(r2 % 13) / 100.0f + 0.94f,
                   delay});
    auto const r3 = gen();
    // The gap before the next sound is 0.07 to 0.109 seconds, the heap included.
    delay += 0.07 + static_cast<double>(r3 % 40) / 1000.0;
  }
  if (amount > 199) out.push_back({"Blackjack/chips_many", 1.0f, delay});
  return out;
}

void betSound(Context& ctx, long long amount, float pan, float distance) {
  static std::mt19937 gen(freshSeed());
  for (auto const& chip : chipSounds(amount, gen))
    ctx.audio->playOnce(paths::sound(chip.name), Bus::Effects, pan, 1.0f, chip.pitch, distance, chip.delay);
}

}  // namespace orv::blackjack
