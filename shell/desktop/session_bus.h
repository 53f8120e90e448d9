#pragma once
// What the desktop asks of the D-Bus session bus: whether a Secret Service
// is there for the secure store, and whether a screen reader runs (AT-SPI's
// ScreenReaderEnabled, which Orca sets), watched for changes. Without a
// session bus both are no; nothing is ever started on the bus's behalf.

#include <QObject>

namespace orv::desktop {

bool secretServiceAvailable();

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
  bool enabled_ = false;
};

}  // namespace orv::desktop
