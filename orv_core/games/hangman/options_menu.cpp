#include "games/hangman/options_menu.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "games/hangman/settings.h"
#include "games/hangman/table.h"
#include "games/hangman/words.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr Action kStepUp = 36;
constexpr Action kStepDown = 37;

enum Option : unsigned long { Errors, Level, Words, Language, Mode, Think, Round, OptionTotal };

constexpr std::array<char const*, OptionTotal> kLabels{"hangman.opt_errors", "hangman.opt_level",
                                                       "hangman.opt_words",  "hangman.opt_language",
                                                       "hangman.opt_mode",   "hangman.opt_think",
                                                       "hangman.opt_round"};
constexpr std::array<int, 4> kWords{1, 5, 10, 20};
constexpr std::array<int, 5> kThink{0, 15, 30, 60, 120};
constexpr std::array<int, 4> kRound{60, 120, 180, 300};

// Position of a value in its list, the first entry when it is not there.
template <std::size_t N>
unsigned long positionIn(std::array<int, N> const& list, int value) {
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == value) return i;
  return 0;
}

class OptionsMenu : public MenuScreen {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, bool table,
              std::function<void(Context&, nlohmann::json const&)> onDone)
      : MenuScreen(nullptr, {}, 0), onDone(std::move(onDone)), optionCount(table ? OptionTotal : Mode) {
    Context* const c = &ctx;
    titleFn = [c] { return c->lang->get("hangman.options_title"); };
    onBack = [](Context& ctx) { ctx.pop(); };
    if (current.is_object() && !current.empty()) settings.load(current);
    if (settings.language.empty()) settings.language = hangmanWordsLanguage(*ctx.lang, settings);
    manualPage = "hangman";
    build(ctx, 0);
  }

  void input(Context& ctx, Input const& in) override {
    if (in.down && (in.action == kStepUp || in.action == kStepDown) && selected < optionCount) {
      long const now = static_cast<long>(choiceIndex(selected));
      long const next = now + (in.action == kStepUp ? 1 : -1);
      if (next >= 0 && next < static_cast<long>(choiceCount(selected))) {
        store(selected, static_cast<unsigned long>(next));
        ctx.speech->lineQuietly(optionLabel(ctx, selected));
        ctx.speech->sayNow(choiceText(ctx, selected, static_cast<unsigned long>(next)));
      } else if (!in.repeat) {
        // The list does not wrap: the end repeats the current value.
        ctx.speech->sayNow(choiceText(ctx, selected, static_cast<unsigned long>(now)));
      }
      return;
    }
    MenuScreen::input(ctx, in);
  }

 private:
  void build(Context& ctx, unsigned long select) {
    Context* const c = &ctx;
    items.clear();
    for (unsigned long i = 0; i < optionCount; ++i)
      items.push_back({[this, c, i] { return optionLabel(*c, i); }, [this, i](Context& ctx) { pick(ctx, i); }});
    items.push_back({[c] { return c->lang->get("hangman.opt_validate"); }, [this](Context& ctx) { validate(ctx); }});
    items.push_back({[c] { return c->lang->get("hangman.opt_defaults"); }, [this](Context& ctx) { defaults(ctx); }});
    selected = std::min<std::size_t>(select, items.size() - 1);
  }

  void pick(Context& ctx, unsigned long index) {
    Context* const c = &ctx;
    std::vector<MenuItem> choices;
    for (unsigned long k = 0; k < choiceCount(index); ++k) {
      choices.push_back({[this, c, index, k] { return choiceText(*c, index, k); }, [this, index, k](Context& ctx) {
                           store(index, k);
                           ctx.pop();
                         }});
    }
    ctx.push(std::make_unique<MenuScreen>([this, c, index] { return optionLabel(*c, index); }, std::move(choices),
                                          choiceIndex(index)));
  }

  void validate(Context& ctx) {
    nlohmann::json const chosen = settings.save();
    auto const done = onDone;
    ctx.pop();
    if (done) done(ctx, chosen);
  }

  void defaults(Context& ctx) {
    settings = hangman::Settings{};
    settings.language = hangmanWordsLanguage(*ctx.lang, settings);
    ctx.speech->sayNow(ctx.lang->get("hangman.opt_defaults_done"));
  }

  std::string optionLabel(Context& ctx, unsigned long index) const {
    return ctx.lang->format(kLabels[index], {Arg("value", choiceText(ctx, index, choiceIndex(index)))});
  }

  unsigned long choiceCount(unsigned long index) const {
    switch (index) {
      case Errors: return 7;
      case Level: return 5;
      case Words: return kWords.size();
      case Language: return hangman::languages().size();
      case Mode: return 5;
      case Think: return kThink.size();
      default: return kRound.size();
    }
  }

  unsigned long choiceIndex(unsigned long index) const {
    switch (index) {
      case Errors: return static_cast<unsigned long>(std::clamp(settings.errors, 4, 10) - 4);
      case Level: return static_cast<unsigned long>(std::clamp(settings.level, 1, 5) - 1);
      case Words: return positionIn(kWords, settings.words);
      case Language: {
        auto const& codes = hangman::languages();
        for (unsigned long i = 0; i < codes.size(); ++i)
          if (codes[i] == settings.language) return i;
        return 0;
      }
      case Mode: return static_cast<unsigned long>(std::clamp(settings.mode, 0, 4));
      case Think: return positionIn(kThink, settings.think_seconds);
      default: return positionIn(kRound, settings.round_seconds);
    }
  }

  void store(unsigned long index, unsigned long k) {
    int const c = static_cast<int>(k);
    switch (index) {
      case Errors: settings.errors = 4 + c; break;
      case Level: settings.level = 1 + c; break;
      case Words: settings.words = kWords[k]; break;
      case Language: settings.language = hangman::languages()[k]; break;
      case Mode: settings.mode = c; break;
      case Think: settings.think_seconds = kThink[k]; break;
      default: settings.round_seconds = kRound[k]; break;
    }
  }

  std::string choiceText(Context& ctx, unsigned long index, unsigned long k) const {
    Lang const& lang = *ctx.lang;
    int const c = static_cast<int>(k);
    switch (index) {
      case Errors: return std::to_string(4 + c);
      case Level: return lang.get("hangman.level_" + std::to_string(1 + c));
      case Words: return lang.format("hangman.words_n", {Arg("n", kWords[k])});
      case Language: return lang.get("hangman.language_" + hangman::languages()[k]);
      case Mode: return lang.get(std::string("hangman.mode_") + hangman::modeName(c));
      case Think:
        return kThink[k] == 0 ? lang.get("hangman.think_none") : lang.format("hangman.seconds_n", {Arg("n", kThink[k])});
      default: return lang.format("hangman.seconds_n", {Arg("n", kRound[k])});
    }
  }

  hangman::Settings settings;
  std::function<void(Context&, nlohmann::json const&)> onDone;
  unsigned long optionCount;
};

}  // namespace

std::unique_ptr<Screen> makeHangmanOptions(Context& ctx, nlohmann::json const& current, bool table,
                                           std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, table, std::move(onDone));
}

}  // namespace orv
