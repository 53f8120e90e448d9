/*
 * Drives a poker table from test code: the constructor wires in storage and a form that answers at
 * once from `typed`, `start` and `reopen` make tables over the stored object, and `playUntil` and
 * `key` feed them frames and key presses. What a table says is read back from the shared speech
 * queue and output, so speech must be drained before a test asks what was said.
 */
#include "table_fixture.h"

#include <algorithm>
#include <regex>

#include "frame/form_field.h"

namespace orv::poker::test {

PokerTableTest::PokerTableTest() : FrameTest(Resources::Build) {
  ctx.storage = &storage;
  // The host answers each form with the next typed text, or cancels.
  ctx.showForm = [this](std::string const& title, std::vector<FormField> fields,
                        std::function<void(bool, std::vector<FormField>)> done) {
    formTitles.push_back(title);
    // The offered value is recorded first, before a typed answer replaces it.
    formValues.push_back(fields.empty() ? "" : fields[0].value);
    if (typed.empty()) {
      done(false, fields);
      return;
    }
    fields[0].value = typed.front();
    typed.erase(typed.begin());
    done(true, fields);
  };
}

bool PokerTableTest::saidStart(std::string const& key) const {
  std::string const text = lang.get(key);
  // In a phrase with no placeholder `find` gives npos, so the whole text is the start.
  std::string const start = text.substr(0, text.find('{'));
  auto const all = output.spoken();
  return std::any_of(all.begin(), all.end(), [&](std::string const& s) { return s.starts_with(start); });
}

std::vector<std::string> PokerTableTest::queued() const {
  static std::regex const variant("_v[0-9]+$");
  std::vector<std::string> out;
  for (auto const& item : speech.queued()) {
    switch (item.kind) {
      case Speech::Item::Kind::Pause:
        out.push_back("pause");
        break;
      case Speech::Item::Kind::Text:
        out.push_back(item.text);
        break;
      case Speech::Item::Kind::Sound:
        // Dealer takes lose their variant number: "x_v12" is listed as "x", whichever take was
        // picked.
        out.push_back(item.bus == Bus::Dealer ? std::regex_replace(item.path.stem().string(), variant, "")
                                              : item.path.stem().string());
        break;
      default:
        break;
    }
  }
  return out;
}

std::unique_ptr<PokerTable> PokerTableTest::start() {
  auto t = std::make_unique<PokerTable>(false);
  t->start(ctx, IGame::Mode::New);
  return t;
}

std::unique_ptr<PokerTable> PokerTableTest::reopen(Game const& g, long long slot) {
  auto characters = nlohmann::json::array();
  for (std::size_t i = 0; i < g.seats.size(); ++i) characters.push_back(Character{}.save());
  stored()["open"] = {{"slot", slot}, {"table", {{"game", g.save()}, {"characters", characters}}}};
  auto t = start();
  drain();
  return t;
}

bool PokerTableTest::playUntil(PokerTable& t, std::function<bool()> const& done, int frames, double dt) {
  // `done` is checked before each frame, so a condition that already holds costs none, and once
  // more after the last.
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    drain();
    t.update(ctx, dt);
    ctx.update(0);
  }
  return done();
}

void PokerTableTest::key(PokerTable& t, Action action, bool repeat) {
  t.input(ctx, Input{action, true, repeat});
  t.input(ctx, Input{action, false, false});
}

}  // namespace orv::poker::test
