#include "manual_sheet.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accessibility.h"
#include "enter_answers.h"
#include "focus_voice.h"
#include "game_core.h"
#include "host_speech_log.h"

namespace orv::desktop {

ManualSheet::ManualSheet(GameCore& core, QString const& path, QWidget* parent)
    : QDialog(parent) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  answerOnEnter(this);
  auto phrase = [&core](char const* key) { return QString::fromStdString(core.phrase(key)); };
  setWindowTitle(phrase("platform.manual_sheet"));
  setMinimumWidth(560);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(16);
  addSheetHeading(layout, phrase("platform.manual_sheet"), this);
  host::logHostSpeech(core.handle(), phrase("platform.manual_sheet").toStdString());

  // Made in reading order: the screen reader goes through them so.
  auto* caption = new QLabel(phrase("platform.manual_path"), this);
  field_ = new QLineEdit(path, this);
  caption->setBuddy(field_);
  field_->setReadOnly(true);
  field_->setAccessibleName(phrase("platform.manual_path"));
  // Said by the program as the sheet comes up (platform.manual_page).
  FocusVoice::markValueSaidWithSheet(field_);
  auto* form = new QFormLayout;
  form->addRow(caption, field_);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(phrase("platform.ok"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  // Selected as it takes the focus, which the reader is told of first.
  field_->installEventFilter(this);
  field_->setFocus();
}

bool ManualSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::FocusIn) {
    // The caret at the start: a reader reads the selected line from the
    // caret, and from the end it leaves out the last character.
    int const length = static_cast<int>(field_->text().size());
    field_->setSelection(length, -length);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv::desktop
