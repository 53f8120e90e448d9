#include "line_edit.h"

#include <utf8proc.h>

#include <vector>

#include "base/utf8.h"

namespace orv::shell {

namespace {

// The code point at `at`, and its length; a byte that starts no UTF-8 is
// one of its own (the line holds valid UTF-8, so only in theory).
char32_t decode(std::string_view s, std::size_t at, std::size_t* length = nullptr) {
  utf8::Step const step = utf8::next(s, at);
  if (length) *length = step.length;
  return step.valid ? step.value : U'\ufffd';
}

// Calls `each(start, end)` for every user-perceived character of the text
// (a grapheme cluster: a letter with its marks, an emoji sequence joined
// by zero-width joiners, a flag's two letters) until it answers false.
template <class Each>
void characters(std::string_view s, Each each) {
  utf8proc_int32_t state = 0;
  char32_t before = 0;
  std::size_t start = 0;
  for (std::size_t at = 0, len = 0; at < s.size(); at += len) {
    char32_t const c = decode(s, at, &len);
    if (at > 0 && utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before),
                                                   static_cast<utf8proc_int32_t>(c), &state)) {
      if (!each(start, at)) return;
      start = at;
    }
    before = c;
  }
  if (start < s.size()) each(start, s.size());
}

bool regionalIndicator(char32_t c) { return c >= 0x1f1e6 && c <= 0x1f1ff; }

// The columns of one character as terminals that draw grapheme clusters
// count them: those of its first code point, two for a flag and for an
// emoji asked for in emoji presentation (U+FE0F).
int width(std::string_view character) {
  std::size_t len = 0;
  char32_t const first = decode(character, 0, &len);
  int const w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(first));
  if (len == character.size()) return w;
  if (regionalIndicator(first) || character.find("\xef\xb8\x8f") != std::string_view::npos) return 2;
  return w;
}

bool wordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c != 0xa0 && c != 0x3000;
}

std::string back(std::size_t n) { return std::string(n, '\b'); }

}  // namespace

std::size_t LineEdit::columns(std::string_view s) {
  std::size_t n = 0;
  characters(s, [&](std::size_t from, std::size_t to) {
    n += static_cast<std::size_t>(width(s.substr(from, to - from)));
    return true;
  });
  return n;
}

std::size_t LineEdit::next(std::size_t at) const {
  std::size_t end = text_.size();
  characters(text_, [&](std::size_t, std::size_t to) {
    if (to <= at) return true;
    end = to;
    return false;
  });
  return end;
}

std::size_t LineEdit::previous(std::size_t at) const {
  std::size_t start = 0;
  characters(text_, [&](std::size_t from, std::size_t) {
    if (from >= at) return false;
    start = from;
    return true;
  });
  return start;
}

std::size_t LineEdit::wordStartBefore(std::size_t at) const {
  std::vector<std::size_t> starts;
  characters(text_, [&](std::size_t from, std::size_t) {
    if (from >= at) return false;
    starts.push_back(from);
    return true;
  });
  // Back over what is no word, then over the word.
  for (bool const inWord : {false, true}) {
    while (!starts.empty() && wordCharacter(decode(text_, starts.back())) == inWord) {
      at = starts.back();
      starts.pop_back();
    }
  }
  return at;
}

std::size_t LineEdit::wordEndAfter(std::size_t at) const {
  // Over what is no word, then over the word.
  bool inWord = false;
  std::size_t end = at;
  characters(text_, [&](std::size_t from, std::size_t to) {
    if (from < at) return true;
    bool const word = wordCharacter(decode(text_, from));
    if (inWord && !word) return false;
    inWord = word;
    end = to;
    return true;
  });
  return end;
}

std::string LineEdit::moveTo(std::size_t to) {
  std::size_t const from = cursor_;
  cursor_ = to;
  if (to < from) return shown(back(columns(std::string_view(text_).substr(to, from - to))));
  return shown(text_.substr(from, to - from));  // written again, the cursor moves on
}

std::string LineEdit::removeRange(std::size_t from, std::size_t to) {
  if (from >= to) return {};
  std::string out = moveTo(from);
  std::size_t const gone = columns(std::string_view(text_).substr(from, to - from));
  text_.erase(from, to - from);
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  return out + shown(std::string(tail) + std::string(gone, ' ') + back(columns(tail) + gone));
}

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

std::string LineEdit::shownAgain() const {
  return shown(text_ + back(columns(std::string_view(text_).substr(cursor_))));
}

std::string LineEdit::underCursor() const { return text_.substr(cursor_, next(cursor_) - cursor_); }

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
      utf8::append(out, b);  // Latin-1's control characters are dropped
    }
    i += c.length;
  }
  return out;
}

}  // namespace orv::shell
