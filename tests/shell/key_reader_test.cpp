/*
 * Checks how KeyReader turns terminal bytes into events by comparing its whole output with
 * expected lists, so a surplus event fails as surely as a wrong one. Bytes go in through feed,
 * which returns what is already certain and holds back an unfinished tail; expire then settles
 * that tail. One-shot tests run both calls through readAll on a fresh reader, while the split-read
 * tests drive a single reader themselves, where the order of feed, pending and expire matters.
 */
#include "key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::shell {
namespace {

// The defaults suit a key told by an escape sequence: a press, no modifiers, not text. base is the
// last parameter but the third member of KeyEvent, so a change to either list must keep the two
// matched.
KeyEvent key(Key k, char32_t code = 0, unsigned mods = 0, KeyKind kind = KeyKind::Press, bool text = false,
             char32_t base = 0) {
  return KeyEvent{k, code, base, mods, kind, text};
}

// For keys that arrive as plain or control bytes, an Alt prefix included. Enter from "\r" is
// expected with the text flag, Enter from "\x1bOM" without it, so the helpers are not
// interchangeable.
KeyEvent text(Key k, char32_t code = 0, unsigned mods = 0) { return key(k, code, mods, KeyKind::Press, true); }

TermEvent ev(KeyEvent k) {
  TermEvent e;
  e.key = k;
  return e;
}

// What expire settles goes after what feed returned, which keeps the order of typing. Without
// expire a trailing "\x1b" would stay held and yield no event.
std::vector<TermEvent> readAll(std::string const& bytes) {
  KeyReader r;
  auto events = r.feed(bytes);
  auto rest = r.expire();
  events.insert(events.end(), rest.begin(), rest.end());
  return events;
}

// The bytes are a std::string because ctrl+space is a zero byte, at which a C string would end.
struct KeyCase {
  char const* name;
  std::string bytes;
  KeyEvent expected;
};

// Every sequence of the table is one key.
TEST(KeyReader, DecodesEachKnownSequenceToItsKey) {
  using namespace mod;
  // The number after the semicolon is one more than a sum of bits, Shift 1, Alt 2, Ctrl 4: 5 gives
  // Ctrl, and 193 is 1 + 64 + 128, lock bits only, so no modifier is left. After a colon, 2 means
  // repeat and 3 release. A kitty key field can hold code, shifted code and base layout code:
  // 38:49:49 is '&' on the key whose base is '1'.
  KeyCase const cases[] = {
      // Plain text and control bytes.
      {"letter", "j", text(Key::Char, 'j')},
      {"capital is shift", "S", text(Key::Char, 's', Shift)},
      {"digit", "7", text(Key::Char, '7')},
      {"symbol", "!", text(Key::Char, '!')},
      {"space", " ", text(Key::Char, ' ')},
      {"utf-8 letter", "\xc3\xa9", text(Key::Char, U'\u00e9')},
      {"carriage return", "\r", text(Key::Enter)},
      {"line feed is ctrl+j", "\n", text(Key::Char, 'j', Ctrl)},
      {"tab", "\t", text(Key::Tab)},
      {"delete byte", "\x7f", text(Key::Backspace)},
      {"backspace byte", "\x08", text(Key::Backspace)},
      {"ctrl+c", "\x03", text(Key::Char, 'c', Ctrl)},
      {"ctrl+space", std::string(1, '\0'), text(Key::Char, ' ', Ctrl)},
      {"lone escape", "\x1b", text(Key::Escape)},
      {"alt+j", "\x1bj", text(Key::Char, 'j', Alt)},
      {"alt+shift+p", "\x1bP", text(Key::Char, 'p', Alt | Shift)},
      {"alt+enter", "\x1b\r", text(Key::Enter, 0, Alt)},
      {"alt+backspace", "\x1b\x7f", text(Key::Backspace, 0, Alt)},
      {"alt+ctrl+h", "\x1b\x08", text(Key::Char, 'h', Alt | Ctrl)},
      {"alt+[ alone", "\x1b[", text(Key::Char, '[', Alt)},
      // xterm and friends.
      {"up", "\x1b[A", key(Key::Up)},
      {"down in cursor key mode", "\x1bOB", key(Key::Down)},
      {"shift+up", "\x1b[1;2A", key(Key::Up, 0, Shift)},
      {"ctrl+left", "\x1b[1;5D", key(Key::Left, 0, Ctrl)},
      {"alt before a sequence", "\x1b\x1b[C", key(Key::Right, 0, Alt)},
      {"home", "\x1b[H", key(Key::Home)},
      {"home, vt", "\x1b[1~", key(Key::Home)},
      {"home, rxvt", "\x1b[7~", key(Key::Home)},
      {"end", "\x1b[F", key(Key::End)},
      {"end, vt", "\x1b[4~", key(Key::End)},
      {"end in cursor key mode", "\x1bOF", key(Key::End)},
      {"forward delete", "\x1b[3~", key(Key::Delete)},
      {"page down", "\x1b[6~", key(Key::PageDown)},
      {"f1", "\x1bOP", key(Key::Function, 1)},
      {"shift+f1", "\x1b[1;2P", key(Key::Function, 1, Shift)},
      {"f1, rxvt", "\x1b[11~", key(Key::Function, 1)},
      {"f1, linux console", "\x1b[[A", key(Key::Function, 1)},
      {"f5, linux console", "\x1b[[E", key(Key::Function, 5)},
      {"f5", "\x1b[15~", key(Key::Function, 5)},
      {"shift+f5", "\x1b[15;2~", key(Key::Function, 5, Shift)},
      {"f6", "\x1b[17~", key(Key::Function, 6)},
      {"f12", "\x1b[24~", key(Key::Function, 12)},
      {"shift+tab", "\x1b[Z", key(Key::Tab, 0, Shift)},
      {"keypad enter", "\x1bOM", key(Key::Enter)},
      {"keypad 5 in application mode", "\x1bOu", key(Key::Char, '5')},
      // The kitty keyboard protocol.
      {"kitty letter", "\x1b[97u", key(Key::Char, 'a')},
      {"kitty shift+a", "\x1b[97;2u", key(Key::Char, 'a', Shift)},
      {"kitty ctrl+c", "\x1b[99;5u", key(Key::Char, 'c', Ctrl)},
      {"kitty locks are dropped", "\x1b[97;193u", key(Key::Char, 'a')},
      {"kitty release", "\x1b[97;1:3u", key(Key::Char, 'a', 0, KeyKind::Release)},
      {"kitty repeat", "\x1b[97;1:2u", key(Key::Char, 'a', 0, KeyKind::Repeat)},
      {"kitty base layout key", "\x1b[1092::97u", key(Key::Char, U'\u0444', 0, KeyKind::Press, false, 'a')},
      {"kitty shifted and base", "\x1b[38:49:49;2u", key(Key::Char, '&', Shift, KeyKind::Press, false, '1')},
      {"kitty escape", "\x1b[27u", key(Key::Escape)},
      {"kitty enter release", "\x1b[13;1:3u", key(Key::Enter, 0, 0, KeyKind::Release)},
      {"kitty backspace", "\x1b[127u", key(Key::Backspace)},
      {"kitty up release", "\x1b[1;1:3A", key(Key::Up, 0, 0, KeyKind::Release)},
      {"kitty shift+f5 repeat", "\x1b[15;2:2~", key(Key::Function, 5, Shift, KeyKind::Repeat)},
      {"kitty f3", "\x1b[13~", key(Key::Function, 3)},
      {"kitty keypad 3", "\x1b[57402u", key(Key::Char, '3')},
      {"kitty keypad enter", "\x1b[57414u", key(Key::Enter)},
      {"kitty left shift", "\x1b[57441;2u", key(Key::LeftShift, 0, Shift)},
      {"kitty right shift release", "\x1b[57447;1:3u", key(Key::RightShift, 0, 0, KeyKind::Release)},
      {"kitty left control", "\x1b[57442;5u", key(Key::LeftControl, 0, Ctrl)},
      {"kitty right alt", "\x1b[57449;3u", key(Key::OtherModifier, 0, Alt)},
      {"kitty f13", "\x1b[57376u", key(Key::Function, 13)},
  };
  for (KeyCase const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAll(c.bytes), std::vector<TermEvent>{ev(c.expected)});
  }
}

