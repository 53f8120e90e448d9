#include "row_focus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace orv::desktop {

namespace {

// The list whose next focus gain is told as its row's, and the handler
// that was there before ours (none outside tests).
QPointer<QAbstractItemView> gTaking;
QAccessible::UpdateHandler gPrevious = nullptr;

void tellAsRow(QAccessibleEvent* event);

void release() {
  gTaking = nullptr;
  QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(gPrevious);
  // Another handler put on top of ours meanwhile stays.
  if (top != tellAsRow) QAccessible::installUpdateHandler(top);
}

// Sends an event on as it would have gone without us.
void forward(QAccessibleEvent* event) {
  if (gPrevious) {
    gPrevious(event);
    return;
  }
  // The table's own bookkeeping for this event is done already (before
  // any handler): sent again, it would be done twice.
  if (event->type() == QAccessible::TableModelChanged) return;
  QAccessible::UpdateHandler const ours = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(ours);
}

void tellAsRow(QAccessibleEvent* event) {
  QAbstractItemView* const list = gTaking;
  bool const listFocus =
      list && event->type() == QAccessible::Focus && event->object() == list && event->child() < 0;
  if (!list || listFocus) release();
  QModelIndex const current = listFocus ? list->currentIndex() : QModelIndex();
  if (!current.isValid()) {
    forward(event);
    return;
  }
  QAccessibleEvent row(list, QAccessible::Focus);
  row.setChild(current.row());
  forward(&row);
}

void setCurrentQuietly(QAbstractItemView* list, QModelIndex const& index) {
  QSignalBlocker const quiet(list->selectionModel());
  list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  list->viewport()->update();
}

class CurrentRowWithFocus : public QObject {
 public:
  explicit CurrentRowWithFocus(QAbstractItemView* list) : QObject(list), list_(list) {
    list->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      if (list_->currentIndex().isValid()) setCurrentQuietly(list_, QModelIndex());
    } else if (event->type() == QEvent::FocusIn) {
      // Before the view's own focus-in, which would make the first row
      // current rather than the selected one.
      QModelIndexList const selected = list_->selectionModel()->selectedIndexes();
      if (!list_->currentIndex().isValid() && !selected.isEmpty()) setCurrentQuietly(list_, selected.front());
      tellFocusAsCurrentRow(list_);
    }
    return false;
  }

 private:
  QAbstractItemView* list_;
};

}  // namespace

void tellFocusAsCurrentRow(QAbstractItemView* list) {
  if (!gTaking) {
    QAccessible::UpdateHandler const before = QAccessible::installUpdateHandler(tellAsRow);
    if (before != tellAsRow) gPrevious = before;
  }
  gTaking = list;
  // Qt tells of the focus within the same turn of the event loop; should
  // it not (the window not active), nothing later is taken for it.
  QTimer::singleShot(0, list, [list] {
    if (gTaking == list) release();
  });
}

void keepCurrentRowWithFocus(QAbstractItemView* list) { new CurrentRowWithFocus(list); }

void selectRowQuietly(QAbstractItemView* list, int row) {
  QModelIndex const index = row >= 0 ? list->model()->index(row, 0) : QModelIndex();
  {
    QSignalBlocker const quiet(list->selectionModel());
    if (index.isValid())
      list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    else
      list->selectionModel()->clearSelection();
  }
  setCurrentQuietly(list, list->hasFocus() ? index : QModelIndex());
  if (index.isValid()) list->scrollTo(index);
}

}  // namespace orv::desktop
