#include "session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>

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
  if (bus->isServiceRegistered(QString::fromLatin1(kSecrets)).value()) return true;
  QDBusReply<QStringList> const activatable = bus->call(QStringLiteral("ListActivatableNames"));
  return activatable.isValid() && activatable.value().contains(QString::fromLatin1(kSecrets));
}

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
  if (!haveSessionBus()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusInterface properties(QString::fromLatin1(kA11yService), QString::fromLatin1(kA11yPath),
                            QString::fromLatin1(kProperties), bus);
  QDBusReply<QDBusVariant> const reply =
      properties.call(QStringLiteral("Get"), QString::fromLatin1(kA11yStatus), QStringLiteral("ScreenReaderEnabled"));
  if (reply.isValid()) enabled_ = reply.value().variant().toBool();
  bus.connect(QString::fromLatin1(kA11yService), QString::fromLatin1(kA11yPath), QString::fromLatin1(kProperties),
              QStringLiteral("PropertiesChanged"), this,
              SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void ScreenReaderWatch::propertiesChanged(QString const& interface, QVariantMap const& values, QStringList const&) {
  if (interface != QString::fromLatin1(kA11yStatus)) return;
  auto const found = values.find(QStringLiteral("ScreenReaderEnabled"));
  if (found == values.end()) return;
  bool const now = found->toBool();
  if (now == enabled_) return;
  enabled_ = now;
  emit changed(now);
}

}  // namespace orv::desktop
