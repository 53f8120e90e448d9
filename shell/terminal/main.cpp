// orvane: Orvane in a terminal. Keys in; every spoken text printed as a
// line and, unless switched off, spoken through speech-dispatcher.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "api/orv.h"
#include "asked_aside.h"
#include "game_loop.h"
#include "host_callbacks.h"
#include "launch_settings.h"
#include "net_callbacks.h"
#include "net_host.h"
#include "printed_line.h"
#include "quit_signals.h"
#include "radio_host.h"
#include "say_and_wait.h"
#include "session_bus.h"
#include "speech_out.h"
#include "terminal.h"

namespace {

// The core that speech reports to. Static, so that a report that comes while
// the program ends still finds it.
std::atomic<orv_handle*> speechCore{nullptr};

constexpr char const* kUsage =
    "Usage: orvane [--no-speech-dispatcher] [--server URL] [--version]\n"
    "Plays Orvane in this terminal: the keys go to the game, and every text it\n"
    "says is printed as a line and spoken through speech-dispatcher.\n"
    "\n"
    "  --no-speech-dispatcher  only print the texts, for a terminal screen\n"
    "                          reader that reads them out itself\n"
    "  --server URL            play online on this game server (ws:// or\n"
    "                          wss://) instead of the usual one\n"
    "  --version               print the version and leave\n"
    "  -h, --help              print this help and leave\n"
    "\n"
    "Keys: those the game names; Alt with a letter works like Ctrl with it,\n"
    "Alt+Shift+H lists the keys that work everywhere, Ctrl+Space silences\n"
    "speech, Escape cancels a typed form, Ctrl+C leaves at once (Ctrl+D too,\n"
    "outside a typed line), Ctrl+Z stops it as any program in a shell.\n"
    "A key held down counts as one press whose repeats only menus follow,\n"
    "let go when the terminal stops repeating it: hold Space in archery and\n"
    "let go to shoot, or press it twice. Pasted text goes only into a typed\n"
    "line, where Left, Right, Home, End and Delete edit as in a shell.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace orv::shell;
  keepBusOffTheDisplay();

  bool speak = true;
  std::string server;
  bool serverGiven = false;  // an empty address is given, and refused
  for (int i = 1; i < argc; ++i) {
    std::string_view const arg = argv[i];
    if (arg == "--no-speech-dispatcher") {
      speak = false;
    } else if (arg == "--server") {
      if (i + 1 == argc) {
        std::fprintf(stderr, "orvane: --server needs the game server's address\n%s", kUsage);
        return 2;
      }
      server = argv[++i];
      serverGiven = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("orvane " ORV_VERSION);
      return 0;
    } else {
      std::fprintf(stderr, "orvane: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }

  if (serverGiven) {
    if (std::string const wrong = orv::host::serverOptionProblem(server); !wrong.empty()) {
      std::fprintf(stderr, "orvane: %s\n", wrong.c_str());
      return 2;
    }
  }

  QuitSignals signals(&Terminal::restoreFromSignal);
  HostState state;
  state.dataDir = dataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  state.systemLanguage = languageOf(messagesLocale());
  ResourceSearch const resources = findResources(programFolder());

  // One program per data folder: a second one says so and touches nothing.
  if (std::string const busy = orv_claim_data_folder(resources.folder.c_str(), state.dataDir.c_str(),
                                                     state.systemLanguage.c_str());
      !busy.empty()) {
    printLine(busy);
    if (speak) sayAndWait(busy);
    return 1;
  }

  std::unique_ptr<SpeechOut> speech;
  if (speak && SpeechOut::built()) {
    speech = std::make_unique<SpeechOut>([](void* token) { orv_speech_done(speechCore.load(), token); });
    speech->connect();  // meanwhile the core starts; the first texts wait for it
    state.speech = speech.get();
  }

  // The network thread reports to the core only once it exists.
  auto net = std::make_unique<orv::host::NetHost>(server);
  state.net = net.get();

  if (!resources.found) std::fprintf(stderr, "orvane: %s\n", notFoundLine(resources).c_str());

  orv_host host = hostTable(state);
  addNetCallbacks(host);
  orv_handle* const core = orv_create(resources.folder.c_str(), state.dataDir.c_str(),
                                      state.systemLanguage.c_str(), &host);
  state.handle.store(core);
  speechCore.store(core);
  net->attach(core);
  startRadioHost(core);
  // Everything else tells itself by sound; this must be said in words, once.
  if (orv_sound_unheard(core)) {
    std::string const notice = orv_phrase(core, "platform.no_sound");
    printLine(notice);
    if (speech) speech->say(notice);
  }
  // No native menus: the core speaks every menu line itself.
  orv_set_native_menus(core, 0);
  // Texts name the keys a terminal can send.
  orv_set_terminal_keys(core, 1);
  // Until the terminal says it speaks the kitty protocol with event types.
  orv_set_key_releases(core, 0);

  {
    Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
    orv_start(core);
    runGameLoop(core, state, terminal, STDIN_FILENO, signals.fd());
    // Printed while the terminal is still the game's; said once speech-dispatcher is let go, below.
    if (state.quitRequested) printLine(orv_phrase(core, "platform.goodbye"));
  }
  signals.stepDone();
  orv_log(core, "shell: quit");
  // Every way out (the quit item, Ctrl+C or Ctrl+D, a quit signal) passes
  // here: a connected core says goodbye to the game server, and the socket's
  // closing handshake below gets at most a second.
  orv_goodbye(core);
  signals.stepDone();
  stopRadioHost();
  signals.stepDone();
  // Close the game server's socket and end the network thread.
  state.net = nullptr;
  net.reset();
  signals.stepDone();
  // Stop speaking before the process ends; the core itself lives on to the
  // end of the process, as its handle is never destroyed.
  speech.reset();
  state.speech = nullptr;
  // Left by the player's own choice (not a signal, which leaves at once):
  // a last word, so that the quit is heard to have been taken.
  if (state.quitRequested && speak) sayAndWait(orv_phrase(core, "platform.goodbye"));
  if (AskedAside::anyLeftBehind()) {
    // A thread still waits inside Xlib on a server that does not answer:
    // exit's destructors would free that library's state under it.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
