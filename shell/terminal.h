#pragma once
// The terminal the program runs in: raw key input while it plays, with the
// kitty keyboard protocol (press, repeat and release events) and focus
// reports asked for where the terminal offers them, bracketed paste on, and
// everything put back as it was when the object goes. A form's line is
// edited here (LineEdit): typed and pasted characters, the cursor keys,
// Backspace, Delete and Ctrl+U, Enter to end it, Escape or Ctrl+D on an
// empty line to cancel, and no limit to its length. The quit character
// (Ctrl+\) never ends the program from a line.

#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::shell {

class Terminal {
 public:
  // `in` and `out` are the input and output descriptors; nothing changes
  // when `in` is not a terminal (keys piped in).
  Terminal(int in, int out);
  ~Terminal();
  Terminal(Terminal const&) = delete;
  Terminal& operator=(Terminal const&) = delete;

  // Writes the prompt and reads one line, echoed unless secret. nullopt when
  // the player pressed Escape (or Ctrl+D on an empty line), at the end of
  // input, or as soon as `interrupt` becomes readable.
  std::optional<std::string> readLine(std::string_view prompt, bool secret, int interrupt);

  // How a line being typed speaks the character the cursor comes to.
  struct LineVoice {
    std::function<void(std::string const&)> say;
    std::string space;  // said for a space
    std::string end;    // said at the end of the line
  };
  void setLineVoice(LineVoice voice) { voice_ = std::move(voice); }

  // True when `in` is a terminal in raw mode (not keys piped in).
  bool isTerminal() const { return tty_; }

  // Puts the terminal of the live Terminal object back as it was found,
  // from a signal handler: async-signal-safe, for a way out that hangs.
  static void restoreFromSignal();

 private:
  void enterKeys();
  void leaveKeys();
  void write(std::string_view bytes);
  // Waits up to timeoutMs (-1: no limit) for input; false on a timeout, an
  // error, or `interrupt` readable (then `interrupted` is set).
  bool waitForInput(int interrupt, int timeoutMs, bool& interrupted);

  int in_;
  int out_;
  LineVoice voice_;
  bool tty_ = false;       // `in` is a terminal whose settings were saved
  bool control_ = false;   // `out` is a terminal that takes our requests
  termios saved_{};
};

}  // namespace orv::shell
