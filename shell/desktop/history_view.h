#pragma once
// The history view: the core's spoken history, read back as a page of
// headings (a game, a part of it, a spoken line) in a read-only text field
// whose caret the screen reader follows, styled as the core's page asks. The page is set once; lines spoken
// later are appended at its end, and the whole list is set again only when
// the language changed or the new lines cannot be taken from the page's end.
// Each showing, and each focus request, puts the caret on the newest entry,
// or the one before when the newest is the view's own name just said: the
// screen reader reads the entry at the caret, and the program has said that.
// Home and End go to the oldest and the newest entry, which the program
// says (the reader, told of a caret moved by Home or End, reads a
// character); at that entry already, "Top" or "Bottom" with it, as a menu.

#include <QTextEdit>

#include <string>
#include <vector>

namespace orv::desktop {

class GameCore;

class HistoryView : public QTextEdit {
  Q_OBJECT

 public:
  explicit HistoryView(GameCore& core, QWidget* parent = nullptr);

  // Brings the page up to date with the core; `force` reads it even when
  // the count and the language did not change.
  void sync(bool force);
  // The entries (h1 to h3 elements) of a page, in order.
  static std::vector<std::string> entries(std::string const& page);
  // The page's own style sheet (its first style element), empty when none.
  static std::string styleOf(std::string const& page);
  std::size_t shownEntries() const { return shown_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void appendEntry(std::string const& entry);
  void focusNewest();
  // The line the program said on opening this view, as the page shows it.
  bool opensTheView(QString const& entry);
  void toBottom();
  // Home (last false) or End: the caret to the first or last entry, said.
  void toEntryAtEnd(bool last);

  GameCore& core_;
  bool loaded_ = false;
  std::uint64_t shownCount_ = 0;
  std::string language_;
  std::size_t shown_ = 0;  // entries on the page
  bool bottomWanted_ = true;
};

}  // namespace orv::desktop
