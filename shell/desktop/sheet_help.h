#pragma once
// The help keys in a sheet over the window (the settings, the radio, a
// form, a question), where the game's keys do not reach: Shift+F1 says
// what the sheet is for and its keys, F1 opens the manual page, as they
// do everywhere else.

#include <QObject>

class QWidget;

namespace orv::desktop {

class GameCore;

class SheetHelp : public QObject {
  Q_OBJECT

 public:
  explicit SheetHelp(GameCore& core, QObject* parent = nullptr);
  ~SheetHelp() override;

  // The phrase Shift+F1 says in this sheet; a sheet without one says the
  // help of every sheet.
  static void setHelp(QWidget* sheet, char const* phraseKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GameCore& core_;
};

}  // namespace orv::desktop
