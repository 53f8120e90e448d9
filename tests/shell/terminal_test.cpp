#include "terminal.h"

#include "key_input.h"
#include "signal_child.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orv::shell {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the program's side (`slave`) and the keyboard and
// screen's side (`master`).
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }

  termios settings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave, &t), 0);
    return t;
  }

  // What the program wrote, until `until` shows up or `patience` passes.
  std::string screen(std::string const& until = "", std::chrono::milliseconds patience = 1s) {
    std::string out;
    auto const deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!until.empty() && out.find(until) != std::string::npos) break;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) {
        if (until.empty()) break;
        continue;
      }
      char bytes[256];
      ssize_t const n = ::read(master, bytes, sizeof bytes);
      if (n <= 0) break;
      out.append(bytes, static_cast<std::size_t>(n));
    }
    return out;
  }

  // Types once the prompt is on the screen, as a person would.
  std::thread typeAfter(std::string prompt, std::string keys) {
    return std::thread([this, prompt, keys] {
      shown = screen(prompt);
      ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    });
  }

  std::string shown;
};

TEST(Terminal, TakesKeysOneByOneAndPutsTheTerminalBack) {
  Pty pty;
  termios const before = pty.settings();
  {
    Terminal terminal(pty.slave, pty.slave);
    termios const playing = pty.settings();
    EXPECT_FALSE(playing.c_lflag & ICANON);
    EXPECT_FALSE(playing.c_lflag & ECHO);
    EXPECT_FALSE(playing.c_lflag & ISIG);  // Ctrl+C arrives as a key
    EXPECT_TRUE(playing.c_oflag & OPOST);  // a printed line break still starts a new line
    EXPECT_EQ(pty.screen(), "\x1b[>15u\x1b[?u\x1b[?1004h\x1b[?2004h");
  }
  termios const after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(pty.screen(), "\x1b[?2004l\x1b[?1004l\x1b[<u");
}

TEST(Terminal, ReadsALineWithItsEditingAndEcho) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  std::thread player = pty.typeAfter("Name: ", "annx\x7f\n");  // x, then erased
  std::optional<std::string> const line = terminal.readLine("Name: ", false, -1);
  player.join();
  EXPECT_EQ(line, "ann");
  // The keyboard protocol is off while typing (bracketed paste stays on)
  // and on again afterwards.
  EXPECT_EQ(pty.shown, "\x1b[?1004l\x1b[<uName: ");
  EXPECT_NE(pty.screen("\x1b[?1004h").find("ann"), std::string::npos);
  EXPECT_FALSE(pty.settings().c_lflag & ICANON);
}

TEST(Terminal, EscapeCancelsTheLineAloneOrWhileTyping) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  for (std::string keys : {"\x1b", "half\x1b"}) {
    std::thread player = pty.typeAfter("Name: ", keys);
    EXPECT_EQ(terminal.readLine("Name: ", false, -1), std::nullopt) << keys;
    player.join();
  }
  // Up, Down, Tab and function keys type nothing and cancel nothing.
  std::thread player = pty.typeAfter("Name: ", "a\x1b[Ab\x1bOPc\x1b[15~\t\x1b[B\r");
  EXPECT_EQ(terminal.readLine("Name: ", false, -1), "abc");
  player.join();
}

