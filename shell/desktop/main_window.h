#pragma once
// The application's window: the root view, its title from GameCore, the
// "Settings…" command on Ctrl+, that opens the settings sheet, the question
// before quitting (unless the core asked to quit or the player switched it
// off), and the maximized window the player may prefer.

#include <QMainWindow>

#include <functional>

class QAction;

namespace orv::desktop {

class GameCore;
class RootView;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `confirm` puts the question (message, No, Yes, title) and answers true
  // for Yes; the real one is a modal message box with No as its default.
  using Confirm = std::function<bool(QString const& message, QString const& no, QString const& yes,
                                     QString const& title)>;

  explicit MainWindow(GameCore& core, Confirm confirm = {}, QWidget* parent = nullptr);
  RootView* root() const { return root_; }
  QAction* settingsAction() const { return settings_; }

  // Whether the window may close now (the quit question).
  bool confirmQuit();
  // Maximizes the window once, when the player wants it so.
  void applyMaximize();

  static Confirm messageBox();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  GameCore& core_;
  Confirm confirm_;
  RootView* root_;
  QAction* settings_;
};

}  // namespace orv::desktop
