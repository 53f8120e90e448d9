#pragma once
// A one-line text field as the screen reader sees it: its shown text (a
// password's as the field shows it, never the password), caret, selection
// and editing. Its text is one run of attributes from start to end, so a
// reader that reads a line run by run (Orca) reads it whole; Qt's own gives
// every offset an empty run, and Orca then reads a field without its last
// character.

#include <QAccessibleWidget>

class QLineEdit;

namespace orv::desktop {

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit FieldAccessible(QLineEdit* field);

  QLineEdit* field() const;

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, QString const& text) override;
  QAccessible::State state() const override;

  // Text
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start, int end) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(QPoint const& point) const override;
  void scrollToSubstring(int start, int end) override;
  QString attributes(int offset, int* start, int* end) const override;

  // Editing
  void deleteText(int start, int end) override;
  void insertText(int offset, QString const& text) override;
  void replaceText(int start, int end, QString const& text) override;

 private:
  // The text as the field shows it: a password as its dots.
  QString shown() const;
  // Edits the field's text as the player could, unless it is read-only.
  void edit(QString const& text, int cursor);
};

}  // namespace orv::desktop
