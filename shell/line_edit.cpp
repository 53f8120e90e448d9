/*
 * Edits one line of UTF-8 text and answers each change with the terminal output that makes the
 * screen match: backspaces to go left, text written again to go right, spaces to wipe. The cursor
 * is a byte offset, while the screen is counted in columns. Editing keys choose an offset and
 * leave the work to moveTo() or removeRange(). Outputs must be written in order, as each starts
 * where the one before left the screen's cursor.
 */
#include "line_edit.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

#include "base/utf8.h"

namespace orv::shell {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The code point at `at` of valid UTF-8, and its length.
char32_t decode(std::string_view s, std::size_t at, std::size_t* length = nullptr) {
  auto const b = static_cast<unsigned char>(s[at]);
  std::size_t const len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
  // Keeps the payload bits of the lead byte: for 0xC3 0xA9 the length is 2, the mask 0x1F leaves
  // 3, and the loop makes 0xE9 of it.
  char32_t cp = len == 1 ? b : b & (0xff >> (len + 1));
  for (std::size_t i = 1; i < len && at + i < s.size(); ++i) cp = (cp << 6) | (s[at + i] & 0x3f);
  if (length) *length = len;
  return cp;
}

// Wide characters where the C library cannot tell (no UTF-8 locale).
bool wideByTable(char32_t c) {
  return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f) ||
         (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
         (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
         (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x20000 && c <= 0x3fffd);
}

bool combiningByTable(char32_t c) {
  return (c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
         (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f) ||
         c == 0x200d;
}

// The columns of one character, by the C library's tables in a UTF-8
// locale of this thread only: the program's own locale stays as it is.
int width(char32_t c) {
  // Made once and kept for the program's life; it is null where the C library has no such locale,
  // and the tables below then decide.
  static locale_t const utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 != locale_t{}) {
    locale_t const before = ::uselocale(utf8);
    int const w = ::wcwidth(static_cast<wchar_t>(c));
    ::uselocale(before);
    // wcwidth gives -1 for characters it cannot print or does not know; those go to the tables
    // too.
    if (w >= 0) return w;
  }
  if (combiningByTable(c)) return 0;
  return wideByTable(c) ? 2 : 1;
}

bool wordCharacter(char32_t c) {
  // Beyond ASCII all but two kinds of space count as word characters, so accented letters do not
  // split a word.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c != 0xa0 && c != 0x3000;
}

std::string back(std::size_t n) { return std::string(n, '\b'); }

}  // namespace

std::size_t LineEdit::columns(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0, len = 0; at < s.size(); at += len) n += static_cast<std::size_t>(width(decode(s, at, &len)));
  return n;
}

// An "e" followed by U+0301 is three bytes but one step, so the cursor does not stop between a
// letter and its mark.
std::size_t LineEdit::next(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  std::size_t len = 0;
  decode(text_, at, &len);
  at += len;
  // Its combining marks go with it.
  while (at < text_.size()) {
    char32_t const c = decode(text_, at, &len);
    if (width(c) != 0) break;
    at += len;
  }
  return at;
}

// Skips continuation bytes to reach a character's first byte, and goes on past zero-width
// characters to the one that carries them, or to 0.
std::size_t LineEdit::previous(std::size_t at) const {
  while (at > 0) {
    --at;
    while (at > 0 && continuation(text_[at])) --at;
    if (at == 0 || width(decode(text_, at)) != 0) break;
  }
  return at;
}

// Skips what separates words, then the word itself: from the end of "foo bar  " (9) it goes to 7,
// then to 4.
std::size_t LineEdit::wordStartBefore(std::size_t at) const {
  while (at > 0 && !wordCharacter(decode(text_, previous(at)))) at = previous(at);
  while (at > 0 && wordCharacter(decode(text_, previous(at)))) at = previous(at);
  return at;
}

