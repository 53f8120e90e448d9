/*
 * Keeps the combo box, its owner's state and the choice registered with GameCore in step. The
 * owner hands label, options and index to present(), which redraws the box and, if visible,
 * registers it again. A pick in the box or through GameCore only calls select_; index_ changes
 * when the owner calls present() again.
 */
#include "audio_choice.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "choice_voice.h"
#include "game_core.h"

namespace orv::desktop {

AudioChoice::AudioChoice(GameCore& core, bool autofocus, QWidget* parent)
    : QComboBox(parent), core_(core), autofocus_(autofocus) {
  setFocusPolicy(Qt::StrongFocus);
  // A choice by the mouse, the popup or the screen reader.
  connect(this, &QComboBox::activated, this, [this](int i) {
    // activated also comes when the shown option is picked again; that is no change for the owner.
    if (select_ && i >= 0 && i != index_.value_or(-1)) select_(i);
  });
  connect(&core_, &GameCore::focusRequested, this, [this] {
    if (!autofocus_ || !isVisible()) return;
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) setFocus(Qt::OtherFocusReason);
    });
  });
}

AudioChoice::~AudioChoice() { withdraw(); }

void AudioChoice::present(std::string const& label, std::vector<std::string> const& options,
                          std::optional<int> index, std::function<void(int)> select) {
  // The registration goes by label, so the old one is withdrawn while label_ still names it.
  if (label != label_) {
    withdraw();
    label_ = label;
    setAccessibleName(QString::fromStdString(label_));
  }
  select_ = std::move(select);
  QSignalBlocker const quiet(this);
  if (options != options_) {
    options_ = options;
    clear();
    for (std::string const& option : options_) addItem(QString::fromStdString(option));
  }
  index_ = index;
  // An index outside the options shows no choice: with three options, 3 gives -1.
  int const shown = index && *index >= 0 && *index < count() ? *index : -1;
  if (currentIndex() != shown) setCurrentIndex(shown);
  if (isVisible()) registerChoice();
}

void AudioChoice::registerChoice() {
  if (label_.empty()) return;
  QPointer<AudioChoice> self(this);
  // The callback may outlive the widget, hence the QPointer; select_ is looked up at the call, so
  // the latest one runs.
  core_.setChoice(label_, {options_, index_, [self](int i) {
                             if (self && self->select_) self->select_(i);
                           }});
}

void AudioChoice::withdraw() {
  if (!label_.empty()) core_.removeChoice(label_);
}

void AudioChoice::showEvent(QShowEvent* event) {
  QComboBox::showEvent(event);
  registerChoice();
  core_.choiceFocus(label_, hasFocus());
  if (autofocus_)
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) setFocus(Qt::OtherFocusReason);
    });
}

void AudioChoice::hideEvent(QHideEvent* event) {
  QComboBox::hideEvent(event);
  withdraw();
}

void AudioChoice::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  core_.choiceFocus(label_, true);
}

void AudioChoice::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  core_.choiceFocus(label_, false);
}

void AudioChoice::keyPressEvent(QKeyEvent* event) {
  if (!opensChoicePopup(*event)) {
    QComboBox::keyPressEvent(event);
    return;
  }
  // The list stays closed and the focus here; the option is said, as the
  // arrows say it.
  event->accept();
  // A held key says the option once; its repeats are still accepted, so they never reach
  // QComboBox.
  if (event->isAutoRepeat()) return;
  core_.say(currentIndex() >= 0 ? currentText().toStdString() : label_);
}

}  // namespace orv::desktop
