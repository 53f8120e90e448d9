#pragma once
// The keys of one typed line, event by event, as the terminal's key input
// delivers them: what each does to the line (LineEdit), when the line ends
// and how. The key that opened the line (an Enter held on the menu line
// that asked for it) may still be held: its repeats and its release are
// not the line's. Escape alone cancels; readline's word keys move and
// delete by words, and any other Alt key types nothing. A paste goes in at
// the cursor; one with a line break or a tab ends the line at it, and the
// rest is left for the next line (a form's next field).

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "key_reader.h"
#include "line_edit.h"

namespace orv::shell {

class TypedLine {
 public:
  // `onPlace` hears the character the cursor moved to ("" at the end of the
  // line) when a key moved it without changing the text; `onChange` hears
  // the text before and after a key or paste that changed it. Neither for a
  // secret line.
  using Change = std::function<void(std::string const& before, std::string const& after)>;
  TypedLine(bool secret, std::optional<KeyEvent> opener, std::function<void(std::string const&)> onPlace = {},
            Change onChange = {});

  // Takes one event and answers the bytes that show what it did.
  std::string take(TermEvent const& e);
  bool done() const { return done_; }
  // The line, when it ended with Enter (or a paste's line break).
  std::optional<std::string> const& result() const { return result_; }
  // True when Escape cancelled it.
  bool escaped() const { return escaped_; }
  // What a paste left for the next line, taken once.
  std::optional<TermEvent> takeLeftOver() { return std::exchange(leftOver_, std::nullopt); }
  std::string const& text() const { return edit_.text(); }
  // Moves the cursor to the end of the line; the bytes that show it.
  std::string cursorToEnd() { return edit_.end(); }
  // The bytes that show the line again after its prompt.
  std::string shownAgain() const { return edit_.shownAgain(); }

 private:
  void finish(bool ok);
  void place() { moved_ = true; }
  std::string apply(TermEvent const& e);
  std::string typed(KeyEvent const& k);

  bool secret_;
  LineEdit edit_;
  std::optional<KeyEvent> opener_;
  std::function<void(std::string const&)> onPlace_;
  Change onChange_;
  bool moved_ = false;  // the last key moved the cursor
  bool done_ = false;
  bool escaped_ = false;
  std::optional<std::string> result_;
  std::optional<TermEvent> leftOver_;
};

}  // namespace orv::shell
