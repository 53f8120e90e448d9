#pragma once
// The game view: the core's display model for the window. The top screen's
// title as a heading, then the archery target, or a menu's lines as an
// accessible list whose selection is the core's focus, or an empty area;
// under them the most recent spoken lines.
//
// One voice per line: the program speaks the game's lines, the menus'
// titles and the lines it moves to itself, so what the view shows the
// screen reader on a focus change never holds them. A menu is a container
// the reader passes over, named by its title (said by the program), whose
// list (of no name) reads the row the player is on; outside menus the view is one element named by the
// screen's title, taking the focus without a word of the game, and the
// current line is a plain text inside it that never takes the focus, whose
// changes are told as name changes (a reader reads them on request, never
// on its own). The view's own name changes are told once it has lost the
// focus: a reader reads aloud the new name of the focused element. While
// the window's title names the page for the reader (a form closing over the
// game: the title is read first, then the focus), the page leaves the focus
// to the window until another page comes: focused, it would name the page
// again, or be an element without a name; unless the page stands for a
// state (the connection lost, said as it came): then it keeps the focus
// named by that state's text, and the reader reads the title, then the
// state the page stands at. A screen
// without a title is a passing status the program says, and without a line
// there is nothing to read: the view takes no focus there. Nor does a page
// come after a menu until it says something (a game left plays its goodbye
// on its way to the menu below): the player only passes through it. A menu
// that becomes another page shows new rows, so that the reader reads the
// row the player lands on, whatever its place; a menu come after a page the
// focus stopped at, its name said after other words, is read from its row
// once named.

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace orv::desktop {

class AudioList;
class GameCore;
class HeadingLabel;
class Subtitles;
class TargetView;

class GameView : public QWidget {
  Q_OBJECT

 public:
  explicit GameView(GameCore& core, QWidget* parent = nullptr);

  // Menu lines shown as a list (lines and no target).
  bool menuMode() const;
  // The element's name outside menus: the screen's title, else the line.
  QString plainLabel() const;
  // The element's name as the reader has it: the menu's title, or the
  // plain label.
  QString accessibleLabel() const { return toldName(); }
  // The text inside the element outside menus: the current line.
  QString lineText() const;
  QWidget* lineElement() const { return line_; }
  // The name of the group of the heading and the list: the menu's title.
  QString menuName() const;

  HeadingLabel* heading() const { return heading_; }
  AudioList* list() const { return list_; }
  TargetView* target() const { return target_; }
  Subtitles* subtitles() const { return subtitles_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  // Whether these menu lines are another page than the list shows.
  bool anotherPage(std::string const& title, std::vector<std::string> const& lines, std::optional<int> selected) const;
  void takeFocusLater();
  void followFocusPolicy();
  // A page the focus stops at: a titled screen without a menu.
  bool isStop() const;
  // The page said something: one that waited takes the focus now.
  void pageSpeaks();
  void pageStayed();
  // The menu's name said (or waited for long enough): its list may take
  // the focus.
  void menuNamed();
  // The element's name as the reader should have it now.
  QString toldName() const;
  // Tells the reader of a change of the element's name, once it may.
  void followName();
  // The window's title names this page for the reader: the focus is left
  // to the window.
  void yieldToTitle();
  void tellName();
  // The element comes to the reader as a new one: a reader that fell behind
  // the keys that took the focus away and back, and dropped every move on
  // the way, still holds this element and would read nothing of it taking
  // the focus again.
  void renewElement();

  GameCore& core_;
  HeadingLabel* heading_;
  AudioList* list_;
  TargetView* target_;
  QWidget* empty_;
  Subtitles* subtitles_;
  QWidget* line_;
  QString told_;  // the element's name last told to the screen reader
  bool namePending_ = false;  // changed while focused: told when it is not
  bool wasMenu_ = false;
  std::string listTitle_;  // the title of the menu the list shows
  std::string yieldedTo_;  // the page whose focus was left to the window's title
  // That page stands for a state: focused by this text, the title naming it.
  QString standsAt_;
  QTimer pageStays_;       // a page without a menu, come after one, waiting for its first word
  QTimer nameAwaited_;     // a menu, come after such a page, waiting for its name
  std::vector<std::string> subtitlesShown_;
};

}  // namespace orv::desktop
