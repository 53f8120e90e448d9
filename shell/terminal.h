#pragma once
// The terminal the program runs in: raw key input while it plays, with the
// kitty keyboard protocol (press, repeat and release events) and focus
// reports asked for where the terminal offers them, and everything put back
// as it was when the object goes. A form is read in the terminal's own line
// editing, so that typing works as everywhere else.

#include <termios.h>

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

  // Writes the prompt and reads one line, echoed unless secret. nullopt at
  // the end of input, or as soon as `interrupt` becomes readable.
  std::optional<std::string> readLine(std::string_view prompt, bool secret, int interrupt);

  // Puts the terminal of the live Terminal object back as it was found,
  // from a signal handler: async-signal-safe, for a way out that hangs.
  static void restoreFromSignal();

 private:
  void enterKeys();
  void leaveKeys();
  void write(std::string_view bytes);

  int in_;
  int out_;
  bool tty_ = false;       // `in` is a terminal whose settings were saved
  bool control_ = false;   // `out` is a terminal that takes our requests
  termios saved_{};
};

}  // namespace orv::shell
