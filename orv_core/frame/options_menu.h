#pragma once
// The shape every game's options menu shares: one line per option whose
// label shows its current value; behind each line a list of choices (pushed
// as a menu) or, for a number, the host's form; Shift with the up and down
// arrows, or Left and Right, step the selected list option without wrapping
// (past an end, "Top" or "Bottom" with its value); then a line that
// validates and one that restores the defaults. A game's menu derives from
// it, says what its options are, and keeps the copy of the options it edits;
// the validated options, as JSON, go to the function given by whoever opened
// the menu.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "frame/input.h"
#include "frame/menu_screen.h"

namespace orv {

struct Context;

// The thinking times the card tables offer, in seconds; 0 is no limit.
inline constexpr std::array<int, 9> kThinkChoices{0, 5, 7, 10, 15, 20, 30, 45, 60};
// The position of `value` in a list of choices; `missing` when it is not
// there.
int choiceOf(std::span<int const> list, int value, int missing = 0);

class OptionsMenuBase : public MenuScreen {
 public:
  static constexpr Action kStepUp = actions::StepUp;
  static constexpr Action kStepDown = actions::StepDown;

  using Done = std::function<void(Context&, nlohmann::json const&)>;

  // The phrase keys of the title and of the last two lines. Validate pops
  // the menu and then calls `onDone` with the options; the back key pops it
  // and drops the edits.
  OptionsMenuBase(std::string titleKey, std::string validateKey, std::string defaultsKey, Done onDone);

  // The option lines, then validate and defaults; `select` is selected.
  void build(Context& ctx, std::size_t select);
  void input(Context& ctx, Input const& in) override;

  // The line of an option: its label with its current value.
  std::string optionLabel(Context& ctx, std::size_t index) const;
  // Pushes the list of an option's choices; a choice stores it and returns.
  void pick(Context& ctx, std::size_t index);
  // Shows the number form of an option; a refused number brings it back
  // with the text as typed and the reason before the title.
  void typeNumber(Context& ctx, std::size_t index, std::string const& text, std::string const& prefix);

 protected:
  // Per option: its label key (with a "value" place), and either a number
  // (numberMax above 0, typed from 1 to numberMax) or a list of choices.
  virtual std::size_t optionCount() const = 0;
  virtual std::string labelKey(std::size_t index) const = 0;
  virtual long long numberMax(std::size_t index) const;
  virtual long long number(std::size_t index) const;
  virtual void setNumber(std::size_t index, long long value);
  // The number form's field label, its title (with a "max" place) and the
  // reason put before the title when a number is refused (also "max").
  virtual std::string numberFieldKey() const;
  virtual std::string numberTitleKey(std::size_t index) const;
  virtual std::string numberRefusedKey() const;
  virtual int choiceCount(std::size_t index) const = 0;
  // The current choice; -1 for a value that stands before the list.
  virtual int currentChoice(std::size_t index) const = 0;
  virtual void store(std::size_t index, int choice) = 0;
  virtual std::string choiceText(Context& ctx, std::size_t index, int choice) const = 0;
  // The text of an option's current value: its choice's text by default.
  virtual std::string valueText(Context& ctx, std::size_t index) const;
  virtual void restoreDefaults(Context& ctx) = 0;
  // Said once the defaults are back.
  virtual std::string defaultsDoneKey() const = 0;
  // The edited options as JSON.
  virtual nlohmann::json edited() const = 0;
  // Whether the options may be handed on; when not, it says why.
  virtual bool acceptable(Context& ctx) const;

 private:
  void step(Context& ctx, std::size_t index, int delta, bool repeat);
  void validate(Context& ctx);

  std::string titleKey, validateKey, defaultsKey;
  Done onDone;
  // Form answers arrive later: they do nothing once the menu is gone.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace orv
