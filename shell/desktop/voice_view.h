#pragma once
// The voice view: the voice-chat panel of the player's table, one line per
// person (the player's own among them), each read as the person and the
// selected parameter with its value. The keys act on the selected line
// through GameCore (the keyboard routes them); the list follows every
// change of the online data and every panel action. Built afresh each time
// the view is shown.

#include <QWidget>

#include <optional>

namespace orv::desktop {

class AudioList;
class GameCore;

class VoiceView : public QWidget {
  Q_OBJECT

 public:
  explicit VoiceView(GameCore& core, QWidget* parent = nullptr);
  AudioList* list() const { return list_; }

 private:
  void redraw();

  GameCore& core_;
  AudioList* list_;
  std::optional<int> selection_;
};

}  // namespace orv::desktop
