#include "row_focus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

// The list whose next focus gain is told as its row's.
QPointer<QAbstractItemView> gTakingList;

void tellAsRow(QAccessibleEvent* event);
UpdateHandlerStandIn gRowStandIn(tellAsRow);

void releaseRow() {
  gTakingList = nullptr;
  gRowStandIn.release();
}

void tellAsRow(QAccessibleEvent* event) {
  QAbstractItemView* const list = gTakingList;
  bool const listFocus =
      list && event->type() == QAccessible::Focus && event->object() == list && event->child() < 0;
  if (!list || listFocus) releaseRow();
  QModelIndex const current = listFocus ? list->currentIndex() : QModelIndex();
  if (!current.isValid()) {
    gRowStandIn.forward(event);
    return;
  }
  QAccessibleEvent row(list, QAccessible::Focus);
  row.setChild(current.row());
  gRowStandIn.forward(&row);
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
  gRowStandIn.install();
  gTakingList = list;
  // Qt tells of the focus within the same turn of the event loop; should
  // it not (the window not active), nothing later is taken for it.
  QTimer::singleShot(0, list, [list] {
    if (gTakingList == list) releaseRow();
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
