#pragma once
// The terminal the program runs in: raw key input while it plays, with the
// kitty keyboard protocol (press, repeat and release events) and focus
// reports asked for where the terminal offers them, bracketed paste on, and
// everything put back as it was when the object goes. A form's line is
// edited here (LineEdit): typed and pasted characters, the cursor keys,
// readline's word keys, Backspace, Delete, Ctrl+U and Ctrl+W, Enter to end
// it, Escape or Ctrl+D on an empty line to cancel, and no limit to its
// length. The quit character (Ctrl+\) never ends the program from a line.
// Ctrl+Z stops the program as it would a program in line mode, and a
// stop from outside (SIGTSTP) does the same: the terminal is put back
// first and set up again once the program continues (SIGCONT), or at once
// when the system drops the stop (an orphaned process group). Once the
// program continues, a line being typed shows and says its prompt and text
// again.

#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::shell {

class KeyInput;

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
  // input, or as soon as `interrupt` becomes readable. The keys come
  // through `keys`, the game's own: the key in hand when the line opens (the
  // Enter that opened it, held) goes on being told by its timing, and its
  // repeats and release never reach the line; what follows the line's end
  // is left in `keys` for the game. A paste with a line break or a tab fills
  // the line with what comes before it and ends it; the rest is left for
  // the next line (a form's next field).
  std::optional<std::string> readLine(std::string_view prompt, bool secret, int interrupt, KeyInput& keys);
  // The same with keys of its own, untimed.
  std::optional<std::string> readLine(std::string_view prompt, bool secret, int interrupt);
  // True when the last line read was cancelled by Escape.
  bool escaped() const { return escaped_; }

  // How a line being typed speaks what is typed or removed and the
  // character the cursor comes to.
  struct LineVoice {
    std::function<void(std::string const&)> say;
    std::string space;  // said for a space
    std::string end;    // said at the end of the line
  };
  void setLineVoice(LineVoice voice) { voice_ = std::move(voice); }
  // What goes on while a line is typed, called every kLineTick or so
  // however the keys come (the program keeps its connection with it);
  // none: nothing.
  static constexpr std::chrono::milliseconds kLineTick{100};
  void setLineTick(std::function<void()> tick) { tick_ = std::move(tick); }

  // True when `in` is a terminal in raw mode (not keys piped in).
  bool isTerminal() const { return tty_; }

  // Stops the program's job, as Ctrl+Z outside raw mode would.
  void stop();

  // Puts the terminal of the live Terminal object back as it was found,
  // from a signal handler: async-signal-safe, for a way out that hangs.
  static void restoreFromSignal();
  // Sets it up again as the program last had it (keys or a typed line),
  // from a signal handler, once the program continues after a stop.
  static void resumeFromSignal();
  // How many times the program has continued after a stop: the time it
  // stood stopped is no time the player played.
  static unsigned continuedCount();

 private:
  void enterKeys();
  // Puts the terminal in `mode` (keys, or a typed line) and remembers it
  // for a continue after a stop.
  void setMode(termios const& mode, bool typing);
  void leaveKeys();
  void write(std::string_view bytes);
  // Waits up to timeoutMs (-1: no limit) for input, `interrupt` readable
  // or the program continuing after a stop; Nothing on a timeout, Failed on
  // an error.
  enum class Wait { Input, Interrupted, Continued, Nothing, Failed };
  Wait waitForInput(int interrupt, int timeoutMs);

  int in_;
  int out_;
  bool escaped_ = false;
  LineVoice voice_;
  std::function<void()> tick_;
  bool tty_ = false;       // `in` is a terminal whose settings were saved
  bool control_ = false;   // `out` is a terminal that takes our requests
  termios saved_{};
};

}  // namespace orv::shell
