#pragma once
// The debug log: "debug.txt" in the data folder, emptied at each start.
// Any thread may write; each call is one whole line
// "%9.3f [%04zx] text" (seconds since program start, thread tag).

#include <cstdint>
#include <string>

namespace orv::log {

// Opens (truncating) dataDir()/"debug.txt"; a failure leaves the log closed.
// Only a regular file is written, and opening never blocks: a pipe, a
// device, a folder or a link of that name is left as it is.
void open();
// Why the last open() found no log to write, in a few words ("not a regular
// file", "a link", the system's words); "" when it opened, or when the data
// folder itself is missing.
std::string refusal();
// Appends one line and flushes; does nothing while the log is closed. Text
// from outside (station names, chat, names) may hold anything: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 are written as
// "\xNN" (a C1 character as "\u00NN"), so that one call stays one line and
// reading the file in a terminal runs nothing.
void write(std::string const& text);

// True while the log is open (debug.txt could be made).
bool isOpen();
// How many lines could not be written since the log was opened (a full
// disk): a caller that tells the player "the reason is in debug.txt" checks
// that its reason was not among them.
std::uint64_t linesLost();

// open() on a file already open, which the log takes over (-1: closed): for
// tests that make every write fail.
void openOn(int fd);

// Lines written from now on wait in memory until `header` comes, which
// writes its text as the file's first line, then the waiting lines, and
// ends the wait. For a header that can only be made once the program is
// built, while building already logs.
void holdForHeader();
void header(std::string const& text);

// The prefix of a line, exposed for tests: "%9.3f [%04zx] ".
std::string prefix(double seconds, std::size_t threadTag);

}  // namespace orv::log
