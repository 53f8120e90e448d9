#pragma once
// The voice view of the terminal: the core's voice panel as a list of lines,
// one per person at the table, and the keys that act on the selected line
// (the desktop's voice view, with Alt for Command and Ctrl for Option).
// Alt+3 opens it from the game; Escape or Alt+1 goes back. Up, Down, Home
// and End choose a line; Left and Right its parameter; Ctrl with Up or Down
// changes it by 1, Shift with Up or Down by 5; M mutes that person or, on
// one's own line, opens or closes the microphone; Shift+M unmutes everyone;
// Enter acts on the line. The core speaks every answer itself (and the
// terminal prints what is spoken); after a change the view prints the whole
// line again.

#include <memory>
#include <string>
#include <vector>

#include "api/orv.h"
#include "key_reader.h"

namespace orv::shell {

// The panel calls of the core, behind an interface so that the view's keys
// can be tested alone.
class VoicePanel {
 public:
  virtual ~VoicePanel() = default;
  virtual std::vector<std::string> lines() = 0;
  virtual void param(int line, int direction) = 0;
  virtual void step(int line, int delta) = 0;
  virtual void mute(int line) = 0;
  virtual void unmuteAll() = 0;
  virtual void enter(int line) = 0;
  virtual void toggleMic() = 0;
  // The host's own answers: a line said at once, the sound at a list's end.
  virtual void say(std::string const& text) = 0;
  virtual void edge() = 0;
  virtual std::string phrase(char const* key) = 0;
};

std::unique_ptr<VoicePanel> corePanel(orv_handle* core);

class VoiceView {
 public:
  explicit VoiceView(VoicePanel& panel) : panel_(panel) {}

  // Alt+3, the key that shows the view.
  static bool opens(KeyEvent const& key);

  // Shows the view from the first line: prints its label, its lines and
  // its keys.
  void show();
  // A key while the view is shown; false when the key leaves it.
  bool onKey(KeyEvent const& key);
  int selected() const { return selected_; }

 private:
  void move(int to);
  // Prints the selected line as the panel now has it.
  void printSelected();

  VoicePanel& panel_;
  int selected_ = 0;
};

}  // namespace orv::shell
