#include "root_view.h"

#include <QLineEdit>
#include <QTimer>

#include <utility>

#include "form_sheet.h"
#include "friends_view.h"
#include "game_core.h"
#include "game_view.h"
#include "history_view.h"
#include "leaderboard_view.h"
#include "manual_sheet.h"
#include "messages_view.h"
#include "settings_sheet.h"
#include "sheet_help.h"
#include "stream_sheet.h"
#include "voice_view.h"

namespace orv::desktop {

RootView::RootView(GameCore& core, QWidget* parent) : QStackedWidget(parent), core_(core), game_(new GameView(core)) {
  setMinimumSize(320, 240);
  addWidget(game_);
  connect(&core_, &GameCore::viewChanged, this, &RootView::showView);
  connect(&core_.forms(), &FormQueue::changed, this, &RootView::followForm);
  connect(&core_.sheets(), &Sheets::settingsChanged, this, &RootView::followSettings);
  connect(&core_.sheets(), &Sheets::streamWindowChanged, this, &RootView::followStreamWindow);
  connect(&core_.sheets(), &Sheets::manualPathChanged, this, &RootView::followManualPath);
  new SheetHelp(core_, this);
}

QWidget* RootView::makeSideView(PlatformView view) {
  switch (view) {
    case PlatformView::Messages: return new MessagesView(core_);
    case PlatformView::Voice: return new VoiceView(core_);
    case PlatformView::Friends: return new FriendsView(core_);
    case PlatformView::History: return new HistoryView(core_);
    case PlatformView::Leaderboard: return new LeaderboardView(core_);
    case PlatformView::Game: break;
  }
  return nullptr;
}

void RootView::showView() {
  PlatformView const view = core_.view();
  QPointer<QWidget> const old = side_;
  // Each showing of a side view starts from its first state.
  side_ = view == PlatformView::Game ? nullptr : makeSideView(view);
  if (side_) {
    addWidget(side_);
    setCurrentWidget(side_);
  } else {
    setCurrentWidget(game_);
  }
  if (old) {
    removeWidget(old);
    // Not at once: the old view may be the one whose action switched.
    old->hide();
    old->deleteLater();
  }
}

void RootView::followForm() {
  auto const& form = core_.forms().shown();
  if (sheet_ && (!form || sheet_->token() != form->token)) {
    // Answered, or replaced: this sheet has nothing more to say.
    FormSheet* old = sheet_;
    sheet_ = nullptr;
    old->blockSignals(true);
    old->close();
    backToWindow();
  }
  if (form && !sheet_) {
    sheet_ = new FormSheet(core_, *form, window());
    sheet_->open();
  }
}

void RootView::followSettings() {
  if (!core_.sheets().settings()) {
    if (settings_) {
      // Its deletion may wait for keys still coming to it (secret_keys.h).
      std::exchange(settings_, nullptr)->close();
      backToWindow();
    }
    return;
  }
  if (settings_) return;
  settings_ = new SettingsSheet(core_, window());
  settings_->open();
}

void RootView::followStreamWindow() {
  if (!core_.sheets().streamWindow()) {
    if (stream_) {
      std::exchange(stream_, nullptr)->close();
      backToWindow();
    }
    return;
  }
  if (stream_) return;
  stream_ = new StreamSheet(core_, window());
  stream_->open();
}

void RootView::followManualPath() {
  auto const& path = core_.sheets().manualPath();
  if (!path) {
    if (manual_) {
      if (manual_->isVisible()) manual_->close();
      manual_ = nullptr;
      backToWindow();
    }
    return;
  }
  QString const shown = QString::fromStdString(*path);
  if (manual_) {
    // F1 again on another screen: that screen's page.
    manual_->field()->setText(shown);
    manual_->field()->selectAll();
    return;
  }
  manual_ = new ManualSheet(core_, shown, window());
  connect(manual_, &QDialog::finished, &core_.sheets(), &Sheets::closeManualPath);
  manual_->open();
}

void RootView::backToWindow() {
  // The keyboard goes back to the main window, where the focus was (the
  // window system may leave no window active).
  QTimer::singleShot(0, this, [this] {
    if (!core_.sheetOpen() && window()->isVisible()) window()->activateWindow();
  });
}

}  // namespace orv::desktop
