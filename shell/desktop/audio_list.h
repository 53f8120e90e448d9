#pragma once
// An accessible list of text rows that a screen reader reads well and the
// keyboard can move in. Its owner gives the lines and the selection and
// hears of every change of the selection, whoever made it (the arrow keys,
// the mouse, the screen reader, the keyboard routing, or the list itself
// when it keeps its selection within its rows). While shown, the list is
// GameCore's active list, through which the keyboard routing moves it.
// While the focus is in another window (a sheet, a dialog) the list has no
// current row, so that its row does not read as focused beside the real
// focus; the row comes back with the focus.
// The screen reader hears of a row taking the focus only where the player
// is: on the list taking the focus (its row, not only the list), and on a
// move to another line while the list has the focus, whoever made it. A
// line the program says itself (the list keys' ends) and the same line
// shown again (the lines changed around it) are not read a second time; a
// list that is hidden or away from the focus says nothing. A list shown
// again (back from a side view) is new rows: a reader that had no time to
// follow the focus away still holds the row it read, and would read
// nothing of that row taking the focus again.

#include <QListWidget>

#include <optional>
#include <string>
#include <vector>

namespace orv::desktop {

class GameCore;

class AudioList : public QListWidget {
  Q_OBJECT

 public:
  // `valueAfterLastComma`: a row "A, B, C" is read as the label "A, B" with
  // the value "C".
  AudioList(GameCore& core, bool autofocus, bool valueAfterLastComma, QWidget* parent = nullptr);
  ~AudioList() override;

  // The list's own name for the screen reader.
  void setLabel(std::string const& label);
  // Shows these lines with this selection; the selection is then kept
  // within the rows (an unselected list selects its first row) and the
  // owner hears of such a change. `newRows`: the lines are another page
  // (a submenu, a page come back): they are shown as new rows, and the
  // screen reader, told of the new row the player is on, reads it whatever
  // its place (a row renamed in place is one it has read already, and
  // says nothing of).
  void present(std::vector<std::string> const& lines, std::optional<int> selection, bool newRows = false);
  std::vector<std::string> const& lines() const { return lines_; }
  std::optional<int> selection() const;
  // While held, the list does not take the focus of its own; let go, it
  // takes it if it would have.
  void holdFocus(bool held);

 signals:
  void rowSelected(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

 private:
  void clamp();
  void publish();
  void askFocus();
  void rowChanged(int row);
  // Takes the current row away while the focus is in another window, and
  // gives it back, without a word to the owner.
  void followFocus(QWidget* now);
  // `tell`: the screen reader hears that the row lost the focus.
  void suspend(bool tell = true);
  void resume();
  // `playerAt`: the row the player is to be on; when the line of the row
  // they are on now comes there, lines having come or gone above it, that
  // row is moved there rather than renamed.
  void fill(std::vector<std::string> const& lines, bool anew, std::optional<int> playerAt = std::nullopt);
  // The same rows as new ones, the row the player is on kept.
  void renewRows();
  // The screen reader follows the moves the program makes (it reads them).
  bool readerFollows() const;
  // Tells the screen reader of the current row's focus, while the list has
  // the focus; `again`: even when it read that line last.
  void announceRow(bool again);

  GameCore& core_;
  bool const autofocus_;
  bool const valueAfterLastComma_;
  std::vector<std::string> lines_;
  bool quiet_ = false;  // the owner's own changes are not reported back
  std::optional<int> suspended_;  // the current row, while the focus is away
  bool programSays_ = false;      // the program says the line it selects
  bool focusHeld_ = false;
  bool focusWanted_ = false;  // asked for while held
  QString heard_;                 // the line the screen reader last read as focused
};

// The label and value a screen reader reads for a row; an empty value when
// the row holds no ", ".
std::pair<std::string, std::string> splitAtLastComma(std::string const& row);

}  // namespace orv::desktop