TEST(KeyReader, ReportsFocusAndKeyboardFlags) {
  TermEvent in, out, flags;
  in.type = TermEvent::Type::FocusIn;
  out.type = TermEvent::Type::FocusOut;
  flags.type = TermEvent::Type::KeyboardFlags;
  flags.flags = 15;
  // The question mark alone tells a flags reply from a kitty key: "\x1b[?15u" sets flags to 15 and
  // must not come out as a key with code 15.
  EXPECT_EQ(readAll("\x1b[I\x1b[O\x1b[?15u"), (std::vector<TermEvent>{in, out, flags}));
}

TEST(KeyReader, DropsReportsAndSequencesThatAreNoKey) {
  // Device attributes, cursor report of an unknown kind, keypad begin, an
  // unknown tilde key, a private-use code, a sequence with intermediates.
  EXPECT_TRUE(readAll("\x1b[?62;22c\x1b[>1;2m\x1b[E\x1b[99~\x1b[57358u\x1b[1 q").empty());
}

TEST(KeyReader, KeepsKeysApartThatArriveTogether) {
  // B is the final byte of "\x1b[B", so the b after it is a letter of its own.
  EXPECT_EQ(readAll("a\x1b[Bb\r"), (std::vector<TermEvent>{ev(text(Key::Char, 'a')), ev(key(Key::Down)),
                                                           ev(text(Key::Char, 'b')), ev(text(Key::Enter))}));
}

