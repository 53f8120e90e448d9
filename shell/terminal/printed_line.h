#pragma once
// Every text the program speaks is also printed, one text to a line, so
// that a terminal screen reader or a log can follow.

#include <string>
#include <string_view>

namespace orv::shell {

// The text as one harmless line: line breaks, tabs, NUL and every other
// control character (which could move the cursor or command the terminal,
// and a chat message may carry them), every format character but the two
// joiners (bidirectional overrides, isolates and marks, which reorder what
// follows), and the line and paragraph separators become spaces; broken
// UTF-8 becomes U+FFFD.
std::string printable(std::string_view text);

// Writes printable(text) and a line break to standard output.
void printLine(std::string_view text);

// The terminal bell.
void ringBell();

}  // namespace orv::shell
