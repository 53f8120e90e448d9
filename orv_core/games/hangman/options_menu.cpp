/*
 * Presents the hangman settings as a menu of choice lists and gives the edited result back as
 * JSON. A choice is handled as an index, and choiceCount, currentChoice, store and choiceText each
 * switch on the option, so the four must agree on what an index means. They share one Settings
 * object, which the constructor fills, store and restoreDefaults change, and edited saves.
 */
#include "games/hangman/options_menu.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/options_menu.h"
#include "games/hangman/settings.h"
#include "games/hangman/table.h"
#include "games/hangman/words.h"

namespace orv {

namespace {

// The order matters twice. Each value is also the position of its label in kLabels, and Mode
// doubles as the length of the shorter menu, so an option meant for both menus belongs before
// Mode.
enum Option : std::size_t { Errors, Level, Words, Language, Mode, Think, Round, OptionTotal };

constexpr std::array<char const*, OptionTotal> kLabels{"hangman.opt_errors",   "hangman.opt_level", "hangman.opt_words",
                                                       "hangman.opt_language", "hangman.opt_mode",  "hangman.opt_think",
                                                       "hangman.opt_round"};
constexpr std::array<int, 4> kWords{1, 5, 10, 20};
constexpr std::array<int, 5> kThink{0, 15, 30, 60, 120};
constexpr std::array<int, 4> kRound{60, 120, 180, 300};

// Every option is a list of choices.
class OptionsMenu : public OptionsMenuBase {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, bool table,
              std::function<void(Context&, nlohmann::json const&)> onDone)
      : OptionsMenuBase("hangman.options_title", "hangman.opt_validate", "hangman.opt_defaults", std::move(onDone)),
        options(table ? OptionTotal : Mode) {
    // Without saved options, the defaults of Settings stand.
    if (current.is_object() && !current.empty()) settings.load(current);
    // An unset language is filled in before build, so that currentChoice can look for it in the
    // list of languages.
    if (settings.language.empty()) settings.language = hangmanWordsLanguage(*ctx.lang, settings);
    manualPage = "hangman";
    // Comes last because the overrides read settings and options, which are both set by now.
    build(ctx, 0);
  }

 protected:
  std::size_t optionCount() const override { return options; }
  std::string labelKey(std::size_t index) const override { return kLabels[index]; }

  int choiceCount(std::size_t index) const override {
    switch (index) {
      case Errors:
        // 4 to 10 errors; the count must match the clamp in currentChoice and the offset in store.
        return 7;
      case Level:
        return 5;
      case Words:
        return static_cast<int>(kWords.size());
      case Language:
        return static_cast<int>(hangman::languages().size());
      case Mode:
        return 5;
      case Think:
        return static_cast<int>(kThink.size());
      // Round falls under default in each of these switches, so an option added without its own
      // case would be treated as the round time.
      default:
        return static_cast<int>(kRound.size());
    }
  }

  int currentChoice(std::size_t index) const override {
    switch (index) {
      case Errors:
        // Turns the value into an index from 0: 6 errors is choice 2. A value outside the range
        // shows as the nearest end, 12 as choice 6, while the setting itself stays as it is until
        // store runs.
        return std::clamp(settings.errors, 4, 10) - 4;
      case Level:
        return std::clamp(settings.level, 1, 5) - 1;
      case Words:
        return choiceOf(kWords, settings.words);
      case Language: {
        auto const& codes = hangman::languages();
        for (std::size_t i = 0; i < codes.size(); ++i)
          if (codes[i] == settings.language) return static_cast<int>(i);
        // A language that is not in the list shows as the first one.
        return 0;
      }
      case Mode:
        return std::clamp(settings.mode, 0, 4);
      case Think:
        return choiceOf(kThink, settings.think_seconds);
      default:
        return choiceOf(kRound, settings.round_seconds);
    }
  }

  void store(std::size_t index, int c) override {
    // c must lie between 0 and choiceCount(index) - 1, since it indexes the arrays directly.
    auto const k = static_cast<std::size_t>(c);
    switch (index) {
      case Errors:
        // The inverse of currentChoice: choice 2 gives 6 errors.
        settings.errors = 4 + c;
        break;
      case Level:
        settings.level = 1 + c;
        break;
      case Words:
        settings.words = kWords[k];
        break;
      case Language:
        settings.language = hangman::languages()[k];
        break;
      case Mode:
        settings.mode = c;
        break;
      case Think:
        settings.think_seconds = kThink[k];
        break;
      default:
        settings.round_seconds = kRound[k];
        break;
    }
  }

  std::string choiceText(Context& ctx, std::size_t index, int c) const override {
    Lang const& lang = *ctx.lang;
    // The text depends on c and not on the current settings, so a choice can be described without
    // being stored.
    auto const k = static_cast<std::size_t>(c);
    switch (index) {
      case Errors:
        return std::to_string(4 + c);
      case Level:
        return lang.get("hangman.level_" + std::to_string(1 + c));
      case Words:
        return lang.format("hangman.words_n", {Arg("n", kWords[k])});
      case Language:
        return lang.get("hangman.language_" + hangman::languages()[k]);
      case Mode:
        return lang.get(std::string("hangman.mode_") + hangman::modeName(c));
      case Think:
        // The entry 0 has a text of its own instead of being read as a number of seconds.
        return kThink[k] == 0 ? lang.get("hangman.think_none")
                              : lang.format("hangman.seconds_n", {Arg("n", kThink[k])});
      default:
        return lang.format("hangman.seconds_n", {Arg("n", kRound[k])});
    }
  }

  void restoreDefaults(Context& ctx) override {
    settings = hangman::Settings{};
    // Resetting discards the language picked earlier, so it is worked out again as in the
    // constructor.
    settings.language = hangmanWordsLanguage(*ctx.lang, settings);
  }
  std::string defaultsDoneKey() const override { return "hangman.opt_defaults_done"; }

  // Saves the whole object, whichever options the menu showed.
  nlohmann::json edited() const override { return settings.save(); }

 private:
  hangman::Settings settings;
  // 4 or 7, fixed at construction; the shorter menu ends before Mode.
  std::size_t options;
};

}  // namespace

std::unique_ptr<Screen> makeHangmanOptions(Context& ctx, nlohmann::json const& current, bool table,
                                           std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, table, std::move(onDone));
}

}  // namespace orv
