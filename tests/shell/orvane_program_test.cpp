// The real orvane program in a pseudo-terminal, played as a person would:
// keys typed in, the printed speech read back.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/orv.h"
#include "fake_speech_server.h"
#include "orvane_process.h"
#include "radio_server.h"
#include "support/radio_audio.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"


namespace {

using namespace orv::test;

// The phrase in French, from the same resources.
std::string frenchPhrase(char const* key) {
  static orv::test::TempDir data;
  static orv_handle* core = orv_create(ORV_RESOURCES_DIR, data.path().c_str(), "fr", nullptr);
  return orv_phrase(core, key);
}

void expectTerminalRestored(Orvane const& orvane) {
  std::string_view const out = orvane.output();
  EXPECT_NE(out.find(kKeysOn), std::string_view::npos);
  EXPECT_GE(out.size(), kKeysOff.size());
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), kKeysOff.size())), kKeysOff);
  termios const t = orvane.terminalSettings();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ISIG);
}

// Start, hear the welcome, reach the main menu, move in it, and quit
// through its last line and the question that follows.
TEST(OrvaneProgram, PlaysFromStartToQuitWithTheKeyboard) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.started());
  reachMainMenu(orvane);

  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  orvane.type(kUp);
  ASSERT_TRUE(orvane.waitFor(said("platform.history_save"))) << orvane.output();
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit_confirm"))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(said("platform.no"))) << orvane.output();
  orvane.type(kUp);
  ASSERT_TRUE(orvane.waitFor(said("platform.yes"))) << orvane.output();
  orvane.type(kEnter);
  EXPECT_TRUE(orvane.waitFor(said("platform.goodbye"))) << "the quit is heard to be taken\n" << orvane.output();

  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
  EXPECT_EQ(orvane.output().find(phrase("platform.no_sound")), std::string::npos) << "the test's driver opens";
}

// Without a sound card the audio library's complaints go to the debug log,
// never to the terminal (where a screen reader would read them out), and the
// player is told once that sounds will not be heard.
TEST(OrvaneProgram, WithoutASoundCardItSaysSoOnceAndKeepsTheTerminalClean) {
  orv::test::TempDir home;
  // ALSA without its configuration opens no card on any machine, and complains.
  Orvane orvane(home.path(), {"--no-speech-dispatcher"},
                {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + (home / "missing.conf").string()});
  reachMainMenu(orvane);
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();

  std::string const& out = orvane.output();
  std::string const notice = said("platform.no_sound");
  auto const first = out.find(notice);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(notice, first + 1), std::string::npos) << out;
  EXPECT_LT(first, out.find(said("platform.welcome"))) << "said before anything else";
  EXPECT_EQ(out.find("ALSA"), std::string::npos) << out;

  std::string const log = orv::test::readFile(home / "data" / "orvane" / "debug.txt");
  EXPECT_NE(log.find("audio: ALSA: "), std::string::npos) << log;
  std::string const header = log.substr(0, log.find('\n'));
  EXPECT_NE(header.find("api: Orvane "), std::string::npos) << log;
  EXPECT_NE(header.find("sound: no card"), std::string::npos) << log;
  auto const once = log.find("audio: no card would open");
  EXPECT_NE(once, std::string::npos) << log;
  EXPECT_EQ(log.find("audio: no card would open", once + 1), std::string::npos) << log;
}

// One program per data folder: a second start says so, in the player's
// language, and leaves without touching the folder; the first plays on.
TEST(OrvaneProgram, ASecondProgramOnTheDataFolderSaysSoAndLeaves) {
  orv::test::TempDir home;
  Orvane first(home.path());
  ASSERT_TRUE(first.started());
  reachMainMenu(first);
  std::filesystem::path const folder = home / "data" / "orvane";
  std::string const log = readFile(folder / "debug.txt");

  std::string busy = phrase("platform.already_running");
  busy.replace(busy.find("{folder}"), 8, folder.string());
  Orvane second(home.path());
  ASSERT_TRUE(second.started());
  EXPECT_TRUE(second.waitFor(busy)) << second.output();
  EXPECT_EQ(second.waitExit(), 1) << second.output();
  EXPECT_TRUE(readFile(folder / "debug.txt").starts_with(log)) << "the first program's log is its own";

  first.type(kDown);
  EXPECT_TRUE(first.waitFor(said("platform.online"))) << first.output();
  first.type("\x03");
  EXPECT_EQ(first.waitExit(), 0) << first.output();

  // Once the first has ended, the folder is free again.
  Orvane third(home.path());
  ASSERT_TRUE(third.started());
  reachMainMenu(third);
  third.type("\x03");
  EXPECT_EQ(third.waitExit(), 0) << third.output();
}

