/*
 * Gives top-level windows their X11 class and finds the application's icon. A filter on the
 * application object sees the Show events of its widgets and, at a window's first one, writes
 * WM_CLASS over Qt's own X connection. classifyWindows() therefore has to run once the
 * QApplication exists and before the windows are shown.
 */
#include "window_identity.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <xcb/xcb.h>

namespace orv::desktop {

namespace {

constexpr char kIconName[] = "org.orvane.Orvane";

void setClass(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  // Instance and class, each ended by a zero byte (ICCCM).
  QByteArray value = QByteArrayLiteral("orvane-desktop");
  // Appended as a single character, since a zero inside a C string would end it; size() then
  // counts both terminators.
  value.append('\0');
  value.append(kWindowClass);
  value.append('\0');
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                      value.constData());
  xcb_flush(x11->connection());
}

// A window's Show comes before it is mapped, its native window made.
class ClassFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      if (widget->isWindow() && widget->property(kMarked).isNull()) {
        // The mark stays on the widget, so hiding and showing it again sends no second request.
        widget->setProperty(kMarked, true);
        setClass(widget);
      }
    }
    // False lets the Show go on to the widget; true would swallow it.
    return false;
  }

 private:
  static constexpr char const* kMarked = "orvWindowClassSet";
};

}  // namespace

void classifyWindows() {
  if (!qApp || !qApp->nativeInterface<QNativeInterface::QX11Application>()) return;
  // The static's initializer runs once, so a repeated call adds no second filter; qApp owns the
  // filter and deletes it.
  static ClassFilter* const filter = [] {
    auto* f = new ClassFilter(qApp);
    qApp->installEventFilter(f);
    return f;
  }();
  (void)filter;
}

QIcon applicationIcon(std::filesystem::path const& resources) {
  std::filesystem::path const file =
      resources.parent_path() / "icons" / "hicolor" / "scalable" / "apps" / (std::string(kIconName) + ".svg");
  QString const path = QString::fromStdString(file.string());
  if (QFileInfo::exists(path)) {
    QIcon icon(path);
    // An existing file may still give no picture, for instance without an SVG plugin, so a trial
    // rendering decides when no sizes are listed.
    if (!icon.availableSizes().isEmpty() || !icon.pixmap(64).isNull()) return icon;
  }
  return QIcon::fromTheme(QString::fromLatin1(kIconName));
}

}  // namespace orv::desktop