TEST(Terminal, EditsTheLineAsAShellDoesAndSaysWhereTheCursorIs) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  std::vector<std::string> heard;
  terminal.setLineVoice({[&](std::string const& text) { heard.push_back(text); }, "space", "blank"});
  pty.screen();
  struct Case {
    char const* keys;
    char const* line;
    std::vector<std::string> heard;
  };
  // Each character typed is said, and what a removal took; a move alone
  // says where the cursor came.
  Case const cases[] = {
      {"hous\x1b[D\x1b[Dx\r", "hoxus", {"h", "o", "u", "s", "s", "u", "x"}},  // Left, Left
      {"hous\x1b[H\x1b[C\x1b[3~\r", "hus", {"h", "o", "u", "s", "h", "o", "o"}},  // Home, Right, Delete
      {"ab c\x1bOH\x1b[C\x1b[C\x1b[F!\r", "ab c!", {"a", "b", "space", "c", "a", "b", "space", "blank", "!"}},  // End
      {"\xc3\xa9t\xc3\xa9\x1b[D\x1b[D\x7f\r", "t\xc3\xa9",
       {"\xc3\xa9", "t", "\xc3\xa9", "\xc3\xa9", "t", "\xc3\xa9"}},  // Backspace
      {"abc\x1b[D\x15\r", "c", {"a", "b", "c", "c", "ab"}},               // Ctrl+U: all before the cursor
      {"ab\x1b[D\x1b[D\x1b[D\x1b[C\x1b[C\x1b[C\r", "ab", {"a", "b", "b", "a", "a", "b", "blank", "blank"}},
      // readline's word keys: Alt+B, Alt+F, Alt+D, Alt+Backspace, Ctrl+W;
      // any other Alt key types nothing and cancels nothing.
      {"one two\x1b" "b\x1b" "d\r", "one ", {"o", "n", "e", "space", "t", "w", "o", "t", "two"}},
      {"one two\x1b" "b\x1b" "b\x1b" "f\r", "one two", {"o", "n", "e", "space", "t", "w", "o", "t", "o", "space"}},
      {"one two\x1b\x7f\r", "one ", {"o", "n", "e", "space", "t", "w", "o", "two"}},
      {"one two\x17\r", "one ", {"o", "n", "e", "space", "t", "w", "o", "two"}},
      {"a\x1bxb\x1b.\r", "ab", {"a", "b"}},
      // A wide character and one with a combining mark are one character.
      {"\xe6\x97\xa5\xe6\x9c\xac\x1b[Dx\r", "\xe6\x97\xa5x\xe6\x9c\xac",
       {"\xe6\x97\xa5", "\xe6\x9c\xac", "\xe6\x9c\xac", "x"}},
      {"ae\xcc\x81\x1b[D\x7f\r", "e\xcc\x81", {"a", "e", "e\xcc\x81", "e\xcc\x81", "a"}},
  };
  for (Case const& c : cases) {
    heard.clear();
    std::thread player = pty.typeAfter("Word: ", c.keys);
    EXPECT_EQ(terminal.readLine("Word: ", false, -1), c.line) << c.keys;
    player.join();
    EXPECT_EQ(heard, c.heard) << c.keys;
  }
  // What the screen shows follows the text: "hxous" typed as hous, Left
  // three times, x, then the rest written again and the cursor put back.
  std::thread player = pty.typeAfter("Word: ", "hous\x1b[D\x1b[D\x1b[Dx\r");
  EXPECT_EQ(terminal.readLine("Word: ", false, -1), "hxous");
  player.join();
  EXPECT_NE(pty.screen("\x1b[?1004h").find("hous\b\b\bxous\b\b\b"), std::string::npos);
  // Wide characters move the cursor by their two columns: "日本語", Left,
  // Left, x shows 日x本語.
  player = pty.typeAfter("Word: ", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\x1b[D\x1b[Dx\r");
  EXPECT_EQ(terminal.readLine("Word: ", false, -1), "\xe6\x97\xa5x\xe6\x9c\xac\xe8\xaa\x9e");
  player.join();
  EXPECT_NE(pty.screen("\x1b[?1004h").find("\xe8\xaa\x9e\b\b\b\bx\xe6\x9c\xac\xe8\xaa\x9e\b\b\b\b"),
            std::string::npos);
  // A line ends with the cursor at its end, wherever it was: what is
  // printed next starts below the whole line.
  player = pty.typeAfter("Word: ", "abc\x1b[H\r");
  EXPECT_EQ(terminal.readLine("Word: ", false, -1), "abc");
  player.join();
  EXPECT_NE(pty.screen("\x1b[?1004h").find("abc\b\b\babc\r\n"), std::string::npos);
  // A secret line says nothing of what it holds.
  heard.clear();
  player = pty.typeAfter("Password: ", "pw\x1b[D\x1b[3~\r");
  EXPECT_EQ(terminal.readLine("Password: ", true, -1), "p");
  player.join();
  EXPECT_TRUE(heard.empty());
}

TEST(Terminal, APasteFillsTheLineUpToItsBreakAndTheRestGoesToTheNext) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  KeyInput keys;
  keys.setTimed(false);
  // A name and a password pasted at once, with a tab or a line break
  // between: the name ends its line, the password fills the next, unshown.
  for (std::string const between : {"\t", "\r\n", "\n"}) {
    std::thread player = pty.typeAfter("Name: ", "\x1b[200~ann" + between + "hunter2\x1b[201~\r");
    EXPECT_EQ(terminal.readLine("Name: ", false, -1, keys), "ann");
    player.join();
    EXPECT_EQ(terminal.readLine("Password: ", true, -1, keys), "hunter2");
    EXPECT_EQ(pty.screen("Password: ").find("hunter2"), std::string::npos);
  }
  // Line breaks at its ends end nothing: Enter sends it.
  std::thread player = pty.typeAfter("Letter: ", "\x1b[200~\r\na\r\n\x1b[201~\r");
  EXPECT_EQ(terminal.readLine("Letter: ", false, -1, keys), "a");
  player.join();
  pollfd p{pty.slave, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 50), 0) << "nothing left to read";
  EXPECT_FALSE(keys.due()) << "nothing left for the game";
  // Pasted in the middle of what is typed, control characters dropped, and
  // bytes that are no UTF-8 read as Latin-1.
  player = pty.typeAfter("Note: ", "ad\x1b[D\x1b[200~b\x01" "c\xe9\x1b[201~\r");
  EXPECT_EQ(terminal.readLine("Note: ", false, -1), "abc\u00e9d");
  player.join();
}

