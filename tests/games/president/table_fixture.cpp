#include "table_fixture.h"

#include <filesystem>

#include "base/log.h"
#include "base/paths.h"

namespace orv::president::test {

namespace {

std::unique_ptr<audio::DeviceBackend> fakeBackend(audio::FakeBackend*& keep) {
  auto backend = std::make_unique<audio::FakeBackend>();
  keep = backend.get();
  return backend;
}

}  // namespace

TableTest::TableTest() : audio(fakeBackend(backend)) {
  std::filesystem::copy(std::filesystem::path(ORV_SOURCE_DIR) / "resources" / "Lang", app / "Lang");
  paths::configure(app.path(), data.path(), "en");
  log::open();
  lang.load("en");
  audio.start({"", "", "", "", ""});
  ctx.audio = &audio;
  ctx.speech = &speech;
  ctx.lang = &lang;
  ctx.settings = &settings;
  ctx.storage = &storage;
}

TableTest::~TableTest() {
  // Screens pushed by the table may hold callbacks into it.
  ctx.screens.clear();
  ctx.retired.clear();
}

void TableTest::drain() {
  for (int i = 0; i < 10000 && !speech.idle(); ++i) speech.update(10.0);
}

std::vector<std::string> TableTest::spoken() {
  auto const all = output.spoken();
  std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
  seen = all.size();
  return out;
}

std::string TableTest::phrase(std::string const& key, std::initializer_list<Arg> args) const {
  return lang.format(key, args);
}

std::vector<std::string> TableTest::logLines(std::string const& start) const {
  return orv::test::logLines(data / "debug.txt", start);
}

bool TableTest::playUntil(std::function<bool()> const& done, int frames, double dt) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    drain();
    table.update(ctx, dt);
  }
  return done();
}

void TableTest::seat(Stack const& s) {
  table.game = stacked(s);
  table.characters.assign(table.game.seats.size(), Character{});
}

void TableTest::press(Action action, bool repeat) { table.input(ctx, Input{action, true, repeat}); }

}  // namespace orv::president::test
