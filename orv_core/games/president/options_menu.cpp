/*
 * Builds the options screen for a President table. OptionsMenuBase works by row index: the
 * overrides here supply the labels, the choice counts and the texts, and store writes a picked
 * choice into a Settings value held by the menu. The caller's JSON is read once, in the
 * constructor, and edited turns the value back into JSON.
 */
#include "games/president/options_menu.h"

#include <array>
#include <string>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/options_menu.h"
#include "games/president/settings.h"

namespace orv {

namespace {

// The position here is the index used by each switch below, and the last entry is handled by their
// default branches. An option added at the end needs its own case, or it would act as the thinking
// time.
constexpr std::array<char const*, 4> kLabels{"president.opt_trick", "president.opt_first", "president.opt_revolution",
                                             "president.opt_think"};

// Every option is a list of choices.
class OptionsMenu : public OptionsMenuBase {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, std::function<void(Context&, nlohmann::json const&)> done)
      : OptionsMenuBase("president.options_title", "president.opt_validate", "president.opt_defaults",
                        std::move(done)) {
    // An empty or non-object current leaves the defaults. The settings are filled before build, so
    // rows made from currentChoice show the saved values.
    if (current.is_object() && !current.empty()) settings.load(current);
    manualPage = "president";
    build(ctx, 0);
  }

 protected:
  std::size_t optionCount() const override { return kLabels.size(); }
  std::string labelKey(std::size_t index) const override { return kLabels[index]; }

  int choiceCount(std::size_t index) const override {
    switch (index) {
      case 0:
        return 3;
      case 1:
      case 2:
        return 2;
      default:
        return static_cast<int>(kThinkChoices.size());
    }
  }

  // A thinking time outside the list shows as its first entry.
  int currentChoice(std::size_t index) const override {
    switch (index) {
      case 0:
        return settings.trick;
      case 1:
        return settings.first;
      case 2:
        return settings.revolution ? 1 : 0;
      default:
        return choiceOf(kThinkChoices, settings.think_seconds);
    }
  }

  void store(std::size_t index, int choice) override {
    switch (index) {
      case 0:
        settings.trick = choice;
        break;
      case 1:
        settings.first = choice;
        break;
      case 2:
        settings.revolution = choice == 1;
        break;
      default:
        // choice is used as an index unchecked, so it must lie below the count choiceCount gives.
        settings.think_seconds = kThinkChoices[static_cast<std::size_t>(choice)];
        break;
    }
  }

  std::string choiceText(Context& ctx, std::size_t index, int choice) const override {
    Lang const& lang = *ctx.lang;
    switch (index) {
      case 0:
        // Choices 0 to 2 become the keys president.trick_0 to president.trick_2, so a new trick
        // mode needs a phrase as well as a higher count.
        return lang.get("president.trick_" + std::to_string(choice));
      case 1:
        return lang.get(choice == 0 ? "president.first_draw" : "president.first_three");
      case 2:
        return lang.get(choice == 0 ? "president.no_option" : "president.yes_option");
      default: {
        int const seconds = kThinkChoices[static_cast<std::size_t>(choice)];
        return seconds == 0 ? lang.get("president.no_limit") : lang.format("president.seconds_n", {Arg("n", seconds)});
      }
    }
  }

  void restoreDefaults(Context&) override { settings = president::Settings{}; }
  std::string defaultsDoneKey() const override { return "president.opt_defaults_done"; }

  nlohmann::json edited() const override { return settings.save(); }

 private:
  president::Settings settings;
};

}  // namespace

std::unique_ptr<Screen> makePresidentOptions(Context& ctx, nlohmann::json const& current,
                                             std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, std::move(onDone));
}

}  // namespace orv
