#include "games/president/options_menu.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "games/president/settings.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Shift with the up and down arrows step the selected option's value.
constexpr Action kStepUp = 36;
constexpr Action kStepDown = 37;

constexpr std::array<int, 9> kThinkSeconds{0, 5, 7, 10, 15, 20, 30, 45, 60};
constexpr std::array<char const*, 4> kLabels{"president.opt_trick", "president.opt_first",
                                             "president.opt_revolution", "president.opt_think"};
constexpr std::size_t kOptions = kLabels.size();

class OptionsMenu : public MenuScreen {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, std::function<void(Context&, nlohmann::json const&)> done)
      : MenuScreen(nullptr, {}, 0), onDone(std::move(done)) {
    Context* const c = &ctx;
    titleFn = [c] { return c->lang->get("president.options_title"); };
    onBack = [](Context& ctx) { ctx.pop(); };
    if (current.is_object() && !current.empty()) settings.load(current);
    manualPage = "president";
    for (std::size_t i = 0; i < kOptions; ++i)
      items.push_back({[this, c, i] { return optionLabel(*c, i); }, [this, i](Context& ctx) { pick(ctx, i); }});
    items.push_back({[c] { return c->lang->get("president.opt_validate"); }, [this](Context& ctx) { validate(ctx); }});
    items.push_back({[c] { return c->lang->get("president.opt_defaults"); },
                     [this](Context& ctx) {
                       settings = president::Settings{};
                       ctx.speech->sayNow(ctx.lang->get("president.opt_defaults_done"));
                     }});
    selected = 0;
  }

  void input(Context& ctx, Input const& in) override {
    if (in.down && (in.action == kStepUp || in.action == kStepDown) && selected < kOptions) {
      step(ctx, selected, in.action == kStepUp ? 1 : -1, in.repeat);
      return;
    }
    MenuScreen::input(ctx, in);
  }

  // The option line with its current value.
  std::string optionLabel(Context& ctx, std::size_t index) const {
    return ctx.lang->format(kLabels[index], {Arg("value", choiceText(ctx, index, currentChoice(index)))});
  }

  std::string choiceText(Context& ctx, std::size_t index, std::size_t choice) const {
    Lang const& lang = *ctx.lang;
    switch (index) {
      case 0: return lang.get("president.trick_" + std::to_string(choice));
      case 1: return lang.get(choice == 0 ? "president.first_draw" : "president.first_three");
      case 2: return lang.get(choice == 0 ? "president.no_option" : "president.yes_option");
      default: {
        int const seconds = kThinkSeconds[choice];
        return seconds == 0 ? lang.get("president.no_limit") : lang.format("president.seconds_n", {Arg("n", seconds)});
      }
    }
  }

  // Pushes the list of choices of an option; a choice stores it and returns.
  void pick(Context& ctx, std::size_t index) {
    Context* const c = &ctx;
    std::vector<MenuItem> choices;
    for (std::size_t choice = 0; choice < choiceCount(index); ++choice) {
      choices.push_back({[this, c, index, choice] { return choiceText(*c, index, choice); },
                         [this, index, choice](Context& ctx) {
                           store(index, choice);
                           ctx.pop();
                         }});
    }
    ctx.push(std::make_unique<MenuScreen>([this, c, index] { return optionLabel(*c, index); }, std::move(choices),
                                          currentChoice(index)));
  }

 private:
  static std::size_t choiceCount(std::size_t index) {
    switch (index) {
      case 0: return 3;
      case 1:
      case 2: return 2;
      default: return kThinkSeconds.size();
    }
  }

  // A thinking time outside the list shows as its first entry.
  std::size_t currentChoice(std::size_t index) const {
    switch (index) {
      case 0: return static_cast<std::size_t>(settings.trick);
      case 1: return static_cast<std::size_t>(settings.first);
      case 2: return settings.revolution ? 1 : 0;
      default:
        for (std::size_t i = 0; i < kThinkSeconds.size(); ++i)
          if (kThinkSeconds[i] == settings.think_seconds) return i;
        return 0;
    }
  }

  void store(std::size_t index, std::size_t choice) {
    switch (index) {
      case 0: settings.trick = static_cast<std::int32_t>(choice); break;
      case 1: settings.first = static_cast<std::int32_t>(choice); break;
      case 2: settings.revolution = choice == 1; break;
      default: settings.think_seconds = kThinkSeconds[choice]; break;
    }
  }

  void step(Context& ctx, std::size_t index, int delta, bool repeat) {
    long long const next = static_cast<long long>(currentChoice(index)) + delta;
    if (next < 0 || next >= static_cast<long long>(choiceCount(index))) {
      if (!repeat) ctx.speech->sayNow(choiceText(ctx, index, currentChoice(index)));
      return;
    }
    store(index, static_cast<std::size_t>(next));
    ctx.speech->lineQuietly(optionLabel(ctx, index));
    ctx.speech->sayNow(choiceText(ctx, index, static_cast<std::size_t>(next)));
  }

  void validate(Context& ctx) {
    auto const done = onDone;
    nlohmann::json const edited = settings.save();
    ctx.pop();
    if (done) done(ctx, edited);
  }

  president::Settings settings;
  std::function<void(Context&, nlohmann::json const&)> onDone;
};

}  // namespace

std::unique_ptr<Screen> makePresidentOptions(Context& ctx, nlohmann::json const& current,
                                             std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, std::move(onDone));
}

}  // namespace orv
