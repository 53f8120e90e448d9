/*
 * Answers two questions about the desktop session: whether it offers a keyring service, and
 * whether a screen reader is at work. The reader watch draws on the process table, the
 * accessibility status flag and the registry's listeners. A one-second timer and the flag's change
 * signal refresh these, and decide() alone turns them into a state and tells of a change. The
 * registry may answer after the decision that followed the question, so its late answer brings a
 * new decision.
 */
#include "session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <cstdlib>

namespace orv::desktop {

namespace {

constexpr char kSecrets[] = "org.freedesktop.secrets";
constexpr char kA11yService[] = "org.a11y.Bus";
constexpr char kA11yPath[] = "/org/a11y/bus";
constexpr char kA11yStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Only a bus the session already has: Qt would otherwise try to launch one.
bool haveSessionBus() {
  char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && *address && QDBusConnection::sessionBus().isConnected();
}

}  // namespace

bool secretServiceAvailable() {
  if (!haveSessionBus()) return false;
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (!bus) return false;
  // A failed query reads as false and falls through to the next question. A service that is not
  // running but can be started by the bus counts as available.
  if (bus->isServiceRegistered(QString::fromLatin1(kSecrets)).value()) return true;
  QDBusReply<QStringList> const activatable = bus->call(QStringLiteral("ListActivatableNames"));
  return activatable.isValid() && activatable.value().contains(QString::fromLatin1(kSecrets));
}

bool readerProcessRuns(QString const& processes, uint uid, QByteArray const& sessionBus) {
  // Compared below with whole entries of environ, which null bytes separate, so a reader of the
  // same user on another session's bus does not count.
  QByteArray const session = "DBUS_SESSION_BUS_ADDRESS=" + sessionBus;
  // Orca runs as a script: its process is named for it.
  static QStringList const readers{QStringLiteral("orca")};
  QDir const root(processes);
  for (QString const& pid : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (pid.isEmpty() || !pid.at(0).isDigit()) continue;
    QFileInfo const info(root.filePath(pid));
    if (info.ownerId() != uid) continue;
    QFile comm(root.filePath(pid + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    // The name in comm ends with a newline, which would defeat the comparison if it were not
    // trimmed.
    if (!readers.contains(QString::fromUtf8(comm.readAll()).trimmed())) continue;
    QFile environment(root.filePath(pid + QStringLiteral("/environ")));
    if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(session)) return true;
  }
  return false;
}

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
  poll_.setInterval(1000);
  connect(&poll_, &QTimer::timeout, this, [this] {
    askListeners(false);
    decide();
  });
  // Started before the bus is looked for: without one, the process table is still checked each
  // second.
  poll_.start();
  if (!haveSessionBus()) {
    decide();
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusInterface properties(QString::fromLatin1(kA11yService), QString::fromLatin1(kA11yPath),
                            QString::fromLatin1(kProperties), bus);
  QDBusReply<QDBusVariant> const reply =
      properties.call(QStringLiteral("Get"), QString::fromLatin1(kA11yStatus), QStringLiteral("ScreenReaderEnabled"));
  if (reply.isValid()) flag_ = reply.value().variant().toBool();
  QDBusReply<QString> const address = QDBusInterface(QString::fromLatin1(kA11yService), QString::fromLatin1(kA11yPath),
                                                     QStringLiteral("org.a11y.Bus"), bus)
                                          .call(QStringLiteral("GetAddress"));
  if (address.isValid()) a11yBus_ = address.value();
  // Tests flag_ and a11yBus_, so it has to come after both are read.
  askListeners(true);
  decide();
  // The slot is found by its signature as text, which must change together with
  // propertiesChanged().
  bus.connect(QString::fromLatin1(kA11yService), QString::fromLatin1(kA11yPath), QString::fromLatin1(kProperties),
              QStringLiteral("PropertiesChanged"), this,
              SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void ScreenReaderWatch::propertiesChanged(QString const& interface, QVariantMap const& values, QStringList const&) {
  if (interface != QString::fromLatin1(kA11yStatus)) return;
  auto const found = values.find(QStringLiteral("ScreenReaderEnabled"));
  if (found == values.end()) return;
  flag_ = found->toBool();
  // When the flag went off, this clears listeners_ at once. When it came on, the decision below
  // still uses the old listeners_, and the registry's answer decides again.
  askListeners(false);
  decide();
}

void ScreenReaderWatch::decide() {
  // A matching process is enough on its own; the flag counts only with a focus listener beside it.
  bool const now = readerProcessRuns(QStringLiteral("/proc"), ::getuid(), qgetenv("DBUS_SESSION_BUS_ADDRESS")) ||
                   (flag_ && listeners_);
  if (now == enabled_) return;
  enabled_ = now;
  emit changed(now);
}

namespace {

// Whether the registry's answer names a listener to the focus, as a
// reader has (the events of every listener, by its bus name).
bool focusListened(QDBusMessage const& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  QDBusArgument const list = reply.arguments().at(0).value<QDBusArgument>();
  // The focus event's name must begin with the listener's, not the other way round: "object:"
  // matches "object:state-changed:focused", "window:" matches neither name. An empty event would
  // be a prefix of both, so it is left out.
  bool found = false;
  list.beginArray();
  while (!list.atEnd()) {
    QString listener, event;
    list.beginStructure();
    list >> listener >> event;
    list.endStructure();
    // A listener to a whole family ("object:") hears the focus too.
    for (char const* focus : {"focus:", "object:state-changed:focused"})
      if (!event.isEmpty() && QString::fromLatin1(focus).startsWith(event)) found = true;
  }
  list.endArray();
  return found;
}

}  // namespace

// At start the answer is waited for (half a second at most); later never:
// the registry may be slow, and the window never stands still for it.
void ScreenReaderWatch::askListeners(bool wait) {
  if (a11yBus_.isEmpty() || !flag_) {
    listeners_ = false;
    return;
  }
  QDBusConnection registry = QDBusConnection::connectToBus(a11yBus_, QStringLiteral("orv-reader-watch"));
  // Without a connection the last known listeners_ stands, whereas a failed or timed-out reply
  // below sets it to false.
  if (!registry.isConnected()) return;
  QDBusMessage const ask =
      QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                     QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
  if (wait) {
    listeners_ = focusListened(registry.call(ask, QDBus::Block, 500));
    return;
  }
  // The watcher is a child of this object, so an answer that comes after the watch is gone calls
  // nothing.
  auto* const watcher = new QDBusPendingCallWatcher(registry.asyncCall(ask, 500), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    // This may come after the flag went off; decide() tests flag_ as well, so a late true does not
    // count as a reader.
    listeners_ = focusListened(call->reply());
    decide();
  });
}

}  // namespace orv::desktop
