#include "audio_list.h"

#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <QPointer>
#include <QTimer>

#include "game_core.h"
#include "row_focus.h"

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

void AudioList::fill(std::vector<std::string> const& lines, bool anew, std::optional<int> playerAt) {
  // Rows are kept in their places and only their texts change: the row the
  // player is on stays that row. Another page's rows are new ones: the
  // reader holds on to a row it knows, reading nothing of its new text, and
  // a focus it has yet to read would read the new text of a row the player
  // is no longer on.
  if (anew) clear();
  // Lines come or gone above the player's row move that row rather than
  // rename the rows in between: the reader's focus stays on it, and it
  // still reads the player's line. Renamed, the reader would hold a row
  // reading another line; taken away, a row it can no longer ask about
  // (its title and where-am-I commands then say nothing).
  int at = currentRow();
  if (!anew && playerAt && at >= 0 && *playerAt >= 0 && *playerAt < static_cast<int>(lines.size()) &&
      item(at)->text().toStdString() == lines[static_cast<std::size_t>(*playerAt)]) {
    for (; at > *playerAt; --at) delete takeItem(at - 1);
    for (; at < *playerAt; ++at) insertItem(at, new QListWidgetItem);
  }
  while (count() > static_cast<int>(lines.size())) delete takeItem(count() - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QListWidgetItem* row = static_cast<int>(i) < count() ? item(static_cast<int>(i)) : new QListWidgetItem(this);
    QString const text = QString::fromStdString(lines[i]);
    if (row->text() != text) row->setText(text);
    if (valueAfterLastComma_) {
      auto const [label, value] = splitAtLastComma(lines[i]);
      row->setData(Qt::AccessibleTextRole, QString::fromStdString(label));
      row->setData(Qt::AccessibleDescriptionRole, value.empty() ? QVariant() : QString::fromStdString(value));
    }
  }
  lines_ = lines;
}

void AudioList::present(std::vector<std::string> const& lines, std::optional<int> selection, bool newRows) {
  bool const away = suspended_.has_value();
  // Away from the focus the row comes back only to be redrawn: the screen
  // reader hears nothing of it.
  resume();
  quiet_ = true;
  bool const anew = newRows && !lines.empty();
  if (anew || lines != lines_) fill(lines, anew, selection);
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
  if (moved) emit rowSelected(wanted);
  if (away)
    suspend(false);
  else
    announceRow(anew);
}

void AudioList::renewRows() {
  if (lines_.empty() || count() != static_cast<int>(lines_.size())) return;
  int const row = currentRow();
  QSignalBlocker const quiet(this);
  bool const wasQuiet = std::exchange(quiet_, true);
  fill(lines_, true);
  if (row >= 0) setCurrentRow(row);
  quiet_ = wasQuiet;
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
  core_.publishList({lines_, selection(),
                     [self](int i) {
                       // A copy: the list publishes itself anew as it moves,
                       // which replaces this function.
                       QPointer<AudioList> const list = self;
                       if (!list || i < 0 || i >= list->count()) return;
                       // The program says the line it selects this way,
                       // unless the reader, told of the new row, reads it.
                       list->programSays_ = !list->readerFollows();
                       list->setCurrentRow(i);
                       if (list) list->programSays_ = false;
                     },
                     [self] { return self && self->readerFollows(); }});
}

// No reader runs: the program says the rows it moves to.
bool AudioList::readerFollows() const { return core_.nativeMenus() && hasFocus() && isVisible() && !suspended_; }

void AudioList::askFocus() {
  // Not during the update that asked for it.
  QTimer::singleShot(0, this, [this] {
    if (focusHeld_) {
      focusWanted_ = isVisible();
      return;
    }
    if (isVisible()) setFocus(Qt::OtherFocusReason);
  });
}

void AudioList::holdFocus(bool held) {
  if (held == focusHeld_) return;
  focusHeld_ = held;
  if (held || !std::exchange(focusWanted_, false)) return;
  askFocus();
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
  if (!quiet_ && row >= 0) emit rowSelected(row);
}

void AudioList::showEvent(QShowEvent* event) {
  QListWidget::showEvent(event);
  resume();  // the row kept while hidden, to clamp
  renewRows();
  clamp();
  publish();
  if (autofocus_) askFocus();
  if (QApplication::focusWidget() != this)
    suspend();
  else
    announceRow(true);  // the focus stayed while it was hidden: no focus-in
}

void AudioList::keyPressEvent(QKeyEvent* event) {
  // Hidden, it may hold the focus still (over a screen without a title):
  // it moves nothing then.
  if (!isVisible()) {
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void AudioList::focusInEvent(QFocusEvent* event) {
  resume();  // before the view would make a row of its own current
  QListWidget::focusInEvent(event);
  // Qt tells of the list's focus once this event is over: told as the row's.
  tellFocusAsCurrentRow(this);
  heard_ = currentItem() ? currentItem()->text() : QString();
}

void AudioList::currentChanged(QModelIndex const& current, QModelIndex const& previous) {
  // Not QListView's own, which tells of every current row while focused.
  QAbstractItemView::currentChanged(current, previous);
  if (programSays_) {
    heard_ = current.isValid() ? current.data().toString() : QString();
  } else if (!quiet_) {
    announceRow(true);
    // No reader to read the row the list's own keys moved to: the program
    // says it.
    if (!core_.nativeMenus() && current.isValid() && hasFocus() && isVisible())
      core_.say(current.data().toString().toStdString());
  }
}

void AudioList::announceRow(bool again) {
  int const row = currentRow();
  if (row < 0 || !hasFocus() || !isVisible()) return;
  QString const text = item(row)->text();
  if (!again && text == heard_) return;
  heard_ = text;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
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

// Screen readers keep the states they were told of: the row that lost the
// focus is told so.
void focusStateChanged(AudioList* list, int row) {
  QAccessible::State changed;
  changed.focused = true;
  QAccessibleStateChangeEvent event(list, changed);
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void AudioList::suspend(bool tell) {
  if (suspended_ || currentRow() < 0) return;
  suspended_ = currentRow();
  QSignalBlocker const quiet(this);
  bool const wasQuiet = std::exchange(quiet_, true);
  // The selection stays: only the current (focused) row goes.
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  quiet_ = wasQuiet;
  if (tell) focusStateChanged(this, *suspended_);
}

void AudioList::resume() {
  // Told by the list's own focus (the row read once it has it).
  if (!suspended_) return;
  int const row = *std::exchange(suspended_, std::nullopt);
  QSignalBlocker const quiet(this);
  bool const wasQuiet = std::exchange(quiet_, true);
  if (row < count()) setCurrentRow(row);
  quiet_ = wasQuiet;
}

void AudioList::hideEvent(QHideEvent* event) {
  QListWidget::hideEvent(event);
  suspend();
  core_.withdrawList(lines_);
}

}  // namespace orv::desktop
