#pragma once
// The root of the main window: the view GameCore chose (the game view, or a
// side view), and the sheets the core asks for over it. Side views are set
// in by setSideView; until one is, its place shows its name. The form sheet
// follows GameCore's form: shown while there is one, replaced when another
// takes its place.

#include <QPointer>
#include <QStackedWidget>

#include <map>

#include "form_sheet.h"
#include "platform_view.h"

namespace orv::desktop {

class GameCore;
class GameView;

class RootView : public QStackedWidget {
  Q_OBJECT

 public:
  explicit RootView(GameCore& core, QWidget* parent = nullptr);

  GameView* gameView() const { return game_; }
  // Puts a side view's widget in its place (the view takes it over).
  void setSideView(PlatformView view, QWidget* widget);
  FormSheet* formSheet() const { return sheet_; }

 private:
  void showView();
  void followForm();

  GameCore& core_;
  GameView* game_;
  std::map<PlatformView, QWidget*> sides_;
  QPointer<FormSheet> sheet_;
};

}  // namespace orv::desktop
