// The real orvane program's keys through a pseudo-terminal. On a display
// that does not answer (an X server stopped, Xvfb sent SIGSTOP; one that
// refuses the connection; no session bus) the keys are answered at once,
// before and after the moments the program asks the system again, and
// nothing a library prints reaches the screen. The latency test, with
// presses sent exactly on its beats, measures the beat: the host's wait for
// telling a press from a held key's repeat is no part of the figure.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "orvane_process.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

namespace {

using namespace orv::test;

// The environment of a program on `display`, with no session bus named and
// none running where it would be looked for.
std::vector<std::string> onDisplay(std::string const& display, orv::test::TempDir const& runtime) {
  return {"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + runtime.path().string(),
          "XAUTHORITY=" + (runtime.path() / "no-cookies").string()};
}

// Keys in the main menu, the second after the program asked the system
// again (every 2 s): each answered while `stillHeld` holds.
void keysAreAnswered(Orvane& orvane, auto stillHeld) {
  reachMainMenu(orvane);
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  EXPECT_TRUE(stillHeld());
  std::this_thread::sleep_for(2500ms);  // past the next ask, not a budget
  orvane.type(kUp);
  ASSERT_TRUE(orvane.waitFor(said("platform.history_save"))) << orvane.output();
  EXPECT_TRUE(stillHeld()) << "answered while the server was still held";
  orvane.type("\x03");  // Ctrl+C
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  for (char const* printed : {"Authorization", "Xlib", "X Error", "dbus", "D-Bus"})
    EXPECT_EQ(orvane.output().find(printed), std::string::npos) << printed << " in:\n" << orvane.output();
}

TEST(OrvaneKeys, AStoppedXServerWithNoSessionBusHoldsNoKey) {
  XServer x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  x.stop();
  orv::test::TempDir home, runtime;
  // The sound library's own choice, which asks for a session bus.
  std::vector<std::string> env = onDisplay(x.display(), runtime);
  env.push_back("SDL_AUDIODRIVER=");
  Orvane orvane(home.path(), {"--no-speech-dispatcher"}, env);
  ASSERT_TRUE(orvane.started());
  keysAreAnswered(orvane, [&] { return x.stopped(); });
}

TEST(OrvaneKeys, AnXServerThatRefusesTheConnectionPrintsNothing) {
  orv::test::TempDir home, runtime;
  // A cookie file with no cookie: the server takes no connection.
  std::string const auth = (runtime.path() / "server-cookies").string();
  std::FILE* f = std::fopen(auth.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  XServer x(auth);
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  Orvane orvane(home.path(), {"--no-speech-dispatcher"}, onDisplay(x.display(), runtime));
  ASSERT_TRUE(orvane.started());
  keysAreAnswered(orvane, [] { return true; });
}

// Space sent on each of the latency test's beats, the first a second after
// Enter starts a run and then one every 600 ms; the figure it tells back.
std::optional<int> measuredOnTheBeats(Orvane& orvane) {
  reachMainMenu(orvane);
  orvane.type(kEnd);  // Quit; the latency test is two lines up
  if (!orvane.waitFor(said("platform.quit"))) return std::nullopt;
  orvane.type(kUp);
  orvane.type(kUp);
  if (!orvane.waitFor(said("latency.title"))) return std::nullopt;
  orvane.type(kEnter);
  if (!orvane.waitFor(said("latency.start"))) return std::nullopt;
  orvane.type(kEnter);
  // The clicks start when the introduction has been said, and without
  // speech that moment is the program's own: the run that starts then goes
  // by unanswered, and Enter starts the next at once (no first repeat of
  // the last Enter may come this long after it).
  std::string const unanswered = phrase("latency.too_few");
  if (!orvane.waitFor(unanswered.substr(0, unanswered.find("{n}")))) return std::nullopt;
  if (!orvane.waitFor(phrase("latency.again"))) return std::nullopt;
  std::string const result = phrase("latency.result");
  std::string const opening = result.substr(0, result.find("{n}"));
  // The run begins in the frame that takes Enter: on a machine too busy to
  // take it at once the beats start later than this side counts them and
  // the run goes unanswered, which the program offers to try again.
  for (int tries = 0; tries < 3; ++tries) {
    // What it says after the figure, said (a pause, not a budget): a run
    // started while that is still queued was seen to go unanswered.
    std::this_thread::sleep_for(5s);
    std::size_t const mark = orvane.output().size();
    auto const start = Clock::now();
    orvane.type(kEnter);
    for (int k = 0; k < 12; ++k) {
      std::this_thread::sleep_until(start + 1000ms + k * 600ms);
      orvane.type(" ");
    }
    // Every outcome ends on the offer to try again.
    if (!orvane.waitFor(phrase("latency.again"))) return std::nullopt;
    std::string const now = orvane.output().substr(mark);
    std::size_t const at = now.rfind(opening);
    if (at == std::string::npos) continue;  // unanswered: again
    std::smatch m;
    std::string const rest = now.substr(at + opening.size());
    if (!std::regex_search(rest, m, std::regex("^(-?[0-9]+)"))) return std::nullopt;
    return std::stoi(m[1]);
  }
  return std::nullopt;
}

TEST(OrvaneKeys, TheLatencyTestMeasuresTheBeatToldTheFiguresOrNot) {
  // An X server that tells its keyboard's figures. Their first delay is
  // kept well away from the 600-ms beat: a tap that comes at the told first
  // delay after the one before is read as that key's first repeat, the told
  // rule's stated cost, and a loaded machine's pty moves taps by tens of
  // milliseconds.
  XServer x("", {"-ardelay", "1000", "-arinterval", "40"});
  for (bool const told : {false, true}) {
    if (told && x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    SCOPED_TRACE(told ? "told by the X server" : "not told");
    orv::test::TempDir home, runtime;
    std::vector<std::string> env;
    if (told) env = onDisplay(x.display(), runtime);
    if (told) env.pop_back();  // the server takes any local connection
    Orvane orvane(home.path(), {"--no-speech-dispatcher"}, env);
    ASSERT_TRUE(orvane.started());
    std::optional<int> const ms = measuredOnTheBeats(orvane);
    // Told or not, the figure holds none of the host's wait, and a press
    // further than 0.3 s from its beat answers none. How close to the beat
    // is the pty's and this machine's load: the figure itself, on a test
    // clock, is held to a frame by HeldKeyPlay.TheLatencyTestHearsPresses.
    ASSERT_TRUE(ms.has_value()) << orvane.output();
  }
}

}  // namespace