TEST(Terminal, TheQuitCharacterKillsNothingWhileALineIsTyped) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  cc_t quit = 0;
  tcflag_t lflag = 0;
  std::thread player([&] {
    pty.screen("Station: ");
    termios const typing = pty.settings();
    quit = typing.c_cc[VQUIT];
    lflag = typing.c_lflag;
    ASSERT_EQ(::write(pty.master, "a\x1c\r", 3), 3);  // Ctrl+\ among the keys
  });
  EXPECT_EQ(terminal.readLine("Station: ", false, -1), "a");
  player.join();
  EXPECT_TRUE(lflag & ISIG) << "Ctrl+C still quits";
  EXPECT_EQ(quit, _POSIX_VDISABLE);
}

TEST(Terminal, ReadsALineLongerThanTheTerminalsOwnLimitWhole) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  std::string text;
  for (int i = 0; i < 6000; ++i) text += static_cast<char>('a' + i % 26);
  std::string typed = text + "\r";
  std::thread player([&] {
    pty.screen("Note: ");
    // As a paste arrives: in pieces, faster than it is read.
    for (std::size_t at = 0; at < typed.size(); at += 1000) {
      std::string_view const piece = std::string_view(typed).substr(at, 1000);
      ASSERT_EQ(::write(pty.master, piece.data(), piece.size()), ssize_t(piece.size()));
      pty.screen();  // the echo, so that the terminal never blocks
    }
  });
  EXPECT_EQ(terminal.readLine("Note: ", false, -1), text);
  player.join();
}

TEST(Terminal, ASecretLineIsNotEchoed) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  std::thread player = pty.typeAfter("Password: ", "hunter2\n");
  EXPECT_EQ(terminal.readLine("Password: ", true, -1), "hunter2");
  player.join();
  EXPECT_EQ(pty.screen("\x1b[?1004h").find("hunter2"), std::string::npos);
}

