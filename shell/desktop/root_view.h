#pragma once
// The root of the main window: the view GameCore chose (the game view, or
// a side view built afresh each time it is chosen), and the sheets the core
// asks for over it. Each sheet follows its GameCore state: shown while
// there is one, closed (and never answered twice) when it is gone; a form
// replaced by another gives way to it. When a sheet goes, the main window
// takes the keyboard back.

#include <QPointer>
#include <QStackedWidget>

#include "form_sheet.h"
#include "manual_sheet.h"
#include "platform_view.h"
#include "settings_sheet.h"
#include "stream_sheet.h"

namespace orv::desktop {

class GameCore;
class GameView;

class RootView : public QStackedWidget {
  Q_OBJECT

 public:
  explicit RootView(GameCore& core, QWidget* parent = nullptr);

  GameView* gameView() const { return game_; }
  // The side view shown, when one is.
  QWidget* sideView() const { return side_; }
  FormSheet* formSheet() const { return sheet_; }
  SettingsSheet* settingsSheet() const { return settings_; }
  StreamSheet* streamSheet() const { return stream_; }
  ManualSheet* manualSheet() const { return manual_; }

 private:
  void showView();
  QWidget* makeSideView(PlatformView view);
  void followForm();
  void followSettings();
  void followStreamWindow();
  void followManualPath();
  void backToWindow();

  GameCore& core_;
  GameView* game_;
  QPointer<QWidget> side_;
  QPointer<FormSheet> sheet_;
  QPointer<SettingsSheet> settings_;
  QPointer<StreamSheet> stream_;
  QPointer<ManualSheet> manual_;
};

}  // namespace orv::desktop
