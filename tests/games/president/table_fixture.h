#pragma once
// A President table in a context wired to real services: the speech queue
// over a recording output, an audio engine over a fake device, the
// project's phrases, settings and game storage in temporary folders, and the
// debug log. No sound files: every queued sound ends at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "games/president/table.h"
#include "speech/speech.h"
#include "stacked.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace orv::president::test {

class TableTest : public testing::Test {
 protected:
  TableTest();
  ~TableTest() override;

  // Runs the speech queue until nothing is left in it (callbacks included).
  void drain();
  // What was handed to the speech output since the last call (after drain()).
  std::vector<std::string> spoken();
  // The phrase of a key with its arguments, as the table says it.
  std::string phrase(std::string const& key, std::initializer_list<Arg> args = {}) const;
  // Lines of the debug log that begin with `start`.
  std::vector<std::string> logLines(std::string const& start) const;
  // Alternates frames of `dt` and draining speech until `done` holds or
  // `frames` frames passed; true when it held.
  bool playUntil(std::function<bool()> const& done, int frames = 2000, double dt = 0.25);
  // The table made local and seated at the stacked game, player at seat 0.
  void seat(Stack const& s);
  void press(Action action, bool repeat = false);
  nlohmann::json& stored() { return storage.game("president"); }

  orv::test::TempDir app;
  orv::test::TempDir data;
  audio::FakeBackend* backend = nullptr;  // owned by audio
  AudioEngine audio;
  orv::test::RecordingOutput output;
  Speech speech{audio, output};
  Lang lang;
  orv::Settings settings;
  Storage storage;
  Context ctx;
  std::size_t seen = 0;  // speech calls already returned by spoken()
  std::unique_ptr<PresidentTable> owned = std::make_unique<PresidentTable>(false);
  PresidentTable& table = *owned;
};

}  // namespace orv::president::test
