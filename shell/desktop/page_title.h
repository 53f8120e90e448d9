#pragma once
// PageTitle: the one rule for a page's name. The window's title names the
// page the player is on, following it at once, also under a sheet; a screen
// reader reads that title as the window takes the keyboard back (a sheet or
// dialog closed), and reads a page that takes the focus as one element by
// its name; the reader reads the title and then the focus, so such a page
// leaves its name out while the title names it. A name the reader reads is
// the reader's: the program leaves its own saying of it out (the title's
// page while the title names it, a page read by its focus once), so that
// each page is named once, by one voice.
//
// A reader busy with what came before (a closing sheet's many events) reads
// the title when it gets to the window's coming back, however late, as the
// title is then. So from the window's coming back until the player presses
// a key on a page come since, the title is one that is true whenever it is
// read: the page the window came back to while the player is still on it
// and has not acted there, else no page at all ("Orvane"), the page on show
// then being named by the program or by its focus. A command the player
// gives the reader itself ends that stretch as a key on the page does: the
// reader reads the title for the asking, and finds the page there. Nothing
// here waits for a time: a loaded reader is as late as it likes. A game on its way out is no
// page of the title's. Plain state, no Qt: the window feeds it the page, the
// window's focus, the player's keys and the lines the program is about to
// say.

#include <string>

namespace orv::desktop {

class PageTitle {
 public:
  // The window's title for a page's name: the product's name before it.
  static std::string titleOf(std::string const& page);

  std::string const& title() const { return title_; }
  std::string const& page() const { return page_; }

  // A screen reader runs (the window's lists are read, not spoken).
  void setReader(bool on);
  // The page the player is on now; true when the title changed. A game on
  // its way out (`leaving`, saying its last words) is no page the player
  // is on: the title stays where it was until the page below comes.
  bool follow(std::string const& page, bool leaving = false);
  // The window took (true) or lost (false) the keyboard; true when the
  // title changed.
  bool setWindowActive(bool active);
  // The window's last sheet closed: the window takes the keyboard back
  // (a moment later, from the window system), and the reader is to read
  // its title.
  void sheetClosed();
  // The reader reads this page's name now: a page that takes the focus as
  // one element, or the window taking the keyboard back onto it.
  void readerReads(std::string const& page);
  // The program said this page's name as it came, the window away (another
  // window has the keyboard): coming back onto it, the title names no page,
  // or the reader would name it a second time.
  void programNamed(std::string const& page);
  // The player pressed a key: what comes next is told afresh. A key on a
  // page come since the window came back is pressed once its reading is
  // over: the title follows the page again. True when the title changed.
  bool playerActed();
  // The player gave the reader a command of its own (where am I, the
  // window's title): the reader reads the window as it is now, so the title
  // names the page on show from this moment. True when the title changed.
  bool readerAsked();

  // True while the reader may still read the title, which names the page
  // the window came back to: the window is away (a sheet over it, another
  // window), or, its sheet closed, the player is still on that page and has
  // not acted there. The page the focus rests on then is not named by itself
  // too.
  bool titleNamesPage() const {
    return reader_ && (awaiting_ ? !acted_ && page_ == cameBackTo_ : !active_);
  }
  // True from the window's coming back until the player's key on a page
  // come since (the title may be read late until then).
  bool awaitingReader() const { return awaiting_; }
  // Whether the program leaves this line out: the name of the page the
  // title names for the reader, or of a page the reader reads by its focus
  // (once).
  bool leftToReader(std::string const& line);
  // The name left to the reader, if any (for the tests).
  std::string const& leftName() const { return left_; }

 private:
  // The title for the page on show now; true when it changed.
  bool retitle();

  bool reader_ = false;
  bool active_ = true;
  bool awaiting_ = false;  // the reader may still read the title
  bool acted_ = false;     // the player pressed a key since the window came back
  std::string cameBackTo_;  // the page the window came back to
  std::string namedAway_;   // a page the program named, the window away
  std::string page_;
  std::string title_ = "Orvane";
  std::string left_;
};

}  // namespace orv::desktop
