/*
 * Builds the surroundings a frame test runs in and lets the test drive them: keys go in through
 * the context, sound is pulled by hand from a fake device, and speech lands in a list of recorded
 * calls. The constructor sets the paths before it opens the log or loads phrases, then points the
 * context at the fixture's own members. A test then presses keys, moves the mix or the speech
 * queue forward, and reads what came out.
 */
#include "frame_fixture.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/log.h"
#include "base/paths.h"
#include "support/build_paths.h"

namespace orv::test {

namespace {

constexpr int kRate = 48000;

// Hands out the raw pointer before ownership moves to the engine, so the pointer is good for as
// long as the engine keeps the backend.
std::unique_ptr<audio::DeviceBackend> fakeBackend(audio::FakeBackend*& keep) {
  auto backend = std::make_unique<audio::FakeBackend>();
  keep = backend.get();
  return backend;
}

void writeWav(std::filesystem::path const& path, float amplitude) {
  std::filesystem::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed ASSERT returns from this function alone; the caller carries on.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(kRate / 20);  // 50 ms
  // 440 Hz over 0.05 s is 22 whole cycles, so the tone ends close to zero. An amplitude of 0 gives
  // the silent file.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / kRate));
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

std::filesystem::path soundFile(TempDir const& app, std::string const& name) {
  return app.path() / "Sounds" / (name + ".wav");
}

}  // namespace

// The backend member must stay declared before audio: its nullptr default is set first, and then
// fakeBackend fills it in while audio is being built.
FrameTest::FrameTest(Resources resources) : resources(resources), audio(fakeBackend(backend)) {
  if (resources == Resources::Build) {
    paths::configure(ORV_RESOURCES_DIR, data.path(), "en");
    log::open();
    lang.load("en");
  } else {
    paths::configure(app.path(), data.path(), "en");
    log::open();
    writeFile(app / "Lang" / "en.txt",
              "platform.first = Top\n"
              "platform.last = Bottom\n"
              "platform.menu_help = Menu help\n");
    for (char const* name : {"Menus/move_up", "Menus/move_down", "Menus/edge", "Menus/select", "Menus/menu_music",
                             "Music/one", "Music/two"})
      writeWav(soundFile(app, name), 0.0f);
    lang.load("en");
    audio.start({"", "", "", "", ""});
  }

  ctx.audio = &audio;
  ctx.speech = &speech;
  ctx.lang = &lang;
  ctx.settings = &settings;
}

// A Probe writes its deletion into events, so the screens go here, while the fixture's members are
// still alive.
FrameTest::~FrameTest() {
  ctx.screens.clear();
  ctx.retired.clear();
}

void FrameTest::loud(std::string const& soundName, float amplitude) {
  writeWav(soundFile(app, soundName), amplitude);
}

std::vector<float> FrameTest::mix(unsigned frames) {
  audio.update();  // the frame publishes the sounds made since the last one
  return backend->pull("", frames);
}

float FrameTest::peak(unsigned frames) {
  float top = 0;
  for (float s : mix(frames)) top = std::max(top, std::fabs(s));
  return top;
}

void FrameTest::drain() {
  if (resources == Resources::Build) {
    // The cap of 10000 steps ends the loop even if the queue never becomes idle.
    for (int i = 0; i < 10000 && !speech.idle(); ++i) speech.update(10.0);
    return;
  }
  // Each step ends at most one text; ten seconds a step covers any text here.
  for (int i = 0; i < 50; ++i) speech.update(10.0);
}

std::vector<std::string> FrameTest::spoken() { return output.spoken(); }

bool FrameTest::said(std::string const& text) const {
  auto const all = output.spoken();
  return std::find(all.begin(), all.end(), text) != all.end();
}

std::string FrameTest::phrase(std::string const& key, std::initializer_list<Arg> args) const {
  return lang.format(key, args);
}

std::vector<std::string> FrameTest::shownQuietly() const {
  std::vector<std::string> out;
  // The prefix is six characters long, so "quiet:Top" comes out as "Top".
  for (auto const& c : output.calls)
    if (c.starts_with("quiet:")) out.push_back(c.substr(6));
  return out;
}

std::vector<std::string> FrameTest::logLines(std::string const& start) const {
  return orv::test::logLines(data / "debug.txt", start);
}

void FrameTest::press(Action action, bool repeat) { ctx.input(Input{action, true, repeat}); }

void FrameTest::release(Action action) { ctx.input(Input{action, false, false}); }

// The press may change the stack, so the release can reach another screen.
void FrameTest::keyOnTop(Action action) {
  ASSERT_FALSE(ctx.screens.empty());
  press(action);
  release(action);
}

std::unique_ptr<Probe> FrameTest::probe(std::string name, std::string music) {
  return std::make_unique<Probe>(events, std::move(name), std::move(music));
}

}  // namespace orv::test
