#include "root_view.h"

#include <QVBoxLayout>

#include "accessibility.h"
#include "form_sheet.h"
#include "game_core.h"
#include "game_view.h"

namespace orv::desktop {

RootView::RootView(GameCore& core, QWidget* parent) : QStackedWidget(parent), core_(core), game_(new GameView(core)) {
  setMinimumSize(320, 240);
  addWidget(game_);
  connect(&core_, &GameCore::viewChanged, this, &RootView::showView);
  connect(&core_, &GameCore::formChanged, this, &RootView::followForm);
}

void RootView::setSideView(PlatformView view, QWidget* widget) {
  if (view == PlatformView::Game || !widget) return;
  if (auto found = sides_.find(view); found != sides_.end()) {
    removeWidget(found->second);
    found->second->deleteLater();
  }
  sides_[view] = widget;
  addWidget(widget);
  showView();
}

void RootView::showView() {
  PlatformView const view = core_.view();
  if (view == PlatformView::Game) {
    setCurrentWidget(game_);
    return;
  }
  auto found = sides_.find(view);
  if (found == sides_.end()) {
    // A view without its widget yet: its name, for sighted players.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* name = new HeadingLabel(QString::fromStdString(core_.viewName(view).value_or(viewLogName(view))), page);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    page->setFocusPolicy(Qt::StrongFocus);
    found = sides_.emplace(view, page).first;
    addWidget(page);
  }
  setCurrentWidget(found->second);
  found->second->setFocus(Qt::OtherFocusReason);
}

void RootView::followForm() {
  auto const& form = core_.form();
  if (sheet_ && (!form || sheet_->token() != form->token)) {
    // Answered, or replaced: this sheet has nothing more to say.
    FormSheet* old = sheet_;
    sheet_ = nullptr;
    old->blockSignals(true);
    old->close();
  }
  if (form && !sheet_) {
    sheet_ = new FormSheet(core_, *form, window());
    sheet_->open();
  }
}

}  // namespace orv::desktop