TEST(KeyReader, ReadsALineFeedAsEnterOnlyInKeysPipedIn) {
  KeyReader piped;
  piped.setLineFeedIsCtrlJ(false);
  EXPECT_EQ(piped.feed("\n"), std::vector<TermEvent>{ev(text(Key::Enter))});
  EXPECT_EQ(piped.feed("\r"), std::vector<TermEvent>{ev(text(Key::Enter))});
}

// An empty result from feed can mean that bytes are held, which pending tells. The three reads
// join to "\x1b[1;2B", Shift+Down. No expire may come between them, as it would settle the
// half-read sequence.
TEST(KeyReader, WaitsForTheRestOfASequenceSplitAcrossReads) {
  KeyReader r;
  EXPECT_TRUE(r.feed("\x1b").empty());
  EXPECT_TRUE(r.pending());
  EXPECT_TRUE(r.feed("[1;").empty());
  EXPECT_EQ(r.feed("2B"), std::vector<TermEvent>{ev(key(Key::Down, 0, mod::Shift))});
  EXPECT_FALSE(r.pending());

  EXPECT_TRUE(r.feed("\xe2\x82").empty());  // the first two bytes of the euro sign
  EXPECT_EQ(r.feed("\xac"), std::vector<TermEvent>{ev(text(Key::Char, U'\u20ac'))});
}

// feed cannot tell Escape from the start of a sequence; expire decides, and the waiting before it
// is the caller's part. The second expire shows that the key is given once.
TEST(KeyReader, SettlesALoneEscapeOnlyWhenNothingFollows) {
  KeyReader r;
  EXPECT_TRUE(r.feed("\x1b").empty());
  EXPECT_EQ(r.expire(), std::vector<TermEvent>{ev(text(Key::Escape))});
  EXPECT_FALSE(r.pending());
  EXPECT_TRUE(r.expire().empty());
}

// Only the escape directly before a sequence's own counts as Alt: of the three in "\x1b\x1b\x1b[C"
// the first is a key, the second is Alt and the third opens the sequence for Right.
TEST(KeyReader, ReadsEscapesThatCameTogetherAsThatManyEscapes) {
  // A held Escape read late: no Alt+Escape, whatever the number.
  for (int n : {2, 3, 5}) {
    std::vector<TermEvent> const got = readAll(std::string(static_cast<std::size_t>(n), '\x1b'));
    EXPECT_EQ(got, std::vector<TermEvent>(static_cast<std::size_t>(n), ev(text(Key::Escape)))) << n;
  }
  // Alt before a sequence stays Alt.
  EXPECT_EQ(readAll("\x1b\x1b\x1b[C"), (std::vector<TermEvent>{ev(text(Key::Escape)), ev(key(Key::Right, 0, mod::Alt))}));
}

