#pragma once
// What the speech queue holds: items on someone's account, each from one
// source, from which its place in the queue follows (see Speech::place).

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_engine.h"
#include "audio/sound.h"

namespace orv {

// Who queued an item: the host, the program (notices that belong to no
// screen, such as a failed save, and that no screen's entry, exit or
// interruption drops), or one screen or game. A screen's owner is made for
// it and never given to another, so what it left behind can never be taken
// for a later screen's.
class SpeechOwner {
 public:
  static SpeechOwner host() { return SpeechOwner(0, false); }
  static SpeechOwner program() { return SpeechOwner(1, false); }
  // A new owner, never handed out before.
  static SpeechOwner make() { return SpeechOwner(next(), false); }
  // A new owner for a game: its lines are its own, and only it drops them
  // (another owner's interruption says its text first and leaves them).
  static SpeechOwner makeGame() { return SpeechOwner(next(), true); }
  // Made for one speaker (a screen, a game, a help), not the host or the
  // program.
  bool made() const { return id > 1; }
  bool game() const { return isGame; }
  auto operator<=>(SpeechOwner const&) const = default;

 private:
  SpeechOwner(std::uint64_t id, bool isGame) : id(id), isGame(isGame) {}
  static std::uint64_t next();
  std::uint64_t id;
  bool isGame;
};

// What a line is: the player's own answer (a key's, the server's reply to
// the player's move, the word on a key that does nothing now), the player's
// turn, the course of a page, a game or the host (the player's table among
// it), other people's news, other people's words, and the note of those
// dropped.
enum class SpeechSource : std::uint8_t { Answer, Turn, Course, News, Words, Note };

struct SpeechItem {
  enum class Kind : std::int32_t { None = 0, Text = 1, Pause = 2, Sound = 3, Callback = 4 };
  using Source = SpeechSource;

  Kind kind = Kind::None;
  Source from = Source::Course;
  std::string text;
  std::filesystem::path path;
  std::optional<float> pan;  // present: the sound is placed through a panner
  float volume = 1.0f;
  float distance = 1.0f;
  Bus bus = Bus::Effects;
  double duration = 0;  // a pause's length; a text's estimated speaking time
  std::function<void()> callback;
  std::unique_ptr<orv::Sound> sound;        // made when the item begins
  double elapsed = 0;                       // time the item has been current
  std::shared_ptr<std::atomic<bool>> done;  // set when the output promised a completion
  bool line = false;                        // queued as a menu line
  bool shown = false;                       // its text went to the host's screen
  bool secret = false;                      // its text never goes to the debug log
  bool toMe = false;                        // addressed to the player (others' lines)
  std::size_t othersDropped = 0;            // a note's count of others' lines dropped
  std::size_t toMeDropped = 0;              // and of those addressed to the player
  std::size_t came = 0;                     // comings and goings it tells, see Voice::sayComing
  std::size_t left = 0;
  // Another player's line, or the note of those dropped.
  bool ofOthers() const { return from >= Source::News; }
  bool news() const { return from == Source::News; }
  bool theirs() const { return from == Source::Words; }
  bool note() const { return from == Source::Note; }
  bool answer() const { return from == Source::Answer; }
  bool turn() const { return from == Source::Turn; }
  int cuts = 0;                 // times cut to begin again
  std::function<bool()> fresh;  // when set and false as its turn comes, it goes unsaid
  bool cutWhenStale = false;    // and once begun, it is cut when `fresh` turns false
  // Why it went unsaid, when told Dropped: no longer true, or past a bound
  // (left to the history and counted).
  bool overtaken = false;
  bool leftToHistory = false;
  // Where a cover has it: queued before the cover came (a text told in
  // order, not stale), or a callback it kept, run one a frame once released.
  enum class Held : std::uint8_t { No, BeforeCover, Released };
  Held held = Held::No;
  double queuedAt = 0;      // the queue's clock when it was queued
  std::uint64_t order = 0;  // the how-manieth item queued
  double heard = -1;        // heardSeconds of its text, once counted
  SpeechOwner owner = SpeechOwner::host();

  // Its text as the debug log may show it.
  std::string logged() const {
    return secret ? "[private, " + std::to_string(text.size()) + " bytes]" : text;
  }
  // A text or a recorded line: what an answer cuts and a stop drops.
  bool spoken() const { return kind == Kind::Text || (kind == Kind::Sound && bus != Bus::Effects); }
};

}  // namespace orv
