#pragma once
// What the desktop asks of the D-Bus session bus: whether a Secret Service
// is there for the secure store, and whether a screen reader runs, watched
// for changes. Without a session bus both are no; nothing is ever started
// on the bus's behalf.
//
// A screen reader runs when one of the player's own processes in this
// session is a reader the window knows (Orca), or, for any other, when
// AT-SPI's ScreenReaderEnabled is set and someone listens to the focus on
// AT-SPI's registry, as readers do. The setting alone is a hint: other tools
// set it, and it outlives a reader that stopped. Read at start, at once when
// the setting changes, and once a second besides (a reader started or
// stopped without it).

#include <QObject>
#include <QString>
#include <QTimer>

namespace orv::desktop {

bool secretServiceAvailable();

// Whether a process under `processes` (the layout of /proc) that `uid`
// owns, in the session whose bus is `sessionBus` (its environment's
// DBUS_SESSION_BUS_ADDRESS), is a screen reader the window knows by name.
// Another session's reader reads another desktop.
bool readerProcessRuns(QString const& processes, uint uid, QByteArray const& sessionBus);

class ScreenReaderWatch : public QObject {
  Q_OBJECT

 public:
  explicit ScreenReaderWatch(QObject* parent = nullptr);
  bool enabled() const { return enabled_; }

 signals:
  void changed(bool enabled);

 private slots:
  void propertiesChanged(QString const& interface, QVariantMap const& changed, QStringList const& invalidated);

 private:
  void decide();
  void askListeners(bool wait);

  bool flag_ = false;       // ScreenReaderEnabled
  bool listeners_ = false;  // the focus listened to on AT-SPI's registry
  bool enabled_ = false;
  QString a11yBus_;         // its address, once asked
  QTimer poll_;
};

}  // namespace orv::desktop
