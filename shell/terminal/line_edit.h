#pragma once
// The text of a typed line and its cursor, edited as a shell edits its
// line: typed and pasted text goes in at the cursor, Left, Right, Home and
// End move it, Alt+B and Alt+F by words, Backspace removes the character
// before it, Delete the one under it, Ctrl+U everything before it, Alt+D
// the word after it and Alt+Backspace (or Ctrl+W) the word before it. A
// character is what a reader takes for one (a grapheme cluster: a letter
// with its marks, an emoji sequence, a flag), and takes the columns a
// terminal gives it (two for CJK and emoji, none for a combining mark).
// Each edit answers the bytes that show it on a terminal (nothing for a
// secret line): the rest of the line written again and the cursor moved
// back with backspaces.

#include <string>
#include <string_view>

namespace orv::shell {

class LineEdit {
 public:
  explicit LineEdit(bool secret) : secret_(secret) {}

  std::string insert(std::string_view utf8);
  std::string backspace();
  std::string erase();         // Delete
  std::string eraseToStart();  // Ctrl+U
  std::string eraseWordBefore();
  std::string eraseWordAfter();
  std::string left();
  std::string right();
  std::string wordLeft();
  std::string wordRight();
  std::string home();
  std::string end();

  std::string const& text() const { return text_; }
  // The bytes that show the whole text again from its start, the cursor
  // put back where it is.
  std::string shownAgain() const;
  // The character under the cursor; empty at the end of the line.
  std::string underCursor() const;

  // Pasted text made fit for one line, valid UTF-8: line breaks within it
  // become one space, those at its ends go, other control characters are
  // dropped, and a byte that is not UTF-8 is read as Latin-1.
  static std::string pasted(std::string_view text);
  // The columns a terminal gives the text.
  static std::size_t columns(std::string_view utf8);

 private:
  std::string shown(std::string s) const { return secret_ ? std::string() : s; }
  std::size_t next(std::size_t at) const;
  std::size_t previous(std::size_t at) const;
  std::size_t wordStartBefore(std::size_t at) const;
  std::size_t wordEndAfter(std::size_t at) const;
  // Moves the cursor to `to`, on the screen too.
  std::string moveTo(std::size_t to);
  // Removes text_[from, to) and shows the line from `from` again.
  std::string removeRange(std::size_t from, std::size_t to);

  bool secret_;
  std::string text_;
  std::size_t cursor_ = 0;  // a byte offset at a character's start
};

}  // namespace orv::shell
