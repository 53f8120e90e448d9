// The terminal's voice view: which panel call each key makes, on which
// line, and the keys that leave.

#include "voice_view.h"

#include <gmock/gmock.h>

namespace orv::shell {
namespace {

using ::testing::ElementsAre;
using namespace mod;

// Each call that acts is kept as one text in `calls`, in the order made; lines() and phrase()
// leave no trace. phrase() gives its key back, so the tests depend on no wording.
class RecordingPanel final : public VoicePanel {
 public:
  std::vector<std::string> lines() override { return rows; }
  void param(int line, int direction) override { calls.push_back("param " + std::to_string(line) + " " + std::to_string(direction)); }
  void step(int line, int delta) override { calls.push_back("step " + std::to_string(line) + " " + std::to_string(delta)); }
  void mute(int line) override { calls.push_back("mute " + std::to_string(line)); }
  void unmuteAll() override { calls.push_back("unmute all"); }
  void enter(int line) override { calls.push_back("enter " + std::to_string(line)); }
  void toggleMic() override { calls.push_back("toggle mic"); }
  void say(std::string const& text) override { calls.push_back("say " + text); }
  void edge() override { calls.push_back("edge"); }
  std::string phrase(char const* key) override { return key; }

  std::vector<std::string> rows{"Me", "Ann", "Bob"};
  std::vector<std::string> calls;
};

KeyEvent pressed(Key k, unsigned mods = 0, KeyKind kind = KeyKind::Press) { return KeyEvent{k, 0, 0, mods, kind, false}; }
KeyEvent letter(char32_t c, unsigned mods = 0, KeyKind kind = KeyKind::Press) { return KeyEvent{Key::Char, c, 0, mods, kind, true}; }

TEST(VoiceView, KeysActOnTheSelectedLine) {
  RecordingPanel panel;
  VoiceView view(panel);
  view.show();
  struct {
    KeyEvent key;
    char const* call;  // the last call the key made; "" for none
  } const cases[] = {
      {pressed(Key::Down), "say Ann"},
      {pressed(Key::Right), "param 1 1"},
      {pressed(Key::Left, 0, KeyKind::Repeat), "param 1 -1"},
      {pressed(Key::Up, Ctrl), "step 1 1"},
      {pressed(Key::Down, Shift, KeyKind::Repeat), "step 1 -5"},
      {letter('m'), "mute 1"},
      {letter('m', 0, KeyKind::Repeat), ""},
      {letter('m', Shift), "unmute all"},
      {pressed(Key::Enter), "enter 1"},
      {pressed(Key::Enter, 0, KeyKind::Repeat), ""},
      {pressed(Key::Up, Alt), ""},
      {pressed(Key::Down, 0, KeyKind::Release), ""},
      {pressed(Key::End), "say Bob"},
      {pressed(Key::Down), "say Bob"},
      {pressed(Key::Home), "say Me"},
      {letter('x'), ""},
  };
  for (auto const& c : cases) {
    panel.calls.clear();
    // A key that does nothing returns true as well: false is kept for the keys that leave.
    EXPECT_TRUE(view.onKey(c.key));
    EXPECT_EQ(panel.calls.empty() ? "" : panel.calls.back(), std::string(c.call)) << c.call;
  }
  // At the end of the list: the edge sound before the line.
  panel.calls.clear();
  view.onKey(pressed(Key::Up));
  EXPECT_THAT(panel.calls, ElementsAre("edge", "say Me"));
}

TEST(VoiceView, EscapeAndAltOneLeaveAndAltThreeOpens) {
  RecordingPanel panel;
  VoiceView view(panel);
  EXPECT_FALSE(view.onKey(pressed(Key::Escape)));
  // A held Escape sends repeats, which must not leave: only the press does.
  EXPECT_TRUE(view.onKey(pressed(Key::Escape, 0, KeyKind::Repeat)));
  EXPECT_FALSE(view.onKey(letter('1', Alt)));
  EXPECT_TRUE(VoiceView::opens(letter('3', Alt)));
  EXPECT_FALSE(VoiceView::opens(letter('3')));
  EXPECT_FALSE(VoiceView::opens(letter('3', Alt, KeyKind::Release)));
  EXPECT_TRUE(panel.calls.empty());
}

TEST(VoiceView, AStatusLineLetsTheCoreAnswer) {
  RecordingPanel panel;
  panel.rows = {"Not connected"};
  VoiceView view(panel);
  view.show();
  view.onKey(letter('m'));
  view.onKey(pressed(Key::Down));
  EXPECT_THAT(panel.calls, ElementsAre("mute 0", "edge", "say Not connected"));
}

}  // namespace
}  // namespace orv::shell
