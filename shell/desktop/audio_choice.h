#pragma once
// An accessible choice of a side view: a combo box over a few options that
// the screen reader reads as its label and the chosen option, and that the
// keyboard routing moves through with the list keys while it has the focus.
// It registers itself with GameCore under its label while shown; its owner
// keeps the chosen option and hears of every choice, whoever made it. The
// keys that would open its popup list (Enter, Space, F4, Alt with an arrow)
// say the chosen option instead: the reader is told nothing of that list
// and would have its focus on nothing.

#include <QComboBox>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::desktop {

class GameCore;

class AudioChoice : public QComboBox {
  Q_OBJECT

 public:
  AudioChoice(GameCore& core, bool autofocus, QWidget* parent = nullptr);
  ~AudioChoice() override;

  // Shows these options with this one chosen (none for none); `select`
  // chooses option i in the owner's state.
  void present(std::string const& label, std::vector<std::string> const& options, std::optional<int> index,
               std::function<void(int)> select);
  std::string const& label() const { return label_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void registerChoice();
  void withdraw();

  GameCore& core_;
  bool const autofocus_;
  std::string label_;
  std::vector<std::string> options_;
  std::optional<int> index_;
  std::function<void(int)> select_;
};

}  // namespace orv::desktop
