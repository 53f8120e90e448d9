#pragma once
// The stream sheet: the radio stations played before, an address to type,
// and, for a player who may share, whether the station is for the player
// alone or the whole table. Delete in the list forgets the selected station
// (after a question whose default is No); Return in the list or the field
// plays, Escape closes without playing; a refused address stays in the
// field, the reason under it. It edits the draft GameCore holds.
// Modal to the main window, opened without a loop of its own.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orv::desktop {

class GameCore;
struct StreamDraft;

class StreamSheet : public QDialog {
  Q_OBJECT

 public:
  StreamSheet(GameCore& core, QWidget* parent);

  QListWidget* list() const { return list_; }
  QLineEdit* address() const { return address_; }
  QComboBox* forWhom() const { return forWhom_; }
  QLabel* refusal() const { return refusal_; }
  // Asks whether to forget the selected station (the Delete key).
  void askRemoval();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StreamDraft* draft() const;
  void present();
  void answer(bool play);

  GameCore& core_;
  QListWidget* list_ = nullptr;
  QLineEdit* address_ = nullptr;
  QComboBox* forWhom_ = nullptr;
  QLabel* refusal_ = nullptr;
  bool showing_ = false;
  bool asking_ = false;
  bool answered_ = false;
};

}  // namespace orv::desktop
