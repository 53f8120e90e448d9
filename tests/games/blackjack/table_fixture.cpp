#include "table_fixture.h"

#include <memory>
#include <regex>

#include "base/log.h"
#include "base/paths.h"

namespace orv::test {

BlackjackTest::BlackjackTest() : audio(std::make_unique<audio::FakeBackend>()) {
  paths::configure(ORV_RESOURCES_DIR, data.path(), "en");
  log::open();
  lang.load("en");
  ctx.audio = &audio;
  ctx.speech = &speech;
  ctx.lang = &lang;
  ctx.settings = &settings;
  ctx.storage = &storage;
}

BlackjackTest::~BlackjackTest() = default;

void BlackjackTest::drain() {
  for (int i = 0; i < 200 && !speech.idle(); ++i) speech.update(10.0);
}

std::string BlackjackTest::keyOf(std::filesystem::path const& take) {
  static std::regex const variant("_v[0-9]+$");
  return std::regex_replace(take.stem().string(), variant, "");
}

std::vector<std::string> BlackjackTest::queuedTakes() const {
  std::vector<std::string> out;
  for (auto const& item : speech.queued()) {
    if (item.kind == Speech::Item::Kind::Pause && !out.empty()) out.push_back("pause");
    if (item.kind == Speech::Item::Kind::Sound && item.bus == Bus::Dealer) out.push_back(keyOf(item.path));
  }
  return out;
}

}  // namespace orv::test
