#pragma once
// A small menu over a window: one button per entry, in order, then a
// cancel button (also Escape). Choosing an entry closes the menu, then runs
// the entry. Modal to its window, opened without a loop of its own; its
// entries can be replaced while it is open.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace orv::desktop {

class ButtonMenu : public QDialog {
  Q_OBJECT

 public:
  struct Entry {
    std::string label;
    std::function<void()> run;
  };

  ButtonMenu(QString const& title, QString const& cancel, QWidget* parent);
  void setEntries(std::vector<Entry> entries);
  std::vector<std::string> labels() const;
  // Chooses entry i as a click would.
  void choose(int i);

 private:
  QVBoxLayout* buttons_;
  std::vector<Entry> entries_;
  std::vector<QWidget*> shown_;
};

}  // namespace orv::desktop
