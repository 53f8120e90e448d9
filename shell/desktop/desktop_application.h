#pragma once
// The desktop's application object. Its front filters see each key, and
// each window's activation, before any event filter of the application:
// Qt's bridge to the accessibility bus is such a filter, installed whenever
// a reader starts (at start-up or mid-session), and takes every key to the
// bus ahead of filters installed before it. A key whose turn comes after
// the window it was typed into closed, or went under a sheet, goes to the
// window in front by then.

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <map>
#include <vector>

namespace orv::desktop {

class DesktopApplication : public QApplication {
 public:
  DesktopApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // `filter`'s eventFilter() sees keys and window (de)activations first, in
  // the order added; true keeps the event from everyone after it. With an
  // application of another kind (a test's), it becomes an ordinary filter.
  static void addFrontFilter(QObject* filter);
  static void removeFrontFilter(QObject* filter);

  // Hands `event` on from the front filter `from`: to the front filters
  // after it, then to the application's own.
  static bool passOn(QObject const* from, QObject* receiver, QEvent* event);

 private:
  bool fromFilter(std::size_t first, QObject* receiver, QEvent* event);
  // The window that takes a key addressed to `receiver`; `arriving` for the
  // key as it comes, not as a filter hands it on.
  QObject* keyReceiver(QObject* receiver, QEvent* event, bool arriving);

  std::vector<QObject*> front_;
  std::map<int, QPointer<QWindow>> sentAhead_;  // by key: where a press addressed elsewhere went
};

}  // namespace orv::desktop
