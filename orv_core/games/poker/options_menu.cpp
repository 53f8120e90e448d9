/*
 * Edits a private copy of the poker settings through the hooks that OptionsMenuBase declares, so
 * the JSON passed in is never changed. Every hook is given an option index: 0 and 1 are plain
 * numbers, 2 to 5 are choices. A choice is an int that store turns into a setting and
 * currentChoice turns back. The constructor loads the copy before it builds the menu, acceptable
 * checks the two numbers against each other, and edited turns the copy back into JSON.
 */
#include "games/poker/options_menu.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/options_menu.h"
#include "games/poker/settings.h"
#include "speech/speech.h"

namespace orv {

namespace {

// A choice is a position in this list, so choice 3 means 5 minutes. The settings keep the minutes
// and not the position, so a new entry doesn't change what saved options mean.
constexpr std::array<int, 10> kRiseMinutes{2, 3, 4, 5, 7, 10, 12, 15, 20, 30};
// The order here fixes the option index that every switch below relies on; moving a label means
// moving its cases too.
constexpr std::array<char const*, 6> kLabels{"poker.opt_stack", "poker.opt_blind",  "poker.opt_rise",
                                             "poker.opt_limit", "poker.opt_raises", "poker.opt_think"};
constexpr long long kMostStack = 10'000'000;
constexpr long long kMostBlind = 1'000'000;

class OptionsMenu : public OptionsMenuBase {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, std::function<void(Context&, nlohmann::json const&)> done)
      : OptionsMenuBase("poker.options_title", "poker.opt_validate", "poker.opt_defaults", std::move(done)) {
    // Without a filled object the settings keep their default values.
    if (current.is_object() && !current.empty()) settings.load(current);
    manualPage = "poker";
    // Called here rather than in the base constructor, where the overrides of this class could not
    // be reached yet and settings would not exist.
    build(ctx, 0);
  }

 protected:
  std::size_t optionCount() const override { return kLabels.size(); }
  std::string labelKey(std::size_t index) const override { return kLabels[index]; }

  // Only the first two options have a maximum; the choice options answer 0.
  long long numberMax(std::size_t index) const override {
    return index == 0 ? kMostStack : index == 1 ? kMostBlind : 0;
  }
  long long number(std::size_t index) const override { return index == 0 ? settings.stack : settings.small_blind; }
  // The conditional picks the field itself, not a copy, which works because both fields have the
  // same type.
  void setNumber(std::size_t index, long long value) override {
    (index == 0 ? settings.stack : settings.small_blind) = value;
  }
  std::string numberFieldKey() const override { return "poker.bet_field"; }
  std::string numberTitleKey(std::size_t index) const override {
    return index == 0 ? "poker.opt_stack_title" : "poker.opt_blind_title";
  }
  std::string numberRefusedKey() const override { return "poker.opt_between"; }

  int choiceCount(std::size_t index) const override {
    switch (index) {
      case 2:
        return static_cast<int>(kRiseMinutes.size());
      case 3:
        // Choices 0 to 9, each needing its own text from poker.limit_0 to poker.limit_9.
        return 10;
      case 4:
        return 6;
      default:
        return static_cast<int>(kThinkChoices.size());
    }
  }

  int currentChoice(std::size_t index) const override {
    switch (index) {
      // Blinds that never rise stand before the list; any other minutes
      // outside it show as its first entry and stay as they are until
      // another is chosen.
      case 2:
        return settings.blind_minutes == 0 ? -1 : choiceOf(kRiseMinutes, settings.blind_minutes);
      case 3:
        return settings.limit;
      case 4:
        return settings.max_raises;
      default:
        return choiceOf(kThinkChoices, settings.think_seconds);
    }
  }

  // For minutes and thinking time the choice must be a position in the list. The -1 that
  // currentChoice gives for blinds that never rise must not come here.
  void store(std::size_t index, int choice) override {
    switch (index) {
      case 2:
        settings.blind_minutes = kRiseMinutes[static_cast<std::size_t>(choice)];
        break;
      case 3:
        settings.limit = choice;
        break;
      case 4:
        settings.max_raises = choice;
        break;
      default:
        settings.think_seconds = kThinkChoices[static_cast<std::size_t>(choice)];
        break;
    }
  }

  std::string choiceText(Context& ctx, std::size_t index, int choice) const override {
    Lang const& lang = *ctx.lang;
    switch (index) {
      case 2:
        if (choice < 0) return lang.get("poker.rise_never");
        return lang.format("poker.every_minutes", {Arg("n", kRiseMinutes[static_cast<std::size_t>(choice)])});
      case 3:
        return lang.get("poker.limit_" + std::to_string(choice));
      case 4:
        return choice == 0 ? lang.get("poker.no_limit") : lang.format("poker.raises_n", {Arg("n", choice)});
      default: {
        int const seconds = kThinkChoices[static_cast<std::size_t>(choice)];
        return seconds == 0 ? lang.get("poker.no_limit") : lang.format("poker.seconds_n", {Arg("n", seconds)});
      }
    }
  }

  std::string valueText(Context& ctx, std::size_t index) const override {
    if (index <= 1) return std::to_string(number(index));
    return OptionsMenuBase::valueText(ctx, index);
  }

  void restoreDefaults(Context&) override { settings = poker::Settings{}; }
  std::string defaultsDoneKey() const override { return "poker.opt_defaults_done"; }

  nlohmann::json edited() const override { return settings.save(); }

  // Two small blinds at least in the starting stack.
  bool acceptable(Context& ctx) const override {
    // With a small blind of 50 a stack of 100 passes; with 51 it would need 102 and is refused
    // aloud.
    if (settings.stack >= 2 * settings.small_blind) return true;
    voice(ctx).sayNow(ctx.lang->get("poker.opt_blind_too_big"));
    return false;
  }

 private:
  poker::Settings settings;
};

}  // namespace

std::unique_ptr<Screen> makePokerOptions(Context& ctx, nlohmann::json const& current,
                                         std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, std::move(onDone));
}

}  // namespace orv
