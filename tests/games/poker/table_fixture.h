#pragma once
// A context for the poker table tests: the real phrases, sounds and dealer's
// voice of the build's resource folder, a speech queue over a recording
// output, game storage in a temporary data folder, and an audio engine that
// is never started (sounds load as nothing, so queued sounds end at once).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/input.h"
#include "games/poker/table.h"
#include "poker_fixture.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace orv::poker::test {

class PokerTableTest : public testing::Test {
 protected:
  PokerTableTest();
  ~PokerTableTest() override;

  // Runs the speech queue until everything queued has been handed out
  // (callbacks included).
  void drain();
  std::vector<std::string> spoken() const { return output.spoken(); }
  void clearSpoken() { output.calls.clear(); }
  bool said(std::string const& text) const;
  // Whether a spoken text begins with the fixed start of a phrase.
  bool saidStart(std::string const& key) const;
  std::string phrase(std::string const& key, std::initializer_list<Arg> args = {}) const;
  // The queued items: dealer takes by line key, other sounds by file name,
  // pauses as "pause", texts as they stand.
  std::vector<std::string> queued() const;
  // A new local table started over the stored "poker" object.
  std::unique_ptr<PokerTable> start();
  // A local table reopening the game `g` (with default characters) from the
  // saved record `slot`; its greeting has been spoken.
  std::unique_ptr<PokerTable> reopen(Game const& g, long long slot = 0);
  // Frames of `dt` with speech drained between them, until `done` holds;
  // false when `frames` frames passed first.
  bool playUntil(PokerTable& t, std::function<bool()> const& done, int frames = 2000, double dt = 0.25);
  void key(PokerTable& t, Action action, bool repeat = false);
  void keyOnTop(Action action);
  nlohmann::json& stored() { return storage.game("poker"); }

  orv::test::TempDir data;
  AudioEngine audio;
  orv::test::RecordingOutput output;
  Speech speech{audio, output};
  Lang lang;
  orv::Settings settings;
  Storage storage;
  Context ctx;
  // Answers of the host's form, oldest first, and the forms shown.
  std::vector<std::string> typed;
  std::vector<std::string> formTitles;
  std::vector<std::string> formValues;
};

}  // namespace orv::poker::test
