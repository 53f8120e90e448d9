#include "accessibility.h"

#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QFileDialog>
#include <QAccessibleWidget>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QTimer>
#include <QLayout>
#include <QLineEdit>

#include <algorithm>
#include <vector>

#include "audio_list.h"
#include "field_accessible.h"
#include "field_focus.h"
#include "game_view.h"
#include "masked_passwords.h"
#include "quiet_fields.h"
#include "secret_keys.h"
#include "volume_slider.h"

namespace orv::desktop {

namespace {

class HeadingAccessible : public QAccessibleWidget {
 public:
  explicit HeadingAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Heading) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

// Of a role a screen reader neither says nor reads as a container around
// the focus (the program says the titles). Menu mode: named by the menu's
// title, holding the heading and the list, each for itself. Otherwise one
// element named by the screen's title, holding the current line as plain
// text. Hidden, it has no children.
class GameViewAccessible : public QAccessibleWidget {
 public:
  explicit GameViewAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}

  GameView* view() const { return static_cast<GameView*>(widget()); }

  QAccessible::Role role() const override {
    return QAccessible::Client;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return view()->accessibleLabel();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return static_cast<int>(children().size()); }
  QAccessibleInterface* child(int index) const override {
    auto const list = children();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(list[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(QAccessibleInterface const* child) const override {
    auto const list = children();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (child && child->object() == list[i]) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<QWidget*> children() const {
    // Hidden behind a side view: its rows are not there to be read (a list's
    // rows would read as showing, as they judge by their place alone).
    if (!view()->isVisible()) return {};
    if (!view()->menuMode()) {
      if (view()->lineText().isEmpty()) return {};
      return {view()->lineElement()};
    }
    return {static_cast<QWidget*>(view()->heading()), static_cast<QWidget*>(view()->list())};
  }
};

// The game's current line inside the game view: plain text, never focused.
class LineAccessible : public QAccessibleWidget {
 public:
  explicit LineAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<GameView*>(widget()->parentWidget())->lineText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = false;
    s.focused = false;
    return s;
  }
};

// A choice (a combo box): its value is its text, as a reader takes it from
// the platform's own combo boxes (Qt's gives none it reads).
class ChoiceAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ChoiceAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}

  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // Named by its value, as Qt's own: its label is read through the
    // relation to the label beside it.
    if (t == QAccessible::Value || t == QAccessible::Name) return box()->currentText();
    return QAccessibleWidget::text(t);
  }
  // Its popup is a window of its own, read when it opens.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(QAccessibleInterface const*) const override { return -1; }

  // Read-only text: the chosen option.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return box()->currentText().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(box()->currentText().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(QPoint const&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
};

// A volume: a slider whose value reads as "80 %".
class VolumeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit VolumeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}

  VolumeSlider* slider() const { return static_cast<VolumeSlider*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return slider()->valueText();
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return slider()->value(); }
  void setCurrentValue(QVariant const& value) override { slider()->setValue(value.toInt()); }
  QVariant maximumValue() const override { return slider()->maximum(); }
  QVariant minimumValue() const override { return slider()->minimum(); }
  QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

// A dialog's buttons: the box takes the default button as its focus proxy,
// and would read as focused beside the button itself.
class ButtonBoxAccessible : public QAccessibleWidget {
 public:
  explicit ButtonBoxAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focused = false;
    return s;
  }
};

// The drawing area of a scrolled view (the history page's text): it gives
// the view the focus, and would read as focused beside the view itself.
class ViewportAccessible : public QAccessibleWidget {
 public:
  explicit ViewportAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focused = false;
    return s;
  }
};

bool isViewport(QWidget* widget) {
  auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget;
}

QAccessibleInterface* factory(QString const& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("QWidget") && isViewport(widget)) return new ViewportAccessible(widget);
  if (className == QLatin1String(HeadingLabel::staticMetaObject.className())) return new HeadingAccessible(widget);
  if (className == QLatin1String(GameView::staticMetaObject.className())) return new GameViewAccessible(widget);
  if (className == QLatin1String(VolumeSlider::staticMetaObject.className())) return new VolumeAccessible(widget);
  if (className == QLatin1String("QDialogButtonBox")) return new ButtonBoxAccessible(widget);
  // Every one-line field, a file dialog's too; a spin box's own stays
  // Qt's (the box reads its value).
  if (className == QLatin1String("QLineEdit") && widget->objectName() != QLatin1String("qt_spinbox_lineedit"))
    return new FieldAccessible(static_cast<QLineEdit*>(widget));
  // A stack of pages, one shown: a container a reader passes over, not a
  // "layered pane" it names at every focus.
  if (className == QLatin1String("QStackedWidget")) return new QAccessibleWidget(widget, QAccessible::Client);
  // The program's own choices (a file dialog's keep Qt's reading).
  if (qobject_cast<QComboBox*>(widget) && !static_cast<QComboBox*>(widget)->isEditable() &&
      !qobject_cast<QFileDialog*>(widget->window()))
    return new ChoiceAccessible(widget);
  if (className == QLatin1String("QWidget")) {
    auto* view = qobject_cast<GameView*>(widget->parentWidget());
    if (view && view->lineElement() == widget) return new LineAccessible(widget);
  }
  return nullptr;
}

}  // namespace

HeadingLabel* addViewHeading(QWidget* view, QString const& name) {
  auto* heading = new HeadingLabel(name, view);
  QFont font = heading->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.5);
  heading->setFont(font);
  heading->setWordWrap(true);
  if (auto* box = qobject_cast<QBoxLayout*>(view->layout())) box->insertWidget(0, heading);
  heading->lower();  // first among the view's children: read first
  return heading;
}

HeadingLabel* addSheetHeading(QLayout* layout, QString const& title, QWidget* sheet) {
  auto* heading = new HeadingLabel(title, sheet);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  return heading;
}

namespace {

void orderButtons(QDialogButtonBox* buttons) {
  // Where the box's layout puts them (its items are not in that order).
  if (QLayout* layout = buttons->layout()) layout->activate();
  std::vector<QWidget*> drawn;
  for (QAbstractButton* b : buttons->buttons()) drawn.push_back(b);
  std::stable_sort(drawn.begin(), drawn.end(), [](QWidget* a, QWidget* b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  if (buttons->layoutDirection() == Qt::RightToLeft) std::reverse(drawn.begin(), drawn.end());
  for (std::size_t i = 1; i < drawn.size(); ++i) QWidget::setTabOrder(drawn[i - 1], drawn[i]);
}

// The box lays its buttons out again as it is shown (after its filters have
// seen the event): the order is taken once that is done, each time.
class OrderOnShow : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* buttons = static_cast<QDialogButtonBox*>(object);
      QTimer::singleShot(0, buttons, [buttons] { orderButtons(buttons); });
    }
    return false;
  }
};

}  // namespace

void tabInDrawnOrder(QDialogButtonBox* buttons) {
  orderButtons(buttons);
  buttons->installEventFilter(new OrderOnShow(buttons));
}

void installAccessibility() {
  static bool const installed = (QAccessible::installFactory(factory), true);
  (void)installed;
  maskPasswordEvents();
  quietUnfocusedFields();
  tellFieldFocusFirst();
  keepSecretKeysFromReaders();
}

}  // namespace orv::desktop
