/*
 * Shows the leaderboard as three choices above a list, all filled by one redraw from what GameCore
 * holds. Picking an entry only sets the value in the core; the core's change signal then requests
 * the board and redraws. A showing does the same, after settling a mode if none is set yet.
 * Changed messages redraw too, without a new request.
 */
#include "leaderboard_view.h"

#include <QFormLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "audio_choice.h"
#include "accessibility.h"
#include "audio_list.h"
#include "game_core.h"

namespace orv::desktop {

namespace {

// Searches from the front, so a duplicate gives its first position: in {a, b, b} the key b gives
// 1. A key not in the list gives nothing, and the choice is then presented without a current
// entry.
template <typename List, typename Key>
std::optional<int> indexOf(List const& list, Key const& key) {
  for (std::size_t i = 0; i < std::size(list); ++i)
    if (list[i] == key) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

LeaderboardView::LeaderboardView(GameCore& core, QWidget* parent)
    : QWidget(parent),
      core_(core),
      mode_(new AudioChoice(core, true, this)),
      game_(new AudioChoice(core, false, this)),
      period_(new AudioChoice(core, false, this)),
      board_(new AudioList(core, false, false, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  installAccessibility();
  addViewHeading(this, QString::fromStdString(core_.viewName(PlatformView::Leaderboard).value_or("")));
  auto* form = new QFormLayout;
  form->addRow(QString::fromStdString(core_.phrase("platform.leaderboard_mode")), mode_);
  form->addRow(QString::fromStdString(core_.phrase("platform.leaderboard_game")), game_);
  form->addRow(QString::fromStdString(core_.phrase("platform.leaderboard_period")), period_);
  layout->addLayout(form);
  layout->addWidget(board_, 1);
  board_->setLabel(core_.phrase("platform.leaderboard_list"));
  // Remembered here because redraw() presents the board again and must hand the row back.
  connect(board_, &AudioList::rowSelected, this, [this](int row) { selection_ = row; });
  connect(&core_, &GameCore::messagesRevisionChanged, this, &LeaderboardView::redraw);
  connect(&core_, &GameCore::leaderboardChoiceChanged, this, [this] {
    core_.requestLeaderboard();
    redraw();
  });
  redraw();
}

void LeaderboardView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // the window came back, not the view
  if (core_.leaderboardMode().empty()) {
    // Chosen once, without asking twice.
    QSignalBlocker const quiet(&core_);
    // Online needs both a running core and a connection; the handle is tested first.
    core_.setLeaderboardMode(core_.handle() && core_.online() ? "online" : "offline");
  }
  core_.requestLeaderboard();
  redraw();
}

void LeaderboardView::redraw() {
  // The names are pushed in the order of the id tables, so the index a choice reports also picks
  // the id.
  std::vector<std::string> modes, periods;
  for (char const* id : host::kLeaderboardModes) modes.push_back(core_.leaderboardModeName(id));
  for (char const* id : host::kLeaderboardPeriods) periods.push_back(core_.leaderboardPeriodName(id));
  mode_->present(core_.phrase("platform.leaderboard_mode"), modes,
                 indexOf(host::kLeaderboardModes, core_.leaderboardMode()),
                 [this](int i) { core_.setLeaderboardMode(host::kLeaderboardModes[static_cast<std::size_t>(i)]); });

  // Kept in a member because the callback below runs after this function has returned.
  games_ = core_.leaderboardGames();
  std::vector<std::string> names;
  std::optional<int> game;
  for (std::size_t i = 0; i < games_.size(); ++i) {
    names.push_back(games_[i].name);
    if (!game && games_[i].id == core_.leaderboardGame()) game = static_cast<int>(i);
  }
  game_->present(core_.phrase("platform.leaderboard_game"), names, game, [this](int i) {
    // The index is checked against the list as it is now, which a later redraw may have replaced:
    // with 3 games, 2 is taken, while 3 and -1 do nothing.
    if (i >= 0 && i < static_cast<int>(games_.size())) core_.setLeaderboardGame(games_[static_cast<std::size_t>(i)].id);
  });

  period_->present(core_.phrase("platform.leaderboard_period"), periods,
                   indexOf(host::kLeaderboardPeriods, core_.leaderboardPeriod()), [this](int i) {
                     core_.setLeaderboardPeriod(host::kLeaderboardPeriods[static_cast<std::size_t>(i)]);
                   });

  board_->present(core_.leaderboardLines(), selection_);
  // Read back, since the board decides which row is selected among the new lines.
  selection_ = board_->selection();
}

}  // namespace orv::desktop
