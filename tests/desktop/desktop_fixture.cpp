/*
 * Runs a GameCore against the fake core under a clock that is just a number. SetUp resets the fake
 * first, then wires each service to a lambda that records into the fixture's members, so those
 * members must outlive the core. A test changes the fake's fields or the clock, calls tick, and
 * reads what was recorded; settle lets the deferred Qt work catch up.
 */
#include "desktop_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace orv::test {

void DesktopTest::SetUp() {
  resetFakeCore();
  desktop::GameCore::Services services;
  services.speak = [this](std::string const& text, void* token) {
    spoken.push_back(text);
    spokenTokens.push_back(token);
    return promiseSpeech;
  };
  services.stopSpeech = [this] { ++stops; };
  services.copyText = [this](std::string const& text) { copied.push_back(text); };
  auto save = [this](std::string const&, std::string const&) {
    if (duringSave) duringSave();
    return saveOutcome;
  };
  services.saveTextFile = save;
  services.saveHistory = save;
  services.quit = [this] { ++quits; };
  services.openFile = [this](std::string const& path) {
    opened.push_back(path);
    return opens;
  };
  core = std::make_unique<desktop::GameCore>(services, [this] { return now; });
  desktop::GameCore::StartOptions options;
  options.language = "fr";
  ASSERT_TRUE(core->start(options));
  fakeCore().clearCalls();
}

void DesktopTest::TearDown() {
  // The streamed front() is evaluated only when the check fails, so an empty list is never asked
  // for its first entry.
  EXPECT_TRUE(fakeCore().reentries.empty()) << "re-entered with " << fakeCore().reentries.front();
  core.reset();
  settle();
}

void DesktopTest::tick(double seconds) {
  now += seconds;
  core->tick();
}

void DesktopTest::settle() {
  // Handling one event may post another, hence several rounds.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DesktopTest::coreAsksForm(char const* title, int count, char const* const* labels, int const* kinds,
                               char const* const* values, int const* numbers, void* token) {
  // The copy takes the pointers, not the arrays behind them: these must stay valid until tick
  // returns.
  fakeCore().duringUpdate = [=] {
    fakeCore().host.show_form(fakeCore().host.context, title, count, labels, kinds, values, numbers, token);
  };
  tick();
  fakeCore().duringUpdate = nullptr;
  settle();
}

void DesktopTest::showMenu(std::string title, std::vector<std::string> lines, int selected) {
  FakeCore& f = fakeCore();
  f.title = std::move(title);
  f.lines = std::move(lines);
  f.selected = selected;
  f.changeDisplay();
  tick();
}

namespace {
ToldFocus* gTold = nullptr;
}  // namespace

ToldFocus::ToldFocus() {
  gTold = this;
  previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
    if (gTold && event->type() == QAccessible::Focus) gTold->gains.emplace_back(event->object(), event->child());
  });
}

void ToldFocus::deliver(QAccessibleEvent* event) {
  // Qt gives the current handler only in exchange for another, so null goes in for a moment.
  QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(nullptr);
  QAccessible::installUpdateHandler(top);
  if (top) top(event);
}

ToldFocus::~ToldFocus() {
  QAccessible::installUpdateHandler(previous_);
  gTold = nullptr;
}

}  // namespace orv::test
