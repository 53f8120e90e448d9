#pragma once
// How the desktop's own widgets present themselves to the screen reader
// (AT-SPI, through Qt): the game view's heading is a heading, and outside
// menus the whole game view is one element that reads the core's current
// line, its own children hidden.

#include <QLabel>

class QDialogButtonBox;
class QLayout;

namespace orv::desktop {

// A label that the screen reader knows as a heading. Its text is shown as
// it is, never as markup: titles carry players' and tables' names.
class HeadingLabel : public QLabel {
  Q_OBJECT

 public:
  explicit HeadingLabel(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
  HeadingLabel(QString const& text, QWidget* parent = nullptr) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
  }
};

// Puts the view's name at the top of a side view as its heading, large and
// bold, first in reading order (as the game view shows its screen's title).
HeadingLabel* addViewHeading(QWidget* view, QString const& name);

// A sheet's title as its heading, bold and wrapped, added to its layout
// (first, to be read first).
HeadingLabel* addSheetHeading(QLayout* layout, QString const& title, QWidget* sheet);

// Makes Tab go through a button box's buttons in the order they are drawn
// (the box places them by the platform's convention, Cancel left of OK on
// most desktops, while Tab would follow their creation). Call once the
// buttons are added.
void tabInDrawnOrder(QDialogButtonBox* buttons);

// Installs the factory for HeadingLabel, GameView, VolumeSlider, combo
// boxes, button boxes, text fields and stacks of pages, keeps fields
// without the focus quiet (quiet_fields.h) and has text fields told as
// focused before their caret (field_focus.h); once per process.
void installAccessibility();

}  // namespace orv::desktop