TEST(KeyReader, ReadsBytesThatAreNoUtf8AsLatin1) {
  // A Latin-1 terminal's letters type what it shows; its control
  // characters, stray continuation bytes among them, and overlong forms and
  // surrogates are no keys.
  EXPECT_EQ(readAll("\xe9t\xe9"), (std::vector<TermEvent>{ev(text(Key::Char, U'\u00e9')), ev(text(Key::Char, 't')),
                                                         ev(text(Key::Char, U'\u00e9'))}));
  EXPECT_EQ(readAll("\xe9"), std::vector<TermEvent>{ev(text(Key::Char, U'\u00e9'))}) << "a lead byte cut off";
  // As UTF-8 these bytes would be the surrogate U+D800, so they are read one by one: ED and A0
  // give U+00ED and U+00A0, and 80 is a control character and gives nothing.
  EXPECT_EQ(readAll("\xed\xa0\x80"), (std::vector<TermEvent>{ev(text(Key::Char, U'\u00ed')),
                                                            ev(text(Key::Char, U'\u00a0'))}));
}

TEST(KeyReader, SkipsBrokenInputAndGoesOn) {
  // A stray continuation byte, a sequence broken off by a control byte, an
  // endless parameter run: each is dropped and the next key still reads.
  EXPECT_EQ(readAll("\x80x"), std::vector<TermEvent>{ev(text(Key::Char, 'x'))});
  // The control byte that breaks off a sequence is still a key itself, so Enter comes out and only
  // "\x1b[12" is lost.
  EXPECT_EQ(readAll("\x1b[12\ry"), (std::vector<TermEvent>{ev(text(Key::Enter)), ev(text(Key::Char, 'y'))}));
  KeyReader r;
  // The reader must give up on the run within this feed. Were it still held, the z that follows
  // would be taken as its final byte and vanish.
  EXPECT_TRUE(r.feed("\x1b[" + std::string(200, '1')).empty());
  EXPECT_FALSE(r.pending());
  EXPECT_EQ(r.feed("z"), std::vector<TermEvent>{ev(text(Key::Char, 'z'))});
  // A cut-off sequence settles into nothing, not into stray keys.
  EXPECT_TRUE(readAll("\x1b[1;5").empty());
}

// Gives readAll's result for the same bytes cut into reads of the given size, which must not be
// zero or the loop would never advance. expire comes only after the last piece, so a cut is not
// mistaken for a pause.
std::vector<TermEvent> readInPieces(std::string const& bytes, std::size_t piece) {
  KeyReader r;
  std::vector<TermEvent> events;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    auto const got = r.feed(bytes.substr(at, piece));
    events.insert(events.end(), got.begin(), got.end());
  }
  auto const rest = r.expire();
  events.insert(events.end(), rest.begin(), rest.end());
  return events;
}

TEST(KeyReader, ReadsNoiseAlikeHoweverTheReadsCutIt) {
  // Intermediate bytes past any key's length, then a control byte and text:
  // the noise goes whole.
  std::string const overlong = "\x1b[/" + std::string(80, '"') + std::string(1, '\0') + "//";
  EXPECT_EQ(readAll(overlong), (std::vector<TermEvent>{ev(text(Key::Char, U' ', mod::Ctrl)), ev(text(Key::Char, '/')),
                                                        ev(text(Key::Char, '/'))}));
  // A sequence broken off early by a parameter byte after its intermediate
  // bytes, followed by more noise than any key is long.
  std::string const brokenOff = "\x1b[/\"\"\"\"\"/" + std::string(30, '"') + "<" + std::string(40, '"');
  // The strings are 86, 80 and 93 bytes long, so pieces of 70 cut each once, deep in the noise,
  // and pieces of 1 cut at every byte. The whole read serves as the expected value, so this proves
  // agreement, not which keys come out.
  for (std::string const& bytes : {overlong, brokenOff, "\x1b[" + std::string(90, '1') + "z"}) {
    for (std::size_t piece : {1u, 7u, 16u, 70u}) EXPECT_EQ(readInPieces(bytes, piece), readAll(bytes)) << piece;
  }
}

}  // namespace
}  // namespace orv::shell