TEST(Terminal, AStopPutsTheTerminalBackAndContinuingSetsItUpAgain) {
  Pty pty;
  termios const before = pty.settings();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t const child = test::startSignalChild({"stops", std::to_string(pty.slave), std::to_string(ready[1])});
  ASSERT_GT(child, 0);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  termios const playing = pty.settings();
  ASSERT_FALSE(playing.c_lflag & ICANON);
  pty.screen();

  // Stopped from outside: the terminal is put back before it stops.
  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
  EXPECT_NE(pty.screen().find("\x1b[?2004l"), std::string::npos);

  // Continued (`fg`): keys one by one again, and the terminal's modes.
  ::kill(child, SIGCONT);
  EXPECT_NE(pty.screen("\x1b[?2004h").find("\x1b[>15u"), std::string::npos);
  EXPECT_EQ(pty.settings().c_lflag, playing.c_lflag);
  // The game loop learns of the continue, so the stopped time is not played.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');

  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A child process that types a line on the pseudo-terminal, as the program
// does, in a job of its own under this process (a shell's job, which a stop
// stops) or in a session of its own (an orphaned process group, where the
// system drops a stop). It tells through a pipe what it said, one text to
// a line, and the line it read.
struct LineInChild {
  Pty& pty;
  pid_t pid = -1;
  int report[2] = {-1, -1};

  LineInChild(Pty& p, bool orphaned) : pty(p) {
    EXPECT_EQ(::pipe(report), 0);
    pid = test::startSignalChild(
        {"line", orphaned ? "orphan" : "job", std::to_string(pty.slave), std::to_string(report[1])});
    EXPECT_GT(pid, 0);
    // Its prompt, once the program has started (slowly in a sanitizer build).
    EXPECT_NE(pty.screen("Name: ", 20s).find("Name: "), std::string::npos);
  }
  ~LineInChild() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
  }

  // The next text told.
  std::string told() {
    std::string text;
    char c;
    while (::read(report[0], &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
};

// Ctrl+Z in a typed line stops the job with the terminal put back; once
// continued (`fg`) the line is in key mode again and shows and says its
// prompt and text, the cursor where it was.
TEST(Terminal, CtrlZStopsALineAndContinuingShowsAndSaysItAgain) {
  Pty pty;
  termios const before = pty.settings();
  LineInChild child(pty, false);
  ASSERT_EQ(::write(pty.master, "abd\x1b[D\x1a", 7), 7);  // Left, then Ctrl+Z
  for (char const* typed : {"a", "b", "d"}) EXPECT_EQ(child.told(), typed);
  EXPECT_EQ(child.told(), "d");  // where Left took the cursor
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid, &status, WUNTRACED), child.pid);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
  EXPECT_NE(pty.screen().find("\x1b[?2004l"), std::string::npos);

  ::kill(child.pid, SIGCONT);
  EXPECT_NE(pty.screen("Name: abd\b").find("\x1b[?2004h\r\x1b[KName: abd\b"), std::string::npos);
  EXPECT_EQ(child.told(), "Name: abd");
  EXPECT_FALSE(pty.settings().c_lflag & ICANON);
  ASSERT_EQ(::write(pty.master, "c\r", 2), 2);
  EXPECT_EQ(child.told(), "c");
  EXPECT_EQ(child.told(), "line: abcd");
}

// Where the system drops the stop, the line is in key mode again at once
// and goes on as it was, nothing said again.
TEST(Terminal, CtrlZWhereTheSystemDropsTheStopKeepsTheLineGoing) {
  Pty pty;
  LineInChild child(pty, true);
  ASSERT_EQ(::write(pty.master, "ab\x1a", 3), 3);
  std::string const shown = pty.screen("\x1b[?2004h");
  EXPECT_NE(shown.find("\x1b[?2004l"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[?2004h"), std::string::npos) << shown;
  EXPECT_FALSE(pty.settings().c_lflag & ICANON);
  ASSERT_EQ(::write(pty.master, "c\r", 2), 2);
  for (char const* typed : {"a", "b", "c"}) EXPECT_EQ(child.told(), typed);
  EXPECT_EQ(child.told(), "line: abc");
}

TEST(Terminal, EndOfInputOrAQuitSignalCancelsTheLine) {
  Pty pty;
  Terminal terminal(pty.slave, pty.slave);
  pty.screen();
  std::thread player = pty.typeAfter("Name: ", "\x04");  // Ctrl+D on an empty line
  EXPECT_EQ(terminal.readLine("Name: ", false, -1), std::nullopt);
  player.join();

  int quit[2];
  ASSERT_EQ(::pipe(quit), 0);
  ASSERT_EQ(::write(quit[1], "q", 1), 1);
  EXPECT_EQ(terminal.readLine("Name: ", false, quit[0]), std::nullopt);
  ::close(quit[0]);
  ::close(quit[1]);
}

}  // namespace
}  // namespace orv::shell
