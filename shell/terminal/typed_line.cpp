#include "typed_line.h"

#include <utility>

#include "base/utf8.h"

namespace orv::shell {

namespace {

// Where a paste goes on to the next line: its first line break or tab with
// text before and after it; npos when the whole paste is for this line.
std::size_t pasteBreak(std::string_view text) {
  std::size_t const start = text.find_first_not_of("\r\n\t");
  if (start == std::string_view::npos) return start;
  std::size_t const at = text.find_first_of("\r\n\t", start);
  if (at == std::string_view::npos) return at;
  return LineEdit::pasted(text.substr(at)).empty() ? std::string_view::npos : at;
}

}  // namespace

TypedLine::TypedLine(bool secret, std::optional<KeyEvent> opener, std::function<void(std::string const&)> onPlace,
                     Change onChange)
    : secret_(secret), edit_(secret), opener_(opener), onPlace_(std::move(onPlace)), onChange_(std::move(onChange)) {}

void TypedLine::finish(bool ok) {
  done_ = true;
  if (ok) result_ = edit_.text();
}

std::string TypedLine::take(TermEvent const& e) {
  if (done_) return {};
  std::string const before = secret_ ? std::string() : edit_.text();
  moved_ = false;
  std::string echo = apply(e);
  if (secret_) return echo;
  // What changed is said, as the window says it; a move alone, where it came.
  if (edit_.text() != before) {
    if (onChange_) onChange_(before, edit_.text());
  } else if (moved_ && onPlace_) {
    onPlace_(edit_.underCursor());
  }
  return echo;
}

std::string TypedLine::apply(TermEvent const& e) {
  if (e.type == TermEvent::Type::Paste) {
    opener_.reset();
    std::size_t const cut = pasteBreak(e.text);
    std::string echo = edit_.insert(LineEdit::pasted(std::string_view(e.text).substr(0, cut)));
    if (cut != std::string::npos) {
      std::size_t from = cut + 1;
      if (e.text[cut] == '\r' && from < e.text.size() && e.text[from] == '\n') ++from;
      TermEvent rest = e;
      rest.text = e.text.substr(from);
      leftOver_ = std::move(rest);
      finish(true);
    }
    return echo;
  }
  if (e.type != TermEvent::Type::Key) return {};
  KeyEvent const& k = e.key;
  if (opener_ && sameKey(*opener_, k) && k.kind != KeyKind::Press) return {};  // the opener, still held
  opener_.reset();
  if (k.kind == KeyKind::Release) return {};
  unsigned const mods = k.mods & ~mod::Shift;
  if (k.key == Key::Escape && mods == 0) {
    escaped_ = true;
    finish(false);
    return {};
  }
  std::string echo;
  if (mods == mod::Alt) {
    // readline's word keys; any other Alt key types nothing.
    if (k.key == Key::Backspace) return edit_.eraseWordBefore();
    if (k.key != Key::Char) return {};
    if (k.code == U'b') echo = edit_.wordLeft();
    else if (k.code == U'f') echo = edit_.wordRight();
    else if (k.code == U'd') echo = edit_.eraseWordAfter();
    else return {};
    place();
    return echo;
  }
  if (mods & ~mod::Ctrl) return {};
  bool const ctrl = mods == mod::Ctrl;
  switch (k.key) {
    case Key::Enter: finish(true); return {};
    case Key::Backspace: return ctrl ? edit_.eraseWordBefore() : edit_.backspace();
    case Key::Delete: echo = edit_.erase(); break;
    case Key::Left: echo = ctrl ? edit_.wordLeft() : edit_.left(); break;
    case Key::Right: echo = ctrl ? edit_.wordRight() : edit_.right(); break;
    case Key::Home: echo = edit_.home(); break;
    case Key::End: echo = edit_.end(); break;
    case Key::Char:
      if (!ctrl) return typed(k);
      if (k.code == U'u') return edit_.eraseToStart();
      if (k.code == U'w') return edit_.eraseWordBefore();
      if (k.code == U'j') finish(true);  // a line feed ends the line, as Enter
      // Ctrl+D on an empty line: the end of input, as before.
      if (k.code == U'd' && edit_.text().empty()) finish(false);
      return {};
    default: return {};  // other keys type nothing
  }
  place();
  return echo;
}

std::string TypedLine::typed(KeyEvent const& k) {
  std::string text;
  utf8::append(text, (k.mods & mod::Shift) && k.code >= U'a' && k.code <= U'z' ? k.code - 32 : k.code);
  return edit_.insert(text);
}

}  // namespace orv::shell
