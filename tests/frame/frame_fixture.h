#pragma once
// A context wired to real services for tests of screens, the stack and the
// games' tables: a speech queue over a recording output, an audio engine over
// a fake device, phrases, settings, data in a temporary folder, and the debug
// log. By default the resources are a few phrases and silent sounds in a
// temporary folder, which a test may add to; sounds are silent files unless
// a test makes one loud (before it is first played), so the mix tells which
// sound played. The games' tables take the build's resource folder instead.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/fake_backend.h"
#include "base/lang.h"
#include "base/settings.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/screen.h"
#include "speech/speech.h"
#include "support/recording_output.h"
#include "support/temp_dir.h"

namespace orv::test {

// A screen that writes what the frame does to it into a shared list.
class Probe : public Screen {
 public:
  Probe(std::vector<std::string>& events, std::string name, std::string music = {})
      : events(events), name(std::move(name)), musicName(std::move(music)) {}
  ~Probe() override { events.push_back(name + " deleted"); }

  void enter(Context&, bool back) override { events.push_back(name + (back ? " enter back" : " enter")); }
  void hide(Context&) override { events.push_back(name + " hide"); }
  void input(Context& ctx, Input const& in) override {
    events.push_back(name + " input");
    if (onInput) onInput(ctx, in);
  }
  void update(Context& ctx, double) override {
    events.push_back(name + " update");
    if (onUpdate) onUpdate(ctx);
  }
  bool updatesUnderDialog() const override { return keepsRunning; }
  std::string title(Context&) override { return name; }
  std::string music() override { return musicName; }

  std::vector<std::string>& events;
  std::string name;
  std::string musicName;
  bool keepsRunning = false;
  std::function<void(Context&, Input const&)> onInput;
  std::function<void(Context&)> onUpdate;
};

class FrameTest : public testing::Test {
 protected:
  enum class Resources {
    // Files in `app`: a few menu phrases and silent sounds to start with, to
    // which a test adds its own (and loads the phrases again); the audio
    // engine runs, pulled by hand through `backend`.
    Own,
    // The build's resource folder: the real phrases, sounds and recorded
    // voices, with an audio engine that is never started, so sounds load as
    // nothing and queued sounds end at once.
    Build,
  };

  explicit FrameTest(Resources resources = Resources::Own);
  // Screens pushed by a table may hold callbacks into it: they go first.
  ~FrameTest() override;

  // Rewrites a sound as an audible tone of 50 ms; call before the sound is
  // first used.
  void loud(std::string const& soundName, float amplitude = 0.5f);
  // The next `frames` frames of the mix (interleaved), after the frame's
  // audio update.
  std::vector<float> mix(unsigned frames);
  // The loudest sample of the next `frames` frames of the mix.
  float peak(unsigned frames = 2400);
  // Runs the speech queue until everything queued has been handed out: fifty
  // steps of ten seconds over own resources, else until the queue is empty
  // (callbacks included), however much a table queued.
  void drain();
  // The texts handed to the speech output so far (after drain()).
  std::vector<std::string> spoken();
  // Forgets what was spoken.
  void clearSpoken() { output.calls.clear(); }
  // Whether `text` was handed to the speech output.
  bool said(std::string const& text) const;
  std::string phrase(std::string const& key, std::initializer_list<Arg> args = {}) const;
  // The texts shown as lines without speech so far.
  std::vector<std::string> shownQuietly() const;
  // Lines of the debug log that begin with `start`.
  std::vector<std::string> logLines(std::string const& start) const;
  void press(Action action, bool repeat = false);
  void release(Action action);
  // A press and release of `action` on the top screen of the stack.
  void keyOnTop(Action action);

  std::unique_ptr<Probe> probe(std::string name, std::string music = {});

  Resources resources;
  TempDir app;
  TempDir data;
  std::vector<std::string> events;
  audio::FakeBackend* backend = nullptr;  // owned by audio
  AudioEngine audio;
  RecordingOutput output;
  Speech speech{audio, output};
  Lang lang;
  Settings settings;
  Context ctx;
};

}  // namespace orv::test
