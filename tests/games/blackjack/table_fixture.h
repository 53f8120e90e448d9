#pragma once
// A context for the blackjack tests: the real phrases, sounds and dealer's
// voice of the build's resource folder, a speech queue over a recording
// output, game storage in a temporary data folder, and an audio engine that
// is never started (sounds load as nothing, so queued sounds end at once).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/input.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace orv::test {

class BlackjackTest : public testing::Test {
 protected:
  BlackjackTest();
  ~BlackjackTest() override;

  // Runs the speech queue until everything queued has been handed out
  // (callbacks included).
  void drain();
  // The texts handed to the speech output so far.
  std::vector<std::string> spoken() const { return output.spoken(); }
  // Forgets what was spoken.
  void clearSpoken() { output.calls.clear(); }
  // The line key a take of the dealer's voice was recorded for.
  static std::string keyOf(std::filesystem::path const& take);
  // The dealer's takes waiting in the speech queue, by line key, in order;
  // a pause between two of them is listed as "pause".
  std::vector<std::string> queuedTakes() const;

  // A table started over the stored "blackjack" object, whose shoe deals
  // `first` and then `filler` cards of a fresh shuffle: the saved-table
  // hand-over "open" carries the shoe, with `table` adding its other
  // members (bots, hands, dealt). Its welcome has been spoken.
  std::unique_ptr<BlackjackGame> open(std::vector<blackjack::Card> const& first, nlohmann::json table = {},
                                      std::size_t filler = 300);
  // A press of `action` at the table (not through the stack).
  void key(BlackjackGame& game, Action action, bool repeat = false);
  // A press of `action` on the top screen of the stack.
  void keyOnTop(Action action);
  // Whether `text` was handed to the speech output.
  bool said(std::string const& text) const;
  std::string phrase(std::string const& key, std::initializer_list<Arg> args = {}) const;
  // The card name, as the table says it.
  std::string name(blackjack::Card c) const;

  TempDir data;
  AudioEngine audio;
  RecordingOutput output;
  Speech speech{audio, output};
  Lang lang;
  Settings settings;
  Storage storage;
  Context ctx;
};

}  // namespace orv::test
