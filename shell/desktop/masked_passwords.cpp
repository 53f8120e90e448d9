/*
 * Stands between Qt's accessibility updates and the handler they are forwarded to, so that text
 * changes in a field that hides its text are told as mask characters. Each such event is rebuilt
 * with the same position and cursor; events of other objects, and of fields showing their text, go
 * on unchanged. It takes effect once installed.
 */
#include "masked_passwords.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>

#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

// Declared ahead because the object below takes this function and the function forwards through
// that object.
void masked(QAccessibleEvent* event);
UpdateHandlerStandIn gMaskedPasswords(masked);

void masked(QAccessibleEvent* event) {
  auto const* field = qobject_cast<QLineEdit const*>(event->object());
  if (!field || !hidesText(field)) {
    gMaskedPasswords.forward(event);
    return;
  }
  QObject* const object = event->object();
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* told = static_cast<QAccessibleTextInsertEvent*>(event);
      QAccessibleTextInsertEvent mask(object, told->changePosition(),
                                      passwordMask(field, told->textInserted().size()));
      // The constructor sets a cursor of its own, so the original one is copied over.
      mask.setCursorPosition(told->cursorPosition());
      gMaskedPasswords.forward(&mask);
      return;
    }
    case QAccessible::TextRemoved: {
      auto* told = static_cast<QAccessibleTextRemoveEvent*>(event);
      QAccessibleTextRemoveEvent mask(object, told->changePosition(),
                                      passwordMask(field, told->textRemoved().size()));
      mask.setCursorPosition(told->cursorPosition());
      gMaskedPasswords.forward(&mask);
      return;
    }
    case QAccessible::TextUpdated: {
      auto* told = static_cast<QAccessibleTextUpdateEvent*>(event);
      // Old and new text are masked by their own lengths: 4 characters replaced by 1 give masks of
      // 4 and 1.
      QAccessibleTextUpdateEvent mask(object, told->changePosition(),
                                      passwordMask(field, told->textRemoved().size()),
                                      passwordMask(field, told->textInserted().size()));
      mask.setCursorPosition(told->cursorPosition());
      gMaskedPasswords.forward(&mask);
      return;
    }
    default:
      gMaskedPasswords.forward(event);
  }
}

}  // namespace

// PasswordEchoOnEdit shows the text while it is edited, so it counts as hidden only without the
// focus.
bool hidesText(QLineEdit const* field) {
  return field->echoMode() == QLineEdit::Password || field->echoMode() == QLineEdit::NoEcho ||
         (field->echoMode() == QLineEdit::PasswordEchoOnEdit && !field->hasFocus());
}

// NoEcho gives an empty mask, so not even the length is told. Otherwise a length of 3 gives three
// of the style's password characters, or "***" if the style names none.
QString passwordMask(QLineEdit const* field, qsizetype length) {
  if (field->echoMode() == QLineEdit::NoEcho || length <= 0) return {};
  auto const mask = field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field);
  return QString(length, QChar(static_cast<char16_t>(mask ? mask : u'*')));
}

void maskPasswordEvents() {
  // Does nothing before the application object exists.
  if (qApp) gMaskedPasswords.install();
}

}  // namespace orv::desktop
