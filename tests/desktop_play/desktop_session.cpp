#include "desktop_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "api/api_instance.h"
#include "key_translation.h"
#include "net/online_client.h"
#include "net/transport.h"
#include "net_host.h"
#include "shared_links.h"
#include "support/build_paths.h"

namespace orv::test {

DesktopSession::DesktopSession(SessionOptions options) {
  net_ = std::make_shared<host::NetHost>(options.server, host::WebSocketOptions{.caFile = options.caFile});
  desktop::shareConnection(net_);
  core_ = std::make_unique<desktop::GameCore>(options.services, [this] { return now_; });
  desktop::GameCore::StartOptions start;
  start.resources = ORV_RESOURCES_DIR;
  start.data = data_.path().string();
  start.language = "en";
  start.nativeMenus = options.nativeMenus;
  desktop::addSharedCallbacks(start.table);
  EXPECT_TRUE(core_->start(start));
  net_->attach(core_->handle());
  window_ = std::make_unique<desktop::MainWindow>(*core_, [](auto const&...) { return true; });
  window_->show();
  window_->activateWindow();
  keyboard_ = std::make_unique<desktop::DesktopKeyboard>(*core_);
  keyboard_->install(window_->windowHandle());
  pump(5);
}

DesktopSession::~DesktopSession() {
  core_->shutdown();
  keyboard_.reset();
  window_.reset();
  desktop::shareConnection(nullptr);
  net_.reset();
}

void DesktopSession::pump(int ticks, double step) {
  for (int i = 0; i < ticks; ++i) {
    awaitPong();
    now_ += step;
    core_->tick();
    QCoreApplication::processEvents();
  }
}

void DesktopSession::awaitPong() {
  // Not from inside a core call (a dialog's loop): the core is busy there.
  orv_handle* const h = core_->inCore() ? nullptr : core_->handle();
  if (!h || !h->online || !h->transport) return;
  net::OnlineClient const& client = *h->online;
  // The client pings a quiet server every 20 s of its time and takes 60 s
  // of silence as a loss. That time runs far ahead of the clock here, while
  // the server answers in real time: once a ping has gone unanswered for
  // 10 s of the core's time, its time waits for the answer, once (a guard
  // of 10 s for a server that never gives one).
  if (client.status != net::Status::Connected || client.clock - client.lastMessageAt < 30.0) return;
  if (client.lastMessageAt == pongAwaitedAfter_) return;
  pongAwaitedAfter_ = client.lastMessageAt;
  auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (h->transport->queuedEvents() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool DesktopSession::pumpUntil(std::function<bool()> const& done, double seconds) {
  for (double t = 0; t < seconds; t += 0.01) {
    if (done()) return true;
    pump();
    // Network answers come in real time.
    if (static_cast<int>(t * 100) % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

bool DesktopSession::pumpUntilAnswered(std::function<bool()> const& done, std::chrono::seconds guard) {
  auto const start = std::chrono::steady_clock::now();
  auto last = start;
  while (!done()) {
    auto const now = std::chrono::steady_clock::now();
    if (now - start > guard) return false;
    // Never ahead of the clock, and no jump over a timer after a stall.
    double const elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    pump(1, std::clamp(elapsed, 0.001, 0.05));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void DesktopSession::send(QEvent::Type type, int qtKey, int code, Qt::KeyboardModifiers mods, bool repeat) {
  QKeyEvent event(type, qtKey, mods, static_cast<quint32>(code), 0, 0, QString(), repeat);
  // The window system's time, in ms, goes with the core's.
  event.setTimestamp(static_cast<ulong>(now_ * 1000));
  QCoreApplication::sendEvent(window_->windowHandle(), &event);
}

void DesktopSession::down(int qtKey, int code, Qt::KeyboardModifiers mods, bool repeat) {
  send(QEvent::KeyPress, qtKey, code, mods, repeat);
  pump();
}

void DesktopSession::up(int qtKey, int code, Qt::KeyboardModifiers mods) {
  send(QEvent::KeyRelease, qtKey, code, mods, false);
  // Nothing follows the release: it goes out once it has waited for a
  // press of auto-repeat.
  while (keyboard_->releasePending()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCoreApplication::processEvents();
  }
  pump();
}

void DesktopSession::repeatUnmarked(int qtKey, int code) {
  send(QEvent::KeyRelease, qtKey, code, Qt::NoModifier, false);
  send(QEvent::KeyPress, qtKey, code, Qt::NoModifier, false);
  pump();
}

void DesktopSession::press(int qtKey, int code, Qt::KeyboardModifiers mods) {
  down(qtKey, code, mods);
  up(qtKey, code, mods);
}

bool DesktopSession::choose(std::string const& text) {
  auto const& lines = core_->picture().lines;
  auto const found = std::find(lines.begin(), lines.end(), text);
  if (found == lines.end()) {
    ADD_FAILURE() << "no line " << text << " in " << core_->picture().title;
    return false;
  }
  int const index = static_cast<int>(found - lines.begin());
  press(Qt::Key_Home, desktop::keys::Home);
  for (int i = 0; i < index; ++i) press(Qt::Key_Down, desktop::keys::Down);
  pump(2);
  EXPECT_EQ(core_->picture().selected, index) << text;
  press(Qt::Key_Return, desktop::keys::Return);
  pump(2);
  return true;
}

std::string DesktopSession::screenshot(std::string const& name, QWidget* of) {
  QDir().mkpath(QStringLiteral(ORV_SCREENSHOTS_DIR));
  std::string const path = std::string(ORV_SCREENSHOTS_DIR) + "/" + name + ".png";
  QWidget* const shown = of ? of : window_.get();
  EXPECT_TRUE(shown->grab().save(QString::fromStdString(path))) << path;
  return path;
}

}  // namespace orv::test