std::size_t LineEdit::wordEndAfter(std::size_t at) const {
  while (at < text_.size() && !wordCharacter(decode(text_, at))) at = next(at);
  while (at < text_.size() && wordCharacter(decode(text_, at))) at = next(at);
  return at;
}

std::string LineEdit::moveTo(std::size_t to) {
  std::size_t const from = cursor_;
  cursor_ = to;
  // Counted in columns, not bytes: a two-byte "é" takes one backspace, a wide character two.
  if (to < from) return shown(back(columns(std::string_view(text_).substr(to, from - to))));
  return shown(text_.substr(from, to - from));  // written again, the cursor moves on
}

std::string LineEdit::removeRange(std::size_t from, std::size_t to) {
  // Backspace at the start and erase at the end arrive here with an empty range and send nothing.
  if (from >= to) return {};
  // Has to come before the erasure, because moveTo() measures the old text between the two
  // offsets.
  std::string out = moveTo(from);
  std::size_t const gone = columns(std::string_view(text_).substr(from, to - from));
  text_.erase(from, to - from);
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  // Removing "b" from "abc" writes "c", one space over the old "c", and two backspaces to return.
  return out + shown(std::string(tail) + std::string(gone, ' ') + back(columns(tail) + gone));
}

// The bytes must be whole, valid characters: the cursor advances by their number, and decode()
// checks nothing. What stood behind the cursor is written again, then stepped back over.
std::string LineEdit::insert(std::string_view utf8) {
  text_.insert(cursor_, utf8);
  cursor_ += utf8.size();
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  return shown(std::string(utf8) + std::string(tail) + back(columns(tail)));
}

std::string LineEdit::backspace() { return removeRange(previous(cursor_), cursor_); }
std::string LineEdit::erase() { return removeRange(cursor_, next(cursor_)); }
std::string LineEdit::eraseToStart() { return removeRange(0, cursor_); }
std::string LineEdit::eraseWordBefore() { return removeRange(wordStartBefore(cursor_), cursor_); }
std::string LineEdit::eraseWordAfter() { return removeRange(cursor_, wordEndAfter(cursor_)); }
std::string LineEdit::left() { return moveTo(previous(cursor_)); }
std::string LineEdit::right() { return moveTo(next(cursor_)); }
std::string LineEdit::wordLeft() { return moveTo(wordStartBefore(cursor_)); }
std::string LineEdit::wordRight() { return moveTo(wordEndAfter(cursor_)); }
std::string LineEdit::home() { return moveTo(0); }
std::string LineEdit::end() { return moveTo(text_.size()); }

std::string LineEdit::underCursor() const { return text_.substr(cursor_, next(cursor_) - cursor_); }

// Makes a single line of a paste. A run of line breaks becomes one space, set when more text
// follows, so "a\r\n\r\nb" gives "a b" and breaks at either end leave nothing.
std::string LineEdit::pasted(std::string_view text) {
  std::string out;
  bool lineBreak = false;
  for (std::size_t i = 0; i < text.size();) {
    auto const b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') {
      lineBreak = !out.empty();
      ++i;
      continue;
    }
    // Just the control byte goes, not what follows it: an ESC before "[A" leaves "[A" as text.
    if ((b < 0x20 && b != '\t') || b == 0x7f) {
      ++i;
      continue;
    }
    if (lineBreak) out += ' ';
    lineBreak = false;
    if (b == '\t') {
      out += ' ';
      ++i;
      continue;
    }
    // A whole UTF-8 character is kept as it is; any other byte is Latin-1.
    utf8::Step const c = utf8::next(text, i);
    if (c.valid) {
      out.append(text.substr(i, c.length));
    } else if (b >= 0xa0) {
      // A stray 0xE9 becomes "é", two bytes in UTF-8.
      utf8::append(out, b);  // Latin-1's control characters are dropped
    }
    // The length must be at least 1 for an invalid byte too, or the loop would not end.
    i += c.length;
  }
  return out;
}

}  // namespace orv::shell
