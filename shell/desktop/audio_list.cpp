#include "audio_list.h"

#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <QPointer>
#include <QTimer>

#include "game_core.h"

namespace orv::desktop {

std::pair<std::string, std::string> splitAtLastComma(std::string const& row) {
  std::size_t const at = row.rfind(", ");
  if (at == std::string::npos) return {row, {}};
  return {row.substr(0, at), row.substr(at + 2)};
}

AudioList::AudioList(GameCore& core, bool autofocus, bool valueAfterLastComma, QWidget* parent)
    : QListWidget(parent), core_(core), autofocus_(autofocus), valueAfterLastComma_(valueAfterLastComma) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  setWordWrap(true);
  connect(this, &QListWidget::currentRowChanged, this, &AudioList::rowChanged);
  // The screen reader may select a row without making it current.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    QList<QListWidgetItem*> const chosen = selectedItems();
    if (!chosen.isEmpty() && row(chosen.front()) != currentRow()) setCurrentRow(row(chosen.front()));
  });
  connect(&core_, &GameCore::focusRequested, this, [this] {
    if (autofocus_ && isVisible()) askFocus();
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

AudioList::~AudioList() { core_.withdrawList(lines_); }

void AudioList::setLabel(std::string const& label) { setAccessibleName(QString::fromStdString(label)); }

std::optional<int> AudioList::selection() const {
  if (suspended_) return *suspended_;
  int const row = currentRow();
  return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

void AudioList::present(std::vector<std::string> const& lines, std::optional<int> selection) {
  bool const away = suspended_.has_value();
  resume();
  bool const changed = lines != lines_;
  quiet_ = true;
  if (changed) {
    clear();
    lines_ = lines;
    for (std::string const& line : lines_) {
      auto* item = new QListWidgetItem(QString::fromStdString(line), this);
      if (valueAfterLastComma_) {
        auto const [label, value] = splitAtLastComma(line);
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(label));
        if (!value.empty()) item->setData(Qt::AccessibleDescriptionRole, QString::fromStdString(value));
      }
    }
  }
  // The selection stays within the rows: none or past the end goes to the
  // first or the last row, and the owner hears of that.
  int const n = count();
  int wanted = selection ? *selection : -1;
  bool moved = false;
  if (n == 0) {
    wanted = -1;
  } else if (wanted < 0 || wanted >= n) {
    wanted = std::min(std::max(wanted, 0), n - 1);
    moved = true;
  }
  if (wanted != currentRow()) setCurrentRow(wanted);
  quiet_ = false;
  publish();
  if (moved) emit selectionChanged(wanted);
  if (away) suspend();
}

void AudioList::clamp() {
  int const n = count();
  int const row = currentRow();
  if (n == 0) {
    if (row >= 0) setCurrentRow(-1);
    return;
  }
  if (row >= 0 && row < n) return;
  setCurrentRow(std::min(row < 0 ? 0 : row, n - 1));
}

void AudioList::publish() {
  if (!isVisible()) return;
  QPointer<AudioList> self(this);
  core_.publishList({lines_, selection(), [self](int i) {
                       if (self && i >= 0 && i < self->count()) self->setCurrentRow(i);
                     }});
}

void AudioList::askFocus() {
  // Not during the update that asked for it.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) setFocus(Qt::OtherFocusReason);
  });
}

void AudioList::rowChanged(int row) {
  if (row >= 0 && currentItem() && !currentItem()->isSelected()) currentItem()->setSelected(true);
  // A row made current from elsewhere (the screen reader, the core) while
  // the focus is away: that row is the one to give back.
  if (suspended_ && row >= 0) {
    suspended_.reset();
    suspend();
  }
  publish();
  if (!quiet_ && row >= 0) emit selectionChanged(row);
}

void AudioList::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  resume();  // the row kept while hidden, to clamp
  clamp();
  publish();
  if (autofocus_) askFocus();
  if (QApplication::focusWidget() != this) suspend();
}

void AudioList::focusInEvent(QFocusEvent* event) {
  resume();  // before the view would make a row of its own current
  QListWidget::focusInEvent(event);
}

void AudioList::followFocus(QWidget* now) {
  // Only the list with the keyboard focus has a current (focused) row: with
  // the focus on another control, in a sheet or a dialog, the screen reader
  // would read two focused things. No focus at all (the window left) keeps
  // things as they are.
  if (now == this)
    resume();
  else if (now)
    suspend();
}

namespace {

// Screen readers keep the states they were told of: the row's focus is
// told again, as it reads now.
void focusStateChanged(AudioList* list, int row) {
  QAccessible::State changed;
  changed.focused = true;
  QAccessibleStateChangeEvent event(list, changed);
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void AudioList::suspend() {
  if (suspended_ || currentRow() < 0) return;
  suspended_ = currentRow();
  QSignalBlocker const quiet(this);
  // The selection stays: only the current (focused) row goes.
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  focusStateChanged(this, *suspended_);
}

void AudioList::resume() {
  if (!suspended_) return;
  int const row = *std::exchange(suspended_, std::nullopt);
  QSignalBlocker const quiet(this);
  if (row < count()) {
    setCurrentRow(row);
    focusStateChanged(this, row);
  }
}

void AudioList::hideEvent(QHideEvent* event) {
  QListWidget::hideEvent(event);
  suspend();
  core_.withdrawList(lines_);
}

}  // namespace orv::desktop
