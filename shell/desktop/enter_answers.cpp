#include "enter_answers.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

namespace orv::desktop {

namespace {

QPushButton* defaultButton(QDialog* sheet) {
  for (QPushButton* button : sheet->findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisible() && button->isEnabled()) return button;
  return nullptr;
}

// Watches the sheet's window, which sees a key before any of its widgets
// (and before the theme's idea of what the widget does with it).
class EnterAnswers : public QObject {
 public:
  explicit EnterAnswers(QDialog* sheet) : QObject(sheet), sheet_(sheet) { sheet->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == sheet_) {
      // The window exists once the sheet is shown (and may be made again).
      if (event->type() == QEvent::Show && sheet_->windowHandle()) sheet_->windowHandle()->installEventFilter(this);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    // The widget the window hands its keys to.
    auto* focus = qobject_cast<QWidget*>(static_cast<QWindow*>(watched)->focusObject());
    if (!focus || focus->window() != sheet_) return false;
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
      if (!key->isAutoRepeat()) button->click();
      return true;
    }
    QPushButton* answer = defaultButton(sheet_);
    if (!answer) return false;
    if (!key->isAutoRepeat()) answer->click();
    return true;
  }

 private:
  QDialog* sheet_;
};

}  // namespace

void answerOnEnter(QDialog* sheet) {
  if (sheet) new EnterAnswers(sheet);
}

}  // namespace orv::desktop
