#include "form_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accessibility.h"
#include "choice_voice.h"
#include "enter_answers.h"
#include "game_core.h"
#include "host_speech_log.h"

namespace orv::desktop {

FormSheet::FormSheet(GameCore& core, FormRequest form, QWidget* parent)
    : QDialog(parent), core_(core), form_(std::move(form)) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(form_.title));
  setMinimumWidth(380);
  answerOnEnter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(16);
  addSheetHeading(layout, QString::fromStdString(form_.title), this);
  host::logHostSpeech(core_.handle(), form_.title);

  auto* fields = new QFormLayout;
  QWidget* first = nullptr;
  QLineEdit* named = nullptr;  // the first text field filled in
  for (FormRequest::Field const& f : form_.fields) {
    QString const label = QString::fromStdString(f.label);
    QWidget* editor = nullptr;
    switch (f.kind) {
      case FormRequest::Kind::Text:
      case FormRequest::Kind::Password: {
        auto* line = new QLineEdit(QString::fromStdString(f.text), this);
        if (f.kind == FormRequest::Kind::Password) line->setEchoMode(QLineEdit::Password);
        if (!first && f.text.empty()) first = line;
        if (!named && f.kind == FormRequest::Kind::Text && !f.text.empty()) named = line;
        editor = line;
        break;
      }
      case FormRequest::Kind::Check: {
        QString shown = label;
        auto* box = new QCheckBox(shown.replace(QChar('&'), QStringLiteral("&&")), this);
        box->setChecked(f.checked);
        editor = box;
        break;
      }
      case FormRequest::Kind::Choice: {
        auto* combo = new QComboBox(this);
        for (std::string const& option : f.options) combo->addItem(QString::fromStdString(option));
        combo->setCurrentIndex(f.selected >= 0 && f.selected < combo->count() ? f.selected : -1);
        sayChoiceChanges(combo, core_);
        editor = combo;
        break;
      }
    }
    editor->setAccessibleName(label);
    if (f.kind == FormRequest::Kind::Check) {
      fields->addRow(editor);
    } else {
      auto* caption = new QLabel(this);
      caption->setTextFormat(Qt::PlainText);
      caption->setText(label);
      caption->setBuddy(editor);
      fields->addRow(caption, editor);
    }
    editors_.push_back(editor);
  }
  layout->addLayout(fields);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* cancel = buttons->addButton(QString::fromStdString(core_.phrase("platform.cancel")),
                                           QDialogButtonBox::RejectRole);
  QPushButton* ok = buttons->addButton(QString::fromStdString(core_.phrase("platform.ok")),
                                       QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  tabInDrawnOrder(buttons);
  (void)cancel;
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { answer(true); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { answer(false); });
  // Escape, the window's close button, or the sheet taken away.
  connect(this, &QDialog::finished, this, [this] { answer(false); });

  // The field the core marks as the one to change (a refused form asked
  // again), else the first empty text field, else the first choice, else
  // the first field. A password left empty after a name filled in (a
  // remembered name) starts on the name, selected: the habit of name, Tab,
  // password types over it and puts the password where it belongs, never
  // the name into the password.
  if (auto* empty = qobject_cast<QLineEdit*>(first); empty && named && empty->echoMode() == QLineEdit::Password) {
    first = named;
    named->selectAll();
  }
  for (std::size_t i = 0; i < form_.fields.size(); ++i) {
    FormRequest::Field const& f = form_.fields[i];
    bool const typed = f.kind == FormRequest::Kind::Text || f.kind == FormRequest::Kind::Password;
    if (typed && f.checked) {
      first = editors_[i];
      // What was typed there, selected: typing replaces it.
      static_cast<QLineEdit*>(first)->selectAll();
      break;
    }
  }
  for (std::size_t i = 0; !first && i < form_.fields.size(); ++i)
    if (form_.fields[i].kind == FormRequest::Kind::Choice) first = editors_[i];
  if (!first && !editors_.empty()) first = editors_.front();
  if (first) first->setFocus();
}

void FormSheet::answer(bool ok) {
  if (answered_) return;
  if (ok && core_.forms().outlived()) {
    // Sent nowhere, the answer would be lost without a word: said so, and
    // the form stays with all that was typed.
    core_.say(core_.phrase("platform.form_unsent"));
    return;
  }
  answered_ = true;
  FormRequest answered = form_;
  for (std::size_t i = 0; i < answered.fields.size(); ++i) {
    FormRequest::Field& f = answered.fields[i];
    QWidget* editor = editors_[i];
    if (auto* line = qobject_cast<QLineEdit*>(editor)) f.text = line->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(editor)) f.checked = box->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->currentIndex() >= 0)
      f.selected = combo->currentIndex();
  }
  core_.forms().finish(ok, answered);
  if (isVisible()) close();
}

}  // namespace orv::desktop
