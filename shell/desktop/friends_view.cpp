/*
 * Shows one section of the player lists and offers the core's actions on the selected person. Each
 * change of the messages revision leads to redraw(), which reads the sections and lines again and
 * refills an open menu, so its actions stay current. The menu works on acting_, a copy of the
 * chosen line, because lines_ is replaced under it by every redraw.
 */
#include "friends_view.h"

#include <QFormLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "audio_choice.h"
#include "accessibility.h"
#include "audio_list.h"
#include "button_menu.h"
#include "confirmation.h"
#include "game_core.h"

namespace orv::desktop {

namespace {

// Compared with FriendAction::kind: an action of this kind goes through askRemoval() instead of
// straight to the core.
constexpr int kRemove = 5;

QString friendsText(std::string const& s) { return QString::fromStdString(s); }

}  // namespace

FriendsView::FriendsView(GameCore& core, QWidget* parent)
    : QWidget(parent), core_(core), sections_(new AudioChoice(core, true, this)),
      people_(new AudioList(core, false, false, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  installAccessibility();
  addViewHeading(this, QString::fromStdString(core_.viewName(PlatformView::Friends).value_or("")));
  auto* form = new QFormLayout;
  form->addRow(friendsText(core_.phrase("platform.friends_section")), sections_);
  layout->addLayout(form);
  layout->addWidget(people_, 1);
  people_->setLabel(core_.phrase("platform.friends_people"));
  connect(people_, &AudioList::rowSelected, this, [this](int row) { selection_ = row; });
  connect(&core_, &GameCore::messagesRevisionChanged, this, &FriendsView::redraw);
  connect(&core_, &GameCore::friendsEnterRequested, this, &FriendsView::enter);
  redraw();
}

void FriendsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again, so the flag limits this request to the
  // first.
  if (opened_) return;
  opened_ = true;
  // The server is asked for the friends and all players.
  core_.friendsOpen();
}

void FriendsView::redraw() {
  sections_->present(core_.phrase("platform.friends_section"), core_.friendSections(), section_,
                     [this](int i) { chooseSection(i); });
  // Replaced together with the rows below, so that a row number is also an index into lines_.
  lines_ = core_.friendLines(section_);
  std::vector<std::string> texts;
  for (host::FriendLine const& line : lines_) texts.push_back(line.text);
  people_->present(texts, selection_);
  // Read back because the list decides which row is selected once it has the new texts.
  selection_ = people_->selection();
  if (menu_) fillMenu();
}

void FriendsView::chooseSection(int section) {
  if (section == section_) return;
  section_ = section;
  core_.friendsOpen();
  // Set before redraw(), which hands it to the list: a row number from the old section would point
  // at an unrelated person.
  selection_ = 0;
  redraw();
}

void FriendsView::enter() {
  // With no lines even row 0 is turned away, since 0 >= 0.
  if (!selection_ || *selection_ < 0 || *selection_ >= static_cast<int>(lines_.size())) return;
  host::FriendLine const line = lines_[static_cast<std::size_t>(*selection_)];
  // A line without a name stands for no player to act on, so it is only spoken.
  if (line.name.empty()) {
    core_.say(line.text);
    return;
  }
  openMenu(line);
}

void FriendsView::openMenu(host::FriendLine const& line) {
  if (menu_) return;
  acting_ = line;
  menu_ = new ButtonMenu(friendsText(line.name), friendsText(core_.phrase("platform.cancel")), window());
  // The menu is given window(), not this view, so its callbacks hold a QPointer: it turns null
  // when the view is destroyed, and a late call does nothing.
  QPointer<FriendsView> self(this);
  connect(menu_, &QDialog::finished, this, [self] {
    if (!self) return;
    self->menu_ = nullptr;
    self->acting_.reset();
  });
  fillMenu();
  menu_->open();
}

void FriendsView::fillMenu() {
  // Needs both members, which is why openMenu() sets them before calling here.
  if (!menu_ || !acting_) return;
  // The actions the core offers that player now.
  std::vector<ButtonMenu::Entry> entries;
  host::FriendLine const line = *acting_;
  for (host::FriendAction const& action : core_.friendActions(line.name)) {
    QPointer<FriendsView> self(this);
    if (action.kind == kRemove)
      entries.push_back({action.label, [self, line] {
                           if (self) self->askRemoval(line);
                         }});
    else
      entries.push_back({action.label, [self, index = action.index, name = line.name] {
                           if (self) self->core_.friendAct(index, name);
                         }});
  }
  menu_->setEntries(std::move(entries));
}

void FriendsView::askRemoval(host::FriendLine const& line) {
  QPointer<FriendsView> self(this);
  askYesNo(window(), friendsText(core_.friendRemoveQuestion(line.name)), friendsText(core_.phrase("platform.no")),
           friendsText(core_.phrase("platform.yes")), [self, name = line.name] {
             if (!self) return;
             // Removed only while the core still offers it.
             int const index = [&] {
               // The index is looked up again at the Yes, as the actions may have changed while
               // the question was open: a removal that moved from 2 to 1 is sent as 1, and one no
               // longer offered gives -1 and sends nothing.
               for (host::FriendAction const& a : self->core_.friendActions(name))
                 if (a.kind == kRemove) return a.index;
               return -1;
             }();
             if (index >= 0) self->core_.friendAct(index, name);
           });
}

}  // namespace orv::desktop
