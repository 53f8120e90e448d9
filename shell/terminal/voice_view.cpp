/*
 * Turns key events into calls on a voice panel and prints the line they touched. The view keeps
 * only the index of the selected line and asks the panel for its lines afresh each time, so the
 * list may change length between keys. Moves go through move, which speaks the new line; changes
 * go to the panel first and are then read back by printSelected.
 */
#include "voice_view.h"

#include <algorithm>

#include "printed_line.h"
#include "side_lists.h"

namespace orv::shell {

namespace {

// Forwards each call to the core through a handle it does not release, so the handle must outlive
// the panel.
class CorePanel final : public VoicePanel {
 public:
  explicit CorePanel(orv_handle* core) : core_(core) {}
  std::vector<std::string> lines() override { return host::voiceLines(core_); }
  void param(int line, int direction) override { orv_voice_param(core_, line, direction); }
  void step(int line, int delta) override { orv_voice_step(core_, line, delta); }
  void mute(int line) override { orv_voice_mute(core_, line); }
  void unmuteAll() override { orv_voice_unmute_all(core_); }
  void enter(int line) override { orv_voice_enter(core_, line); }
  void toggleMic() override { orv_voice_toggle_mic(core_); }
  void say(std::string const& text) override { orv_say(core_, text.c_str()); }
  void edge() override { orv_edge_sound(core_); }
  std::string phrase(char const* key) override { return orv_phrase(core_, key); }

 private:
  orv_handle* core_;
};

// A match on either code is enough, so callers need not care which of the two carries the letter.
bool isLetter(KeyEvent const& key, char32_t letter) { return key.key == Key::Char && (key.code == letter || key.base == letter); }

// The modifiers the view knows; Super and the like make a key of no meaning.
constexpr unsigned kKnown = mod::Shift | mod::Alt | mod::Ctrl;

}  // namespace

std::unique_ptr<VoicePanel> corePanel(orv_handle* core) { return std::make_unique<CorePanel>(core); }

bool VoiceView::opens(KeyEvent const& key) {
  return key.kind == KeyKind::Press && key.mods == mod::Alt && isLetter(key, U'3');
}

void VoiceView::show() {
  selected_ = 0;
  printLine(panel_.phrase("platform.voice_people"));
  for (std::string const& line : panel_.lines()) printLine(line);
  printLine(panel_.phrase("platform.voice_keys"));
}

// Fetches the lines after the change, so the new state is printed; if the list has shrunk past the
// selection, nothing is.
void VoiceView::printSelected() {
  auto const lines = panel_.lines();
  if (selected_ >= 0 && selected_ < static_cast<int>(lines.size())) printLine(lines[static_cast<std::size_t>(selected_)]);
}

void VoiceView::move(int to) {
  auto const lines = panel_.lines();
  if (lines.empty()) return;
  int const last = static_cast<int>(lines.size()) - 1;
  int const target = std::clamp(to, 0, last);
  if (target == selected_ && to != selected_) panel_.edge();
  selected_ = target;
  panel_.say(lines[static_cast<std::size_t>(selected_)]);  // printed as it is spoken
}

bool VoiceView::onKey(KeyEvent const& key) {
  if (key.kind == KeyKind::Release || (key.mods & ~kKnown) != 0) return true;
  bool const repeat = key.kind == KeyKind::Repeat;
  unsigned const mods = key.mods;
  // A press leaves the view, but a repeat returns true and keeps it open.
  if ((key.key == Key::Escape && mods == 0) || (mods == mod::Alt && isLetter(key, U'1'))) return repeat;
  if (isLetter(key, U'm')) {
    if (repeat) return true;
    if (mods == 0) {
      panel_.mute(selected_);
    } else if (mods == mod::Shift) {
      panel_.unmuteAll();
    } else {
      return true;
    }
    printSelected();
    return true;
  }
  switch (key.key) {
    case Key::Up:
    case Key::Down: {
      int const sign = key.key == Key::Up ? 1 : -1;
      if (mods == 0) {
        move(selected_ - sign);
        return true;
      }
      if (mods != mod::Ctrl && mods != mod::Shift) return true;
      panel_.step(selected_, sign * (mods == mod::Ctrl ? 1 : 5));
      printSelected();
      return true;
    }
    case Key::Home:
    case Key::End:
      // The large index is clamped to the last line.
      if (mods == 0) move(key.key == Key::Home ? 0 : 1 << 20);
      return true;
    case Key::Left:
    case Key::Right:
      if (mods != 0) return true;
      panel_.param(selected_, key.key == Key::Left ? -1 : 1);
      printSelected();
      return true;
    case Key::Enter:
      if (mods != 0 || repeat) return true;
      panel_.enter(selected_);
      printSelected();
      return true;
    default: return true;
  }
}

}  // namespace orv::shell
