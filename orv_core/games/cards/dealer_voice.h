#pragma once
// Verlo, the dealer of the card tables: a recorded voice whose remarks are
// queued on the speech queue (dealer bus) in order with the table's spoken
// texts. Every remark names line keys of the voice's catalogue; one take of
// all the keys named is picked at random, never the take queued just before.
// The takes only accompany the spoken texts, they never carry information of
// their own. Each table owns one voice by value (blackjack's dealer adds its
// game's remarks); main thread only.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound.h"
#include "speech/speech.h"

namespace orv {
struct Context;
}

namespace orv::cards {

// One value from the system's random device, to seed a table's generators.
std::uint32_t freshSeed();

// How the player comes to the table; chooses the greeting.
enum class Arrival : std::uint32_t {
  NewGame = 0,
  Join = 1,     // a game under way, between hands
  MidHand = 2,  // a game under way, in the middle of a hand
  Resume = 3,   // a stored game continued
};

// "night" (0 to 4 h), "morning" (5 to 11), "afternoon" (12 to 17) or
// "evening" (18 to 23), the part of day a greeting is chosen for.
char const* partOfDay(int hour);

struct DealerVoice {
  using Takes = std::vector<std::filesystem::path>;
  using Keys = std::initializer_list<std::string_view>;

  // Takes are queued on `owner`'s account: the table the dealer serves,
  // fixed for the voice's life, so that its takes are kept, dropped and
  // given back with the table's lines.
  explicit DealerVoice(Speech::Owner owner) : who(owner) {}
  // Seeded from the system: a voice of its own for each table.
  static DealerVoice seeded(Speech::Owner owner);

  std::mt19937 gen;
  std::filesystem::path last;  // the take queued most recently
  bool joined = false;         // no separating pause before the next take
  // Whose takes these are.
  Speech::Owner owner() const { return who; }

  // Core: gather takes and queue one of them.
  void say(Context& ctx, Keys keys);
  // With chance 1 in n (always for n below 2), say(keys).
  void sometimes(Context& ctx, int n, Keys keys);
  // With chance 1 in n, one take among the numbered lines "line_<key>_<k>"
  // whose number k is not excluded; false when the chance failed or nothing
  // was queued.
  bool line(Context& ctx, std::string_view key, int n, std::initializer_list<int> excluded = {});
  void takes(Context& ctx, std::string_view key, Takes& out) const;
  void lines(Context& ctx, std::string_view key, Takes& out, std::initializer_list<int> excluded) const;
  bool sayOne(Context& ctx, Takes list);
  // A take started at once outside the queue (the caller keeps the sound);
  // null when the key has none.
  std::unique_ptr<Sound> now(Context& ctx, std::string_view key);
  // The countdown voice for the seconds left; null when there is none. It
  // plays outside the queue, as the clock's signals it stands for: like the
  // clock's warning, it may sound over a cover (the time runs on under it).
  std::unique_ptr<Sound> count(Context& ctx, int seconds);
  // The greeting; a new or joining player also marks the dealer as met in
  // the game storage.
  void welcome(Context& ctx, Arrival arrival);
  // True when a goodbye take was queued.
  bool goodbye(Context& ctx);

  // Starts decoding ahead (on the sound loader's threads) every take of the
  // keys and of the numbered lines "line_<key>_<k>" of `lines`, and tells
  // whether they are all ready, so that a table's first remarks decode
  // nothing in a frame. The greeting's lines are always among them, asked
  // for first.
  static bool takesReady(Context& ctx, Keys keys, Keys lines);

 protected:
  // True with chance 1 in n.
  bool chance(int n);

 private:
  Speech::Owner const who;
};

}  // namespace orv::cards
