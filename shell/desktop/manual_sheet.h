#pragma once
// The manual page the system could not open (no xdg-open, which the package
// only recommends): its path in a read-only field, named for the screen
// reader, focused and selected so that Ctrl+C copies it, then OK. Modal to
// the main window, opened without a loop of its own; the game goes on
// under it.

#include <QDialog>

class QLineEdit;

namespace orv::desktop {

class GameCore;

class ManualSheet : public QDialog {
  Q_OBJECT

 public:
  ManualSheet(GameCore& core, QString const& path, QWidget* parent);
  QLineEdit* field() const { return field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_ = nullptr;
};

}  // namespace orv::desktop
