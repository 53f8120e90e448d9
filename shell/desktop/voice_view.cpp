/*
 * Shows the voice panel's lines in an AudioList and refills it whenever the core signals new
 * messages or voice data. The chosen row is kept here between refills.
 */
#include "voice_view.h"

#include <QVBoxLayout>

#include "accessibility.h"
#include "audio_list.h"
#include "game_core.h"

namespace orv::desktop {

VoiceView::VoiceView(GameCore& core, QWidget* parent)
    : QWidget(parent), core_(core), list_(new AudioList(core, true, true, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  installAccessibility();
  addViewHeading(this, QString::fromStdString(core_.viewName(PlatformView::Voice).value_or("")));
  layout->addWidget(list_, 1);
  list_->setLabel(core_.phrase("platform.voice_people"));
  connect(list_, &AudioList::rowSelected, this, [this](int row) { selection_ = row; });
  connect(&core_, &GameCore::messagesRevisionChanged, this, &VoiceView::redraw);
  connect(&core_, &GameCore::voiceRevisionChanged, this, &VoiceView::redraw);
  redraw();
}

void VoiceView::redraw() {
  list_->present(core_.voiceLines(), selection_);
  // Read back after the refill, since the list may settle on another row than the one it was
  // given.
  selection_ = list_->selection();
}

}  // namespace orv::desktop