TEST(OrvaneProgram, CtrlCQuitsAndPutsTheTerminalBack) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  ASSERT_TRUE(orvane.waitFor(said("platform.welcome"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
}

// Run as a terminal pane's own command the program is in an orphaned
// process group, where the system drops a stop: after Ctrl+Z, or a stop
// from outside, the keys work again at once.
TEST(OrvaneProgram, AStopNoShellCouldContinueKeepsTheKeys) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1a");  // Ctrl+Z
  ASSERT_TRUE(orvane.waitFor(std::string(kKeysOff))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(std::string(kKeysOn))) << orvane.output();
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  orvane.signal(SIGTSTP);
  ASSERT_TRUE(orvane.waitFor(std::string(kKeysOff))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(std::string(kKeysOn))) << orvane.output();
  orvane.type(kUp);
  ASSERT_TRUE(orvane.waitFor(said("platform.history_save"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
}

// Ctrl+\ typed in a line (here the radio's address) neither kills the
// program nor becomes a key; SIGQUIT from outside quits as SIGTERM does.
TEST(OrvaneProgram, TheQuitCharacterInATypedLineKillsNothing) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1bp");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  orvane.type("\x1c");
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(said("platform.stream_cancelled"))) << orvane.output();
  orvane.signal(SIGQUIT);
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
}

// Text pasted where no line is typed is no keys: the menu stays where it
// was and the program says why nothing happened.
TEST(OrvaneProgram, APasteOutsideATypedLineIsIgnoredAndSaidSo) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1b[200~\x1b[B\r\n\x1b[B\x1b[201~");
  ASSERT_TRUE(orvane.waitFor(said("platform.paste_ignored"))) << orvane.output();
  orvane.type(kUp);  // still on the first line
  ASSERT_TRUE(orvane.waitFor(phrase("platform.first") + ", ")) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
}

TEST(OrvaneProgram, EndOfInputQuits) {
  orv::test::TempDir home;
  {
    Orvane orvane(home.path());
    ASSERT_TRUE(orvane.waitFor(said("platform.welcome"))) << orvane.output();
    orvane.type("\x04");  // Ctrl+D
    EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
    expectTerminalRestored(orvane);
  }
  {
    Orvane orvane(home.path());
    ASSERT_TRUE(orvane.waitFor(said("platform.welcome"))) << orvane.output();
    orvane.hangUp();  // the terminal window closes
    EXPECT_EQ(orvane.waitExit(), 0);
  }
}

// The settings line opens the terminal's settings menu: a volume and the
// language changed there apply at once (the menu goes on in French) and are
// in the settings the next start reads.
TEST(OrvaneProgram, TheSettingsMenuChangesTheLanguageAndAVolume) {
  orv::test::TempDir home;
  {
    Orvane orvane(home.path());
    reachMainMenu(orvane);
    orvane.type(kHome);
    for (int line = 0; !orvane.waitFor(said("platform.settings"), 2s); ++line) {
      ASSERT_LT(line, 8) << "no settings line: " << orvane.output();
      orvane.type(kDown);
    }
    orvane.type(kEnter);
    ASSERT_TRUE(orvane.waitFor("1. " + phrase("platform.language") + ": English")) << orvane.output();
    ASSERT_TRUE(orvane.waitFor("3. " + phrase("platform.effects_volume") + ": 100")) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(phrase("platform.settings_choose"))) << orvane.output();
    orvane.type("3\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.effects_volume") + ", 0 to 100, now 100: ")) << orvane.output();
    orvane.type("140\r");  // out of range: asked again
    ASSERT_TRUE(orvane.waitFor(phrase("platform.effects_volume") + ", 0 to 100, now 100: ")) << orvane.output();
    orvane.type("40\r");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.effects_volume") + ": 40")) << orvane.output();
    orvane.type("1\r");
    ASSERT_TRUE(orvane.waitFor("2. Fran\xc3\xa7" "ais")) << orvane.output();
    orvane.type("2\r");
    ASSERT_TRUE(orvane.waitFor(frenchPhrase("platform.language") + ": Fran\xc3\xa7" "ais")) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(frenchPhrase("platform.settings_choose"))) << orvane.output();
    orvane.type(kEscape);  // closes the menu: the main menu's line again, in French
    ASSERT_TRUE(orvane.waitFor(frenchPhrase("platform.settings") + "\r\n")) << orvane.output();
    orvane.type("\x03");
    EXPECT_EQ(orvane.waitExit(), 0);
  }
  orv_handle* const after = orv_create(ORV_RESOURCES_DIR, (home.path() / "data" / "orvane").c_str(), "en", nullptr);
  EXPECT_STREQ(orv_get_language(after), "fr");
  EXPECT_EQ(orv_get_volume(after, 1), 40);
}

// In raw mode Enter sends CR and Ctrl+J LF: on the main menu's last line
// Ctrl+J is the join key (offline it says how to join) and Enter chooses
// the line.
TEST(OrvaneProgram, CtrlJIsTheJoinKeyAndNotEnter) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  orvane.type("\n");
  ASSERT_TRUE(orvane.waitFor(said("platform.invite_offline"))) << orvane.output();
  EXPECT_EQ(orvane.output().find(said("platform.quit_confirm")), std::string::npos) << orvane.output();
  orvane.type(kEnter);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit_confirm"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

// The keys that act on the game work from a side view too: Alt+J in the
// leaderboard reaches the core, which says how to join.
TEST(OrvaneProgram, AltJActsOnTheGameFromASideView) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1b" "0");  // Alt+0: the leaderboard
  ASSERT_TRUE(orvane.waitFor(phrase("platform.view_leaderboard"))) << orvane.output();
  orvane.type("\x1bj");
  ASSERT_TRUE(orvane.waitFor(said("platform.invite_offline"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

// The keys that the key list calls keys that work everywhere work in a side
// view too: Shift+F1 tells the view's keys, F1 the manual's page with the
// views, Ctrl+P opens the radio window, and Alt+Shift+H shows the game with
// the key list to read there.
TEST(OrvaneProgram, TheKeysThatWorkEverywhereWorkInASideView) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1b" "0");  // Alt+0: the leaderboard
  ASSERT_TRUE(orvane.waitFor(phrase("platform.view_leaderboard"))) << orvane.output();
  orvane.type("\x1b[1;2P");  // Shift+F1
  ASSERT_TRUE(orvane.waitFor(said("platform.side_view_help_terminal"))) << orvane.output();
  orvane.type("\x1bOP");  // F1
  ASSERT_TRUE(orvane.waitFor(std::string(ORV_RESOURCES_DIR) + "/Manual/en/orvane.html")) << orvane.output();
  orvane.type("\x10");  // Ctrl+P, with nothing playing: the radio window
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(said("platform.stream_cancelled"))) << orvane.output();
  orvane.type("\x1bH");  // Alt+Shift+H
  ASSERT_TRUE(orvane.waitFor(phrase("platform.shortcut_1"))) << orvane.output();
  // The list is read in the game view, with the menu keys.
  orvane.type(kDown);
  ASSERT_TRUE(orvane.waitFor(said("platform.shortcut_2"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

// Alt+Comma, the window's Ctrl+Comma, opens the settings menu from
// anywhere (from the casino too, where the online privacy is set); Enter
// alone closes it and the menu under it says its line again. What the
// settings list told the player is in the debug log as the core's speech is.
TEST(OrvaneProgram, AltCommaOpensTheSettingsFromAnywhere) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1b,");
  ASSERT_TRUE(orvane.waitFor("1. " + phrase("platform.language") + ": English")) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(phrase("platform.settings_choose"))) << orvane.output();
  orvane.type("\r");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.games"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
  std::string const log = orv::test::readFile(home / "data" / "orvane" / "debug.txt");
  for (std::string const& told : {phrase("platform.settings"), "1. " + phrase("platform.language") + ": English",
                                  phrase("platform.settings_choose")})
    EXPECT_NE(log.find("speech: say (the host's) " + told), std::string::npos) << told << "\n" << log;
}

// Without a desktop, F1 tells the manual page's path with what it is and
// how to read it.
TEST(OrvaneProgram, F1WithoutADesktopTellsWhereTheManualPageIs) {
  orv::test::TempDir home;
  Orvane orvane(home.path());
  reachMainMenu(orvane);
  orvane.type("\x1bOP");  // F1
  std::string const words = phrase("platform.manual_page");
  auto const at = words.find("{path}");
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(orvane.waitFor(words.substr(0, at) + ORV_RESOURCES_DIR + "/Manual/en/orvane.html" +
                             words.substr(at + 6, words.find("{path}", at + 6) - at - 6)))
      << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0);
}

// The radio key opens the terminal's radio window: a cancel, a number of no
// station and a bad address are each told, a good address says it connects
// and plays from a radio server of the test's own, the title key names the
// song, and quitting while it plays ends the program and the download cleanly.
TEST(OrvaneProgram, PlaysARadioStationChosenInTheRadioWindow) {
  orv::test::TempDir home;
  orv::test::RadioServer server;
  ASSERT_TRUE(server.listening());
  server.route("/live", {.headers = {"Content-Type: audio/mpeg", "icy-name: Test FM"},
                         .body = orv::test::makeMp3(home.path(), 44100, 2, 3),
                         .station = true,
                         .titles = {"First song"}});
  auto named = [](char const* key, std::string const& name, std::string const& title = {}) {
    std::string text = phrase(key);
    text.replace(text.find("{name}"), 6, name);
    if (auto at = text.find("{title}"); at != std::string::npos) text.replace(at, 7, title);
    return text + "\r\n";
  };

  Orvane orvane(home.path());
  reachMainMenu(orvane);
  // Alt+P, with nothing playing: an empty answer cancels, a number names no
  // station yet, a bad address is explained.
  struct Answer {
    char const* typed;
    std::string reply;
  };
  std::string noSuchStation = phrase("platform.stream_number_unknown");
  noSuchStation.replace(noSuchStation.find("{n}"), 3, "5");
  for (Answer const& a : {Answer{"\r", said("platform.stream_cancelled")}, Answer{"5\r", noSuchStation + "\r\n"},
                          Answer{"ftp://127.0.0.1/live\r", said("platform.stream_bad_address")}}) {
    orvane.type("\x1bp");
    ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_window"))) << orvane.output();
    ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
    orvane.type(a.typed);
    ASSERT_TRUE(orvane.waitFor(a.reply)) << orvane.output();
  }

  orvane.type("\x1bp");
  ASSERT_TRUE(orvane.waitFor(phrase("platform.stream_address") + ": ")) << orvane.output();
  orvane.type(server.url("/live") + "\r");
  ASSERT_TRUE(orvane.waitFor(named("platform.stream_connecting", "127.0.0.1"))) << orvane.output();
  ASSERT_TRUE(orvane.waitFor(named("platform.stream_playing", "Test FM"))) << orvane.output();
  for (int tries = 0; !orvane.waitFor(named("platform.stream_title", "Test FM", "First song"), 1s); ++tries) {
    ASSERT_LT(tries, 10) << "no title: " << orvane.output();
    orvane.type("\x1bP");  // Alt+Shift+P: the station and its title
  }

  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  EXPECT_TRUE(server.waitIdle(3s)) << orvane.output();
  std::string const log = orv::test::readFile(home / "data" / "orvane" / "debug.txt");
  EXPECT_NE(log.find("stream: playing \"Test FM\" " + server.url("/live")), std::string::npos) << log;
}

// A speech-dispatcher server of the test's own, playing into ALSA's null
// device, so that it needs no sound card.
class SpeechServer {
 public:
  static constexpr char const* kProgram = "/usr/bin/speech-dispatcher";
  static constexpr char const* kModule = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";

  explicit SpeechServer(std::filesystem::path const& dir) : socket_(dir / "speechd.sock") {
    std::filesystem::create_directories(dir / "conf" / "modules");
    orv::test::writeFile(dir / "conf" / "modules" / "espeak-ng.conf", "");
    orv::test::writeFile(dir / "conf" / "speechd.conf",
                         "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                         "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n");
    std::vector<std::string> args = {kProgram, "-s", "-t", "0", "-C", (dir / "conf").string(),
                                     "-S", socket_.string(), "-L", dir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its pid file goes under a home of its own: a speech-dispatcher the
    // person running the tests has up would otherwise make it leave at once
    // as "already running".
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view const entry(*e);
      if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
          !entry.starts_with("XDG_CACHE_HOME="))
        env.emplace_back(entry);
    }
    for (char const* name : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CACHE_HOME="}) env.push_back(name + dir.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      int const null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      ::execve(kProgram, argv.data(), envp.data());
      ::_exit(127);
    }
    auto const deadline = Clock::now() + kPatience;
    while (!std::filesystem::exists(socket_) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  }

  ~SpeechServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  bool running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  std::string address() const { return "SPEECHD_ADDRESS=unix_socket:" + socket_.string(); }

 private:
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

// With speech-dispatcher the core learns when each text has been spoken and
// waits for it instead of guessing its length. The test starts a private
// server of its own; it is skipped only where speech-dispatcher or its
// espeak-ng module is not installed.
TEST(OrvaneProgram, SpeaksThroughSpeechDispatcherAndWaitsForItsEnd) {
#if defined(__SANITIZE_THREAD__)
  // libspeechd's spd_close cancels its reader thread, which can deadlock
  // ThreadSanitizer's own runtime (its thread registry against its
  // allocator) before any code of ours runs again.
  GTEST_SKIP() << "libspeechd's thread cancellation deadlocks ThreadSanitizer's runtime";
#endif
  if (::access(SpeechServer::kProgram, X_OK) != 0 || ::access(SpeechServer::kModule, X_OK) != 0)
    GTEST_SKIP() << "speech-dispatcher with its espeak-ng module is not installed";
  orv::test::TempDir home;
  SpeechServer server(home / "speechd");
  ASSERT_TRUE(server.running());

  Orvane orvane(home.path(), {}, {server.address()});
  // The welcome ends by itself once it has been spoken, into the main menu.
  ASSERT_TRUE(orvane.waitFor(said("platform.main_menu"))) << orvane.output();
  orvane.type(kEnd);
  ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  orvane.type("\x03");
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();

  EXPECT_EQ(orvane.output().find("not available"), std::string::npos);
  std::string const log = orv::test::readFile(home / "data" / "orvane" / "debug.txt");
  for (char const* key : {"platform.welcome", "platform.headphones", "platform.main_menu", "platform.quit"})
    EXPECT_NE(log.find("speech: say (waits for the reader) " + phrase(key)), std::string::npos) << key << log;
  EXPECT_EQ(log.find("(estimated)"), std::string::npos) << log;
  EXPECT_EQ(log.find("TIMEOUT"), std::string::npos) << log;
}

// A speech-dispatcher that hangs (from the start, or after the setting up)
// never freezes the program: keys are answered, the player is told once that
// speech stopped, and Ctrl+C or SIGTERM end it at once, hung thread or not.
struct HungSpeech {
  int answered;      // commands the server answers before it goes silent
  bool waitNotice;   // quit after being told, or while the call still hangs
  bool terminate;    // SIGTERM rather than Ctrl+C
};

class OrvaneWithHungSpeech : public ::testing::TestWithParam<HungSpeech> {};

TEST_P(OrvaneWithHungSpeech, KeepsAnsweringAndQuitsAtOnce) {
#if defined(__SANITIZE_THREAD__)
  // The way out leaves libspeechd's threads in their hung call: ending the
  // process then can deadlock ThreadSanitizer's own runtime, which also
  // holds back the signals that would end it (seen once: no exit in 20 s).
  // The other builds play every row.
  GTEST_SKIP() << "libspeechd's hung threads at the end deadlock ThreadSanitizer's runtime";
#endif
  HungSpeech const p = GetParam();
  orv::test::TempDir home;
  orv::test::FakeSpeechServer server(home / "speechd.sock", p.answered);
  ASSERT_TRUE(server.listening());
  Orvane orvane(home.path(), {}, {"SPEECHD_ADDRESS=" + server.address()});
  reachMainMenu(orvane);
  if (p.waitNotice) {
    // Told once the call's patience has run out: after the main menu, or
    // before it on a machine slow enough to start later than that.
    std::string const told = said("platform.speech_stopped");
    ASSERT_TRUE(orvane.output().find(told) != std::string::npos || orvane.waitFor(told)) << orvane.output();
    orvane.type(kEnd);
    ASSERT_TRUE(orvane.waitFor(said("platform.quit"))) << orvane.output();
  }

  if (p.terminate)
    orvane.signal(SIGTERM);
  else
    orvane.type("\x03");
  // A way out held by the hung call would be ended by the quit's grace
  // (status 128 + the signal) or never end: neither is 0.
  EXPECT_EQ(orvane.waitExit(), 0) << orvane.output();
  expectTerminalRestored(orvane);
  std::string const notice = phrase("platform.speech_stopped");
  auto const first = orvane.output().find(notice);
  EXPECT_TRUE(first == std::string::npos || orvane.output().find(notice, first + 1) == std::string::npos)
      << "told more than once: " << orvane.output();
}

INSTANTIATE_TEST_SUITE_P(Servers, OrvaneWithHungSpeech,
                         ::testing::Values(HungSpeech{0, true, false}, HungSpeech{0, false, true},
                                           HungSpeech{3, true, true}, HungSpeech{3, false, false}),
                         [](::testing::TestParamInfo<HungSpeech> const& info) {
                           HungSpeech const& p = info.param;
                           return std::string(p.answered == 0 ? "Silent" : "SilentAfterSetUp") +
                                  (p.waitNotice ? "Told" : "StillHanging") + (p.terminate ? "Sigterm" : "CtrlC");
                         });

TEST(OrvaneProgram, AnswersHelpAndRefusesUnknownOptions) {
  orv::test::TempDir home;
  {
    Orvane orvane(home.path(), {"--help"});
    EXPECT_EQ(orvane.waitExit(), 0);
    EXPECT_NE(orvane.output().find("--no-speech-dispatcher"), std::string::npos);
    EXPECT_NE(orvane.output().find("--server URL"), std::string::npos);
  }
  {
    Orvane orvane(home.path(), {"--version"});
    EXPECT_EQ(orvane.waitExit(), 0);
    EXPECT_EQ(orvane.output(), "orvane " ORV_VERSION "\r\n");
  }
  struct Refused {
    std::vector<std::string> args;
    char const* said;
  };
  // A game server's address that cannot be used is said with what is wrong
  // with it, before anything starts.
  std::string const cannot = "the game server's address given with --server cannot be used: ";
  Refused const refused[] = {
      {{"--loud"}, "unknown option --loud"},
      {{"--server"}, "--server needs the game server's address"},
      {{"--server", "127.0.0.1:4000"}, "it does not begin with ws:// or wss://"},
      {{"--server", ""}, "it is empty"},
      {{"--server", "ws://[::1"}, "Bad IPv6 address"},
      {{"--server", "ws://h:99999999999/"}, "Port number was not a decimal number between 0 and 65535"},
      {{"--server", "ws://" + std::string(10000, 'a') + "/"}, "its host is longer than 253 characters"},
      {{"--server", "ws://ann:se/cretC@127.0.0.1:1/"}, "Port number"},
  };
  for (Refused const& r : refused) {
    Orvane orvane(home.path(), r.args);
    EXPECT_EQ(orvane.waitExit(), 2);
    EXPECT_NE(orvane.output().find(r.said), std::string::npos) << orvane.output();
    if (r.args.size() == 2) {
      EXPECT_NE(orvane.output().find(cannot), std::string::npos) << orvane.output();
      EXPECT_EQ(orvane.output().find("cret"), std::string::npos) << "the address is not repeated";
    }
  }
}

}  // namespace
