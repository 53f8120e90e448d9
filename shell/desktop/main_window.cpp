/*
 * Frames the root view and lets the core decide when the window really closes. A close by the
 * player is refused at first, then put to the quit question, and only a Yes passes the quit to the
 * core. The window goes on a later close, when the core reports the quit as requested. The title,
 * the settings command's name and the activation state are kept in step with the core.
 */
#include "main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

#include "enter_answers.h"
#include "focus_voice.h"
#include "game_core.h"
#include "root_view.h"

namespace orv::desktop {

MainWindow::MainWindow(GameCore& core, Confirm confirm, QWidget* parent)
    : QMainWindow(parent), core_(core), confirm_(confirm ? std::move(confirm) : messageBox()), root_(new RootView(core, this)) {
  setCentralWidget(root_);
  new FocusVoice(core_, this);
  resize(960, 720);
  setWindowTitle(QString::fromStdString(core_.windowTitle()));
  connect(&core_, &GameCore::windowTitleChanged, this, [this] {
    setWindowTitle(QString::fromStdString(core_.windowTitle()));
    // Readers that keep the name they read hear of the new one.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    // The call doesn't take ownership of the event, so a local one will do.
    QAccessible::updateAccessibility(&event);
  });

  // The desktop's usual settings command.
  settings_ = new QAction(this);
  settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  settings_->setShortcutContext(Qt::WindowShortcut);
  settings_->setMenuRole(QAction::PreferencesRole);
  // Run once now for the first text and again whenever the title changes.
  auto const name = [this] { settings_->setText(QString::fromStdString(core_.sheets().settingsTitle()) + QChar(0x2026)); };
  name();
  connect(&core_.sheets(), &Sheets::settingsTitleChanged, this, name);
  connect(settings_, &QAction::triggered, &core_.sheets(), &Sheets::openSettings);
  // The shortcut works only once the action is added to a widget.
  addAction(settings_);
}

// A quit already requested passes first. The player's preference counts only while the core has a
// handle; without one the question is put. Speech is silenced just before it.
bool MainWindow::confirmQuit() {
  if (core_.quitRequested()) return true;
  if (core_.handle() && !core_.wantsQuitConfirmed()) return true;
  core_.silenceSpeech();
  return confirm_(QString::fromStdString(core_.phrase("platform.close_confirm")),
                  QString::fromStdString(core_.phrase("platform.no")),
                  QString::fromStdString(core_.phrase("platform.yes")),
                  QString::fromStdString(core_.phrase("platform.close_title")));
}

void MainWindow::applyMaximize() {
  if (core_.wantsMaximized() && !isMaximized()) showMaximized();
}

void MainWindow::changeEvent(QEvent* event) {
  // This event comes for gaining and losing activation alike, so the state is read from the
  // window.
  if (event->type() == QEvent::ActivationChange) core_.setMainWindowActive(isActiveWindow());
  QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The quit itself, once its goodbye was heard (or a signal's).
  if (core_.quitRequested()) {
    event->accept();
    return;
  }
  // Refused before asking, so the window stays whatever the answer, also while the box runs its
  // own event loop.
  event->ignore();
  // Closed by the window manager: the player's quit, as from the menu, with
  // its goodbye before the window goes.
  if (confirmQuit()) core_.hostQuit();
}

MainWindow::Confirm MainWindow::messageBox() {
  return [](QString const& message, QString const& no, QString const& yes, QString const& title) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    answerOnEnter(&box);
    noButton->setFocus();
    box.exec();
    // Only the Yes button counts as consent; Escape gives the No button and so false.
    return box.clickedButton() == yesButton;
  };
}

}  // namespace orv::desktop
