#include "choice_voice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

#include "game_core.h"

namespace orv::desktop {

namespace {

// Marks the changes a key pressed on the closed choice makes: the box changes
// its option while it handles the key, and the mark is gone a turn later.
class KeyedChanges : public QObject {
 public:
  KeyedChanges(QComboBox* box, GameCore& core) : QObject(box), box_(box), core_(core) {
    box->installEventFilter(this);
    connect(box, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (keyed_ && index >= 0 && box_->hasFocus() && !box_->view()->isVisible())
        core_.say(box_->currentText().toStdString());
    });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (!keyed_) {
      keyed_ = true;
      QTimer::singleShot(0, this, [this] { keyed_ = false; });
    }
    auto const* key = static_cast<QKeyEvent*>(event);
    if (!box_->view()->isVisible() && opensChoicePopup(*key)) {
      if (!key->isAutoRepeat())
        core_.say((box_->currentIndex() >= 0 ? box_->currentText() : box_->accessibleName()).toStdString());
      return true;
    }
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || box_->view()->isVisible() ||
        box_->count() == 0)
      return false;
    bool const sideways = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
    bool const forward = key->key() == Qt::Key_Down || key->key() == Qt::Key_End || key->key() == Qt::Key_PageDown ||
                         key->key() == Qt::Key_Right;
    bool const backward = key->key() == Qt::Key_Up || key->key() == Qt::Key_Home || key->key() == Qt::Key_PageUp ||
                          key->key() == Qt::Key_Left;
    int const end = forward ? box_->count() - 1 : 0;
    if ((forward || backward) && box_->currentIndex() == end) {
      core_.sayAtEdge(forward, box_->currentText().toStdString());
      return true;
    }
    // Left and Right step through the options as in the program's own
    // choices (the box itself leaves them alone); the change is said above.
    if (sideways) {
      box_->setCurrentIndex(std::clamp(box_->currentIndex() + (forward ? 1 : -1), 0, box_->count() - 1));
      return true;
    }
    return false;
  }

 private:
  QComboBox* box_;
  GameCore& core_;
  bool keyed_ = false;
};

}  // namespace

void sayChoiceChanges(QComboBox* box, GameCore& core) { new KeyedChanges(box, core); }

bool opensChoicePopup(QKeyEvent const& e) {
  Qt::KeyboardModifiers const mods = e.modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier)
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter || e.key() == Qt::Key_Space ||
           e.key() == Qt::Key_Select || e.key() == Qt::Key_F4;
  return mods == Qt::AltModifier && (e.key() == Qt::Key_Down || e.key() == Qt::Key_Up);
}

}  // namespace orv::desktop
