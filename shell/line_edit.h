#pragma once
// The text of a typed line and its cursor, edited as a shell edits its
// line: typed and pasted text goes in at the cursor, Left, Right, Home and
// End move it, Backspace removes the character before it, Delete the one
// under it, and Ctrl+U everything before it. Each edit answers the bytes
// that show it on a terminal (nothing for a secret line): the rest of the
// line written again and the cursor moved back with backspaces. A
// character counts as one column.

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
  std::string left();
  std::string right();
  std::string home();
  std::string end();

  std::string const& text() const { return text_; }
  // The character under the cursor; empty at the end of the line.
  std::string underCursor() const;

  // Pasted text made fit for one line: line breaks within it become one
  // space, those at its ends go, other control characters are dropped.
  static std::string pasted(std::string_view text);

 private:
  std::string shown(std::string s) const { return secret_ ? std::string() : s; }
  std::size_t next(std::size_t at) const;
  std::size_t previous(std::size_t at) const;

  bool secret_;
  std::string text_;
  std::size_t cursor_ = 0;  // a byte offset at a character's start
};

}  // namespace orv::shell
