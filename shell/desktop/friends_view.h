#pragma once
// The friends view: the player lists the online client keeps, one section
// at a time (friends, friend requests, the players present, all players),
// and the core's actions on one person of the list. Return on a person
// opens the menu of those actions; a friend's removal asks first. Built
// afresh each time the view is shown.

#include <QWidget>

#include <optional>
#include <vector>

#include "side_lists.h"

namespace orv::desktop {

class AudioChoice;
class AudioList;
class ButtonMenu;
class GameCore;

class FriendsView : public QWidget {
  Q_OBJECT

 public:
  explicit FriendsView(GameCore& core, QWidget* parent = nullptr);

  AudioChoice* sections() const { return sections_; }
  AudioList* people() const { return people_; }
  // The action menu while it is open.
  ButtonMenu* menu() const { return menu_; }
  int section() const { return section_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();
  void chooseSection(int section);
  void enter();
  void openMenu(host::FriendLine const& line);
  void fillMenu();
  void askRemoval(host::FriendLine const& line);

  GameCore& core_;
  AudioChoice* sections_;
  AudioList* people_;
  int section_ = 0;
  std::optional<int> selection_;
  std::vector<host::FriendLine> lines_;  // as last drawn
  std::optional<host::FriendLine> acting_;
  ButtonMenu* menu_ = nullptr;
  bool opened_ = false;
};

}  // namespace orv::desktop
