#pragma once
// PageTitle: the one rule for a page's name. The window's title names the
// page the player is on, following it at once, also under a sheet; a screen
// reader reads that title as the window takes the keyboard back (a sheet or
// dialog closed), and reads a page that takes the focus as one element by
// its name; the reader reads the title and then the focus, so such a page
// leaves its name out while the title names it. A name the reader reads is
// the reader's: the program leaves its own saying of it out, once, so that
// each page is named once, by one voice.
//
// The pages that come while the reader is still to read the title (the
// casino after signing in, the page a loss falls back to) are named by the
// title it reads, and so are the reader's too. A reader busy with what came
// before (a closing sheet's many events) reads the title seconds late, as
// it is then: while it may still read it, the title names only a page it
// is to name; while a page that names itself is shown meanwhile (one the
// player moved to, a game resumed at once; one come after the reading's
// first moment) it names no page. A game on its way out is no page of the
// title's. One rule on every path: each page is named once, by the title,
// its focus or the program. Plain state, no Qt: the window feeds it the
// page, the window's focus, the player's keys and the lines the program is
// about to say.

#include <string>

namespace orv::desktop {

class PageTitle {
 public:
  // Ticks (10 ms) the reader may take to read the title once the window
  // took the keyboard back; it reads it some moments after the event.
  static constexpr int kReadingTicks = 100;
  // Ticks the reader may still be busy before it reads the title (Orca,
  // loaded, was seen to read it over a second late).
  static constexpr int kHeldTicks = 500;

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
  // The window took (true) or lost (false) the keyboard.
  void setWindowActive(bool active);
  // The window's last sheet closed: the window takes the keyboard back
  // (a moment later, from the window system), and the reader reads its
  // title. What comes from here on is within the reader's reading.
  void sheetClosed();
  // The reader reads this page's name now: a page that takes the focus as
  // one element, or the window taking the keyboard back onto it.
  void readerReads(std::string const& page);
  // The player acted: what comes next is told afresh.
  void playerActed();
  // A frame went by.
  void tick();

  // True while the reader is still to read the title and the player has
  // not acted since: the program's lines wait for the page of the same
  // frame before they are said.
  bool readerReading() const { return reader_ && reading_ > 0 && !acted_; }
  // True while the reader names the page by the window's title: the
  // window is away (a sheet over it, another window), and, come back, until
  // the player acts or another page comes once the reader had the time to
  // read the title (a reader busy with what it has to say reads it late).
  // The page the focus rests on then is not named by itself too.
  bool titleNamesPage() const { return reader_ && (!active_ || readerReading() || titleNames_); }
  // Whether the program leaves this line out: the name of the page the
  // reader reads (once).
  bool leftToReader(std::string const& line);
  // The name left to the reader, if any (for the tests).
  std::string const& leftName() const { return left_; }

 private:
  bool reader_ = false;
  bool active_ = true;
  int reading_ = 0;
  int held_ = 0;        // the reader may still read the title
  bool acted_ = false;  // the player acted since the window came back
  bool titleNames_ = false;  // the title read names the page still
  std::string page_;
  std::string title_ = "Orvane";
  std::string left_;
};

}  // namespace orv::desktop
