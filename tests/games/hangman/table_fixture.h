#pragma once
// A context wired to real services for the hangman table: a speech queue
// over a recording output, an audio engine over a fake device, phrases whose
// texts show their arguments, a word list of one word per level, settings
// and game storage in temporary folders, and a host form that the test
// answers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/lang.h"
#include "base/settings.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/input.h"
#include "games/hangman/table.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace orv::test {

struct ShownForm {
  std::string title;
  std::vector<FormField> fields;
  std::function<void(bool, std::vector<FormField>)> done;
};

class HangmanTableTest : public testing::Test {
 protected:
  HangmanTableTest();

  // Runs speech and the table's frames for `seconds`, in 50 ms frames.
  void run(double seconds);
  // Runs until the table has a word open (or 60 s passed).
  void untilWordOpen();
  // Runs the speech queue until everything queued has been handed out.
  void drain();
  // The texts spoken since the last call.
  std::vector<std::string> said();
  std::vector<std::string> shownQuietly() const;
  void press(Action action, bool repeat = false);
  // Answers the last form shown with OK and `text`.
  void answer(std::string const& text);
  // Puts a word on the table's board, as a resumed game brings it back.
  void onWord(std::string const& word, int allowed = 6);
  nlohmann::json& stored() { return storage.game("hangman"); }

  TempDir app;
  TempDir data;
  audio::FakeBackend* backend = nullptr;  // owned by audio
  AudioEngine audio;
  RecordingOutput output;
  Speech speech{audio, output};
  Lang lang;
  Settings settings;
  Storage storage;
  Context ctx;
  std::vector<ShownForm> forms;
  HangmanTable table{false};

 private:
  std::size_t heard = 0;
};

}  // namespace orv::test
