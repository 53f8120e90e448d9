/*
 * Builds the sheet for choosing a radio station and carries its edits to and from the draft that
 * Sheets holds. The widgets write each change straight into that draft, and present() writes the
 * stations, the selection and the refusal back when Sheets signals a change. Every ending passes
 * through answer(), which asks Sheets to play or to close. The draft can be gone while the sheet
 * still exists, so each use fetches it anew through draft() and checks it for null.
 */
#include "stream_sheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "accessibility.h"
#include "choice_voice.h"
#include "confirmation.h"
#include "enter_answers.h"
#include "game_core.h"
#include "host_speech_log.h"
#include "row_focus.h"
#include "sheet_help.h"
#include "stream_draft.h"

namespace orv::desktop {

StreamSheet::StreamSheet(GameCore& core, QWidget* parent)
    : QDialog(parent), core_(core) {
  setWindowModality(Qt::WindowModal);
  // The sheet deletes itself once closed, so work that may run later needs this as its context or
  // a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  SheetHelp::setHelp(this, "platform.stream_sheet_help");
  auto phrase = [this](char const* key) { return QString::fromStdString(core_.phrase(key)); };
  setWindowTitle(phrase("platform.stream_window"));
  setMinimumWidth(440);
  answerOnEnter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  addSheetHeading(layout, phrase("platform.stream_window"), this);
  host::logHostSpeech(core_.handle(), phrase("platform.stream_window").toStdString());
  // Made in reading order: the screen reader goes through them so.
  auto* caption = new QLabel(phrase("platform.stream_remembered"), this);
  list_ = new QListWidget(this);
  address_ = new QLineEdit(this);
  caption->setBuddy(list_);
  layout->addWidget(caption);
  list_->setAccessibleName(phrase("platform.stream_remembered"));
  list_->setAccessibleDescription(phrase("platform.stream_delete_hint"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumHeight(160);
  // The filter sees the list's keys before the list does, which lets eventFilter take Delete for
  // itself.
  list_->installEventFilter(this);
  // Its row reads as focused only while the list has the focus, not beside
  // the address or a button.
  keepCurrentRowWithFocus(list_);
  layout->addWidget(list_, 1);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // While present() refills the list the current row changes too; without showing_ those changes
    // would overwrite the selection it is about to restore.
    if (!showing_ && draft()) draft()->selection = row >= 0 ? std::optional<int>(row) : std::nullopt;
  });

  auto* form = new QFormLayout;
  address_->setAccessibleName(phrase("platform.stream_address"));
  form->addRow(phrase("platform.stream_address"), address_);
  connect(address_, &QLineEdit::textChanged, this, [this](QString const& text) {
    if (draft()) draft()->address = text.toStdString();
  });
  // A player who may not share gets no combo box: forWhom_ stays null and the draft keeps 0, the
  // player alone.
  if (draft() && draft()->canShare) {
    forWhom_ = new QComboBox(this);
    forWhom_->addItem(phrase("platform.stream_for_me"));
    forWhom_->addItem(phrase("platform.stream_for_table"));
    forWhom_->setAccessibleName(phrase("platform.stream_for"));
    form->addRow(phrase("platform.stream_for"), forWhom_);
    connect(forWhom_, &QComboBox::currentIndexChanged, this, [this](int i) {
      // The order of the two items above gives the value: index 0 is the player, 1 the table.
      if (draft() && i >= 0) draft()->forWhom = i;
    });
    sayChoiceChanges(forWhom_, core_);
  }
  layout->addLayout(form);
  refusal_ = new QLabel(this);
  refusal_->setTextFormat(Qt::PlainText);
  refusal_->setWordWrap(true);
  refusal_->hide();
  layout->addWidget(refusal_);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(phrase("platform.cancel"), QDialogButtonBox::RejectRole);
  QPushButton* ok = buttons->addButton(phrase("platform.ok"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  tabInDrawnOrder(buttons);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { answer(true); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { answer(false); });
  // Escape ends the dialog without touching a button, so the draft is closed from here.
  connect(this, &QDialog::finished, this, [this] { answer(false); });
  // A refused address: selected, so that typing replaces it, and read
  // back after the reason where nothing else reads it (the focus already
  // there; a focus moved there is read as it comes).
  connect(&core_.sheets(), &Sheets::streamRefused, this, [this] {
    // With nothing typed, the refused address was the selected station's: there is no text to
    // select, and the focus stays where it was.
    if (!draft() || draft()->address.empty() || address_->text().isEmpty()) return;
    // Read before setFocus, after which it could no longer tell whether the focus was already
    // there.
    bool const there = address_->hasFocus();
    address_->setFocus();
    address_->selectAll();
    if (there && !core_.nativeMenus()) core_.say(address_->text().toStdString(), ORV_SAY_QUEUED);
  });
  // A station forgotten: the list again.
  connect(&core_.sheets(), &Sheets::streamWindowChanged, this, [this] {
    if (draft()) present();
  });

  present();
  // The list when there is something to choose, else the address.
  QTimer::singleShot(0, this, [this] {
    if (!draft()) return;
    if (draft()->remembered.empty())
      address_->setFocus();
    else
      list_->setFocus();
  });
}

StreamDraft* StreamSheet::draft() const { return core_.sheets().streamWindow(); }

// Refills the list and the refusal from the draft. The address field is left alone, so text being
// typed survives the removal of a station.
void StreamSheet::present() {
  StreamDraft const* d = draft();
  if (!d) return;
  showing_ = true;
  list_->clear();
  for (StreamDraft::Remembered const& r : d->remembered) list_->addItem(QString::fromStdString(r.label));
  // Row -1 stands for no selection.
  selectRowQuietly(list_, d->selection ? *d->selection : -1);
  refusal_->setText(QString::fromStdString(d->refusal));
  refusal_->setVisible(!d->refusal.empty());
  showing_ = false;
}

bool StreamSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so that a Delete carrying it counts as the plain key; with Shift,
    // Ctrl or Alt the key goes on to the list.
    Qt::KeyboardModifiers const mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && mods == Qt::NoModifier) {
      askRemoval();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void StreamSheet::askRemoval() {
  StreamDraft const* d = draft();
  if (!d || asking_ || !d->selection || *d->selection < 0 || *d->selection >= static_cast<int>(d->remembered.size()))
    return;
  // A copy, since the draft's list may be reloaded or gone before the question is answered.
  StreamDraft::Remembered const station = d->remembered[static_cast<std::size_t>(*d->selection)];
  QString question = QString::fromStdString(core_.phrase("platform.stream_delete_confirm"));
  question.replace(QStringLiteral("{name}"), QString::fromStdString(station.label));
  // Holds off a second question while this one is open; the last callback lowers it again.
  asking_ = true;
  QPointer<StreamSheet> self(this);
  askYesNo(
      this, question, QString::fromStdString(core_.phrase("platform.no")),
      QString::fromStdString(core_.phrase("platform.yes")),
      [self, id = station.id] {
        if (!self) return;
        self->core_.sheets().removeRememberedStream(id);
        self->list_->setFocus();
      },
      [self] {
        if (self) self->asking_ = false;
      });
}

// Playing leaves answered_ unset, so after a refusal the player can try again. Closing sets it
// first, because close() emits finished, which calls back here: Cancel runs answer(false), then
// close(), then a second answer(false) that returns at once.
void StreamSheet::answer(bool play) {
  if (answered_) return;
  if (play) {
    // Closed from the root view once the station plays; a refused address
    // leaves the sheet as it is.
    core_.sheets().closeStreamWindow(true);
    return;
  }
  answered_ = true;
  core_.sheets().closeStreamWindow(false);
  // Coming from finished the dialog is hidden already and needs no second close.
  if (isVisible()) close();
}

}  // namespace orv::desktop
