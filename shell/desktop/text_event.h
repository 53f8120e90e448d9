#pragma once
// The accessibility events that tell a screen reader of a text field's
// text, caret or selection.

#include <QAccessible>

namespace orv::desktop {

inline bool isTextEvent(QAccessible::Event type) {
  switch (type) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
      return true;
    default:
      return false;
  }
}

}  // namespace orv::desktop
