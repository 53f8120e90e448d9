#include "choice_voice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

namespace orv::desktop {

namespace {

// Marks the changes a key pressed on the closed choice makes: the box changes
// its option while it handles the key, and the mark is gone a turn later.
class KeyedChanges : public QObject {
 public:
  KeyedChanges(QComboBox* box, std::function<void(QString const&)> say) : QObject(box), say_(std::move(say)) {
    box->installEventFilter(this);
    connect(box, &QComboBox::currentIndexChanged, this, [this, box](int index) {
      if (keyed_ && index >= 0 && box->hasFocus() && !box->view()->isVisible()) say_(box->currentText());
    });
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !keyed_) {
      keyed_ = true;
      QTimer::singleShot(0, this, [this] { keyed_ = false; });
    }
    return false;
  }

 private:
  std::function<void(QString const&)> say_;
  bool keyed_ = false;
};

}  // namespace

void sayChoiceChanges(QComboBox* box, std::function<void(QString const&)> say) {
  new KeyedChanges(box, std::move(say));
}

}  // namespace orv::desktop
