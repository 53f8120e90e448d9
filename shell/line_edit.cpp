#include "line_edit.h"

namespace orv::shell {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

std::size_t columns(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

std::string back(std::size_t n) { return std::string(n, '\b'); }

}  // namespace

std::size_t LineEdit::next(std::size_t at) const {
  if (at < text_.size()) ++at;
  while (at < text_.size() && continuation(text_[at])) ++at;
  return at;
}

std::size_t LineEdit::previous(std::size_t at) const {
  if (at > 0) --at;
  while (at > 0 && continuation(text_[at])) --at;
  return at;
}

std::string LineEdit::insert(std::string_view utf8) {
  text_.insert(cursor_, utf8);
  cursor_ += utf8.size();
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  return shown(std::string(utf8) + std::string(tail) + back(columns(tail)));
}

std::string LineEdit::backspace() {
  if (cursor_ == 0) return {};
  std::size_t const from = previous(cursor_);
  text_.erase(from, cursor_ - from);
  cursor_ = from;
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  return shown("\b" + std::string(tail) + " " + back(columns(tail) + 1));
}

std::string LineEdit::erase() {
  if (cursor_ == text_.size()) return {};
  text_.erase(cursor_, next(cursor_) - cursor_);
  std::string_view const tail = std::string_view(text_).substr(cursor_);
  return shown(std::string(tail) + " " + back(columns(tail) + 1));
}

std::string LineEdit::eraseToStart() {
  std::size_t const gone = columns(std::string_view(text_).substr(0, cursor_));
  if (gone == 0) return {};
  text_.erase(0, cursor_);
  cursor_ = 0;
  std::size_t const kept = columns(text_);
  return shown(back(gone) + text_ + std::string(gone, ' ') + back(gone + kept));
}

std::string LineEdit::left() {
  if (cursor_ == 0) return {};
  cursor_ = previous(cursor_);
  return shown("\b");
}

std::string LineEdit::right() {
  if (cursor_ == text_.size()) return {};
  std::size_t const to = next(cursor_);
  std::string const passed = text_.substr(cursor_, to - cursor_);  // written again, the cursor moves on
  cursor_ = to;
  return shown(passed);
}

std::string LineEdit::home() {
  std::size_t const n = columns(std::string_view(text_).substr(0, cursor_));
  cursor_ = 0;
  return shown(back(n));
}

std::string LineEdit::end() {
  std::string const tail = text_.substr(cursor_);
  cursor_ = text_.size();
  return shown(tail);
}

std::string LineEdit::underCursor() const { return text_.substr(cursor_, next(cursor_) - cursor_); }

std::string LineEdit::pasted(std::string_view text) {
  std::string out;
  bool lineBreak = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      lineBreak = !out.empty();
      continue;
    }
    auto const b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t') continue;
    if (b == 0x7f) continue;
    if (lineBreak) out += ' ';
    lineBreak = false;
    out += c == '\t' ? ' ' : c;
  }
  return out;
}

}  // namespace orv::shell
