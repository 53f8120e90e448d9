#pragma once
// The desktop's application object. Its front filters see each key, and
// each window's activation, before any event filter of the application:
// Qt's bridge to the accessibility bus is such a filter, installed whenever
// a reader starts (at start-up or mid-session), and takes every key to the
// bus ahead of filters installed before it. A key whose turn comes after
// the window it was typed into closed, or went under a sheet, goes to the
// window in front by then, and whatever the program left to do once it was
// free (a sheet the key before asked for) is done before it.

#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <map>
#include <vector>

namespace orv::desktop {

class DesktopApplication : public QApplication {
 public:
  DesktopApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // `filter`'s eventFilter() sees keys, window (de)activations and
  // deferred deletions first, in
  // the order added; true keeps the event from everyone after it. With an
  // application of another kind (a test's), it becomes an ordinary filter.
  static void addFrontFilter(QObject* filter);
  static void removeFrontFilter(QObject* filter);

  // Hands `event` on from the front filter `from`: to the front filters
  // after it, then to the application's own.
  static bool passOn(QObject const* from, QObject* receiver, QEvent* event);

  // Runs `work` (while `owner` lives) before each key is delivered, even a
  // key queued before the work was: keys given back by the reader all at
  // once come after a sheet the first of them opened, not ahead of it.
  static void beforeEachKey(QObject* owner, std::function<void()> work);

 private:
  bool fromFilter(std::size_t first, QObject* receiver, QEvent* event);
  // The window that takes a key addressed to `receiver`; `arriving` for the
  // key as it comes, not as a filter hands it on.
  QObject* keyReceiver(QObject* receiver, QEvent* event, bool arriving);

  std::vector<QObject*> front_;
  std::vector<std::pair<QObject*, std::function<void()>>> beforeKeys_;
  std::map<int, QPointer<QWindow>> sentAhead_;  // by key: where a press addressed elsewhere went
};

}  // namespace orv::desktop
