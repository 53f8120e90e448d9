// orvane-desktop: Orvane in a window. The core's speech through
// speech-dispatcher, its menus as lists a screen reader reads, its display
// model drawn for sighted players.

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QSocketNotifier>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "accessibility.h"
#include "desktop_application.h"
#include "announcer.h"
#include "desktop_keyboard.h"
#include "file_export.h"
#include "game_core.h"
#include "launch_settings.h"
#include "main_window.h"
#include "net_host.h"
#include "quit_signals.h"
#include "radio_host.h"
#include "reader_commands.h"
#include "secret_keys.h"
#include "secret_store.h"
#include "session_bus.h"
#include "shared_links.h"
#include "speech_out.h"
#include "window_identity.h"

namespace {

// The core that speech reports to; a report may come before it exists, or
// while the program ends.
std::atomic<orv_handle*> speechCore{nullptr};

constexpr char const* kUsage =
    "Usage: orvane-desktop [--no-speech-dispatcher] [--server URL] [--version]\n"
    "Plays Orvane in a window: the keys go to the game, and every text it says\n"
    "is spoken through speech-dispatcher.\n"
    "\n"
    "  --no-speech-dispatcher  say nothing through speech-dispatcher\n"
    "  --server URL            play online on this game server (ws:// or\n"
    "                          wss://) instead of the usual one\n"
    "  --version               print the version and leave\n"
    "  -h, --help              print this help and leave\n";

using namespace orv::desktop;

// The keyring's calls run on their own thread; the core hears the answers on
// the main thread, once per frame, as its calls' late answers.
KeyringQueue* keyring = nullptr;
GameCore* keyringCore = nullptr;

// Once per run, after the answer that came too late: the player hears why
// the login is kept in a file.
void tellIfKeyringSilent() {
  static bool told = false;
  if (told || !keyringCore || !SecretStore::silent()) return;
  told = true;
  keyringCore->say(keyringCore->phrase("platform.keyring_silent"), ORV_SAY_QUEUED);
}

void addSecretStore(orv_host& table) {
  if (!secretServiceAvailable()) return;  // the core keeps its own file
  table.store_read = [](void*, char const* name, char*, int) {
    if (!keyring) return 0;
    std::string const key = name ? name : "";
    keyring->read(key, [key](std::optional<std::string> value) {
      if (keyringCore) keyringCore->storeAnswered(key, value.has_value(), value.value_or(""));
      tellIfKeyringSilent();
    });
    return ORV_STORE_PENDING;
  };
  table.store_write = [](void*, char const* name, char const* value) {
    if (!keyring) return 0;
    std::string const key = name ? name : "";
    keyring->write(key, value ? value : "", [key](bool kept) {
      if (keyringCore) keyringCore->storeAnswered(key, kept, "");
      tellIfKeyringSilent();
    });
    return ORV_STORE_PENDING;
  };
}

// A second program on the data folder: the sentence in a message box, which
// a screen reader reads, or spoken through speech-dispatcher when none runs
// (one voice for the line).
void tellAlreadyRunning(QString const& text, bool speak) {
  orv::desktop::installAccessibility();  // its buttons' box reads as no second focus
  std::unique_ptr<orv::shell::SpeechOut> speech;
  if (speak && !ScreenReaderWatch().enabled() && orv::shell::SpeechOut::built()) {
    speech = std::make_unique<orv::shell::SpeechOut>([](void*) {});
    speech->connect();
    speech->say(text.toStdString());
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Orvane"), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace

int main(int argc, char** argv) {
  bool speak = true;
  std::string server;
  bool serverGiven = false;  // an empty address is given, and refused
  for (int i = 1; i < argc; ++i) {
    std::string_view const arg = argv[i];
    if (arg == "--no-speech-dispatcher") {
      speak = false;
    } else if (arg == "--server" && i + 1 < argc) {
      server = argv[++i];
      serverGiven = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::puts("orvane-desktop " ORV_VERSION);
      return 0;
    } else if (arg.substr(0, 1) == "-" && arg != "-platform") {
      std::fprintf(stderr, "orvane-desktop: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }

  if (serverGiven) {
    if (std::string const wrong = orv::host::serverOptionProblem(server); !wrong.empty()) {
      std::fprintf(stderr, "orvane-desktop: %s\n", wrong.c_str());
      return 2;
    }
  }

  // Before the core's audio starts: SDL takes these signals only when
  // nobody else has.
  orv::shell::QuitSignals quitSignals;
  orv::desktop::DesktopApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvane"));
  // No display name: Qt would add it to every window title, which already
  // names the product.
  QApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
  classifyWindows();

  std::filesystem::path const data = orv::shell::dataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  orv::shell::ResourceSearch const resources = orv::shell::findResources(orv::shell::programFolder());
  // One program per data folder: a second one says so and touches nothing.
  if (std::string const busy = orv_claim_data_folder(resources.folder.c_str(), data.c_str(),
                                                     orv::shell::languageOf(orv::shell::messagesLocale()).c_str());
      !busy.empty()) {
    std::fprintf(stderr, "orvane-desktop: %s\n", busy.c_str());
    tellAlreadyRunning(QString::fromStdString(busy), speak);
    return 1;
  }
  std::error_code error;
  // Readable by its owner only, as the core makes it.
  std::filesystem::create_directories(data.parent_path(), error);
  ::mkdir(data.c_str(), 0700);

  std::unique_ptr<orv::shell::SpeechOut> speech;
  if (speak && orv::shell::SpeechOut::built()) {
    speech = std::make_unique<orv::shell::SpeechOut>([](void* token) { orv_speech_done(speechCore.load(), token); });
    speech->connect();
  }
  Announcer announcer({[&](std::string const& text, void* token) { return speech && speech->speak(text, token); },
                       [&] {
                         if (speech) speech->stop();
                       }});

  auto net = std::make_shared<orv::host::NetHost>(server);
  shareConnection(net);

  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QDir(documents).exists()) documents = QDir::homePath();
  GameCore* corePtr = nullptr;
  FileExport files(FileExport::dialogChooser(), documents,
                   [&](char const* key) { return corePtr ? corePtr->phrase(key) : std::string(); },
                   FileExport::openDialogChooser());

  MainWindow* windowPtr = nullptr;
  GameCore::Services services;
  services.speak = [&](std::string const& text, void* token) { return announcer.say(text, token); };
  services.stopSpeech = [&] { announcer.stop(); };
  services.copyText = [](std::string const& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); };
  services.saveTextFile = [&](std::string const& name, std::string const& text) { return files.saveTextFile(name, text); };
  services.saveHistory = [&](std::string const& name, std::string const& html) { return files.saveHistory(name, html); };
  services.openFile = [](std::string const& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  services.preparedPath = [&](std::string const& name) { return files.preparedPath(name).toStdString(); };
  services.exportFile = [&](std::string const& prepared, char const* failurePhrase) {
    return files.exportFile(QString::fromStdString(prepared), QString(), failurePhrase);
  };
  services.chooseSettingsFile = [&] { return files.chooseSettingsFile().toStdString(); };
  services.quit = [&] {
    if (windowPtr) windowPtr->close();
  };
  GameCore core(services);
  corePtr = &core;

  ScreenReaderWatch screenReader;
  GameCore::StartOptions options;
  if (!resources.found) std::fprintf(stderr, "orvane-desktop: %s\n", orv::shell::notFoundLine(resources).c_str());
  options.resources = resources.folder.string();
  QApplication::setWindowIcon(applicationIcon(resources.folder));
  options.data = data.string();
  options.language = orv::shell::languageOf(orv::shell::messagesLocale());
  options.nativeMenus = screenReader.enabled();
  // The key filters follow the reader at once, also before the core starts.
  setReaderRuns(screenReader.enabled());
  QObject::connect(&screenReader, &ScreenReaderWatch::changed, [](bool runs) { setReaderRuns(runs); });
  addSharedCallbacks(options.table);
  KeyringQueue keyringQueue(&SecretStore::read, &SecretStore::write);
  keyring = &keyringQueue;
  keyringCore = &core;
  addSecretStore(options.table);

  MainWindow window(core);
  windowPtr = &window;
  QSocketNotifier quitSignal(quitSignals.fd(), QSocketNotifier::Read);
  // A quit signal closes the window without asking.
  QObject::connect(&quitSignal, &QSocketNotifier::activated, &core, [&] {
    quitSignal.setEnabled(false);
    core.quitAtOnce();
  });
  DesktopKeyboard keyboard(core);
  ReaderCommands readerCommands([&core] { core.readerAsked(); });
  QTimer ticker;

  if (core.start(options)) {
    speechCore.store(core.handle());
    net->whenClosed(core.connectionEndedNotice());
    net->attach(core.handle());
    orv::shell::startRadioHost(core.handle());
    QObject::connect(&screenReader, &ScreenReaderWatch::changed, &core, &GameCore::setNativeMenus);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &core, [&] {
      keyringQueue.deliver();
      core.tick();
    });
    ticker.start(10);
  }
  window.show();
  window.raise();
  window.activateWindow();
  keyboard.install(window.windowHandle());
  window.applyMaximize();

  int const status = app.exec();
  quitSignals.stepDone();

  ticker.stop();
  keyringCore = nullptr;
  keyring = nullptr;
  core.log("shell: quit");
  core.shutdown();
  quitSignals.stepDone();
  closeSharedLinks();
  net.reset();
  quitSignals.stepDone();
  speech.reset();
  return status;
}
