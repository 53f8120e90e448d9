/*
 * Presents a single-line edit field to assistive technology through Qt's accessibility interfaces
 * for text and editing. Reads of the content go through one helper that gives the mask for a
 * hidden field and the displayed text otherwise, so text, character count and character positions
 * agree with each other. Changes to the content meet in one routine that refuses read-only fields,
 * while caret and selection calls go straight to the widget. Nothing is cached: each call asks the
 * field again.
 */
#include "field_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

#include "masked_passwords.h"

namespace orv::desktop {

FieldAccessible::FieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

// The unchecked cast holds because the constructor accepts only a QLineEdit.
QLineEdit* FieldAccessible::field() const { return static_cast<QLineEdit*>(widget()); }

QString FieldAccessible::shown() const {
  // Its mask, never the last character typed that some styles show a moment.
  if (hidesText(field())) return passwordMask(field(), field()->text().size());
  return field()->displayText();
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  // Each cast shifts the pointer to that base's part of the object. With several bases, a plain
  // this turned into void* would point at the wrong one.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString FieldAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return shown();
  QString const own = QAccessibleWidget::text(t);
  // An empty field tells what it is for, as it shows it.
  if (own.isEmpty() && t == QAccessible::Description) return field()->placeholderText();
  return own;
}

void FieldAccessible::setText(QAccessible::Text t, QString const& text) {
  if (t != QAccessible::Value) {
    QAccessibleWidget::setText(t, text);
    return;
  }
  // A new value goes through edit, so a read-only field keeps its text; the caret lands after the
  // last character.
  edit(text, static_cast<int>(text.size()));
}

QAccessible::State FieldAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.editable = !field()->isReadOnly();
  s.readOnly = field()->isReadOnly();
  // Every echo mode but Normal counts, including the one that shows nothing at all.
  s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
  s.selectableText = true;
  return s;
}

void FieldAccessible::edit(QString const& text, int cursor) {
  if (field()->isReadOnly()) return;
  field()->setText(text);
  // The caret is set last because setText moves it to the end.
  field()->setCursorPosition(cursor);
}

// ---- Text ---------------------------------------------------------------------------

void FieldAccessible::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  if (index != 0 || !field()->hasSelectedText()) return;
  *start = field()->selectionStart();
  *end = field()->selectionEnd();
}

int FieldAccessible::selectionCount() const { return field()->hasSelectedText() ? 1 : 0; }

// The field has at most one selection, so adding one replaces it.
void FieldAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void FieldAccessible::removeSelection(int index) {
  if (index == 0) field()->deselect();
}

void FieldAccessible::setSelection(int index, int start, int end) {
  if (index != 0) return;
  // Qt takes a length here, not an end: 2 to 5 becomes start 2, length 3.
  field()->setSelection(start, end - start);
}

int FieldAccessible::cursorPosition() const { return field()->cursorPosition(); }

void FieldAccessible::setCursorPosition(int position) { field()->setCursorPosition(position); }

QString FieldAccessible::text(int start, int end) const {
  QString const whole = shown();
  if (end < 0) end = static_cast<int>(whole.size());  // to the end
  if (start < 0 || start > end) return {};
  return whole.mid(start, end - start);
}

int FieldAccessible::characterCount() const { return static_cast<int>(shown().size()); }

QRect FieldAccessible::characterRect(int offset) const {
  QString const text = shown();
  if (offset < 0 || offset >= text.size()) return {};
  // Measured from the caret, which the field places where its text scrolled.
  QRect const caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  QFontMetrics const metrics(field()->font());
  int const caretAt = std::clamp(field()->cursorPosition(), 0, static_cast<int>(text.size()));
  // With the caret at x 40 before offset 3 and characters 8 wide, offset 1 gives 40 + 8 - 24 = 24.
  int const x =
      caret.x() + metrics.horizontalAdvance(text.left(offset)) - metrics.horizontalAdvance(text.left(caretAt));
  QRect const local(x, caret.y(), metrics.horizontalAdvance(text.mid(offset, 1)), caret.height());
  return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int FieldAccessible::offsetAtPoint(QPoint const& point) const {
  QPoint const local = field()->mapFromGlobal(point);
  if (!field()->rect().contains(local)) return -1;
  return field()->cursorPositionAt(local);
}

void FieldAccessible::scrollToSubstring(int start, int end) {
  // The field scrolls to show its caret: to the end, then back to the start.
  field()->setCursorPosition(end);
  field()->setCursorPosition(start);
}

QString FieldAccessible::attributes(int offset, int* start, int* end) const {
  int const count = characterCount();
  // The offset just past the last character is valid, since the caret can stand there: with 5
  // characters, 5 gives the run 0 to 5, and 6 gives -1 for both.
  if (offset < 0 || offset > count) {
    *start = *end = -1;
    return {};
  }
  // The whole text is set in one font and color.
  *start = 0;
  *end = count;
  return {};
}

// ---- Editing ------------------------------------------------------------------------

void FieldAccessible::deleteText(int start, int end) { replaceText(start, end, {}); }

void FieldAccessible::insertText(int offset, QString const& text) { replaceText(offset, offset, text); }

// Deleting is a replacement with empty text, inserting one of an empty range. It works on the real
// text, not the mask. Replacing 1 to 3 of "hello" with "XY" gives "hXYlo" and the caret at 3.
void FieldAccessible::replaceText(int start, int end, QString const& text) {
  QString whole = field()->text();
  start = std::clamp(start, 0, static_cast<int>(whole.size()));
  // Clamped against the adjusted start, so a reversed range becomes an insertion at start, never a
  // negative length.
  end = std::clamp(end, start, static_cast<int>(whole.size()));
  whole.replace(start, end - start, text);
  edit(whole, start + static_cast<int>(text.size()));
}

}  // namespace orv::desktop
