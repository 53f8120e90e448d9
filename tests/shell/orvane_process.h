#pragma once
// The real orvane program in a pseudo-terminal, for the tests that play it
// as a person would: keys typed in, the printed speech read back.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orv::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the program may print nothing while a wait goes on. Sanitizer
// builds start slowly; a healthy run answers far sooner.
inline constexpr auto kPatience = 20s;
// A wait ends after this many times its patience even while the program
// goes on printing other things.
inline constexpr int kPatiences = 4;

// The phrase as the program will say it, from the same resources.
std::string phrase(char const* key);
// The text of a phrase up to its first placeholder.
std::string before(char const* key);

// This build tree's orvane.
std::filesystem::path const& orvaneProgram();

class Orvane {
 public:
  // The program is the build tree's orvane unless another (an installed
  // copy) is named.
  explicit Orvane(std::filesystem::path const& home, std::vector<std::string> args = {"--no-speech-dispatcher"},
                  std::vector<std::string> extraEnv = {}, std::filesystem::path const& program = orvaneProgram());
  ~Orvane();
  Orvane(Orvane const&) = delete;
  Orvane& operator=(Orvane const&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // True once the printed output, after what earlier waits consumed, holds
  // the text; false once the program printed nothing for `patience`, or
  // after kPatiences times it in all. The program paces what it says by the
  // clock (speaking time, sounds), which a busy machine stretches, so the
  // wait lasts as long as the program is still saying something.
  bool waitFor(std::string const& text, Clock::duration patience = kPatience);
  void type(std::string_view keys);
  // The exit status once the program ended by itself, -1 when it did not.
  int waitExit();
  void signal(int number);
  void hangUp();
  termios terminalSettings() const;
  std::string const& output() const { return output_; }

 private:
  bool readSome(Clock::time_point deadline);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int status_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEscape = "\x1b";
// What the program asks of the terminal at start (kitty keys, focus
// reports, bracketed paste) and takes back on the way out.
inline constexpr std::string_view kKeysOn = "\x1b[>15u\x1b[?u\x1b[?1004h\x1b[?2004h";
inline constexpr std::string_view kKeysOff = "\x1b[?2004l\x1b[?1004l\x1b[<u";

// One spoken text, printed as a line of its own.
std::string said(char const* key);

// Past the welcome (a key cuts it short) into the main menu.
void reachMainMenu(Orvane& orvane);

}  // namespace orv::test
