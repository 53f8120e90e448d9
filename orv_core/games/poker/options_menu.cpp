#include "games/poker/options_menu.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "games/poker/settings.h"
#include "speech/speech.h"

namespace orv {

namespace {

// The shape every game's options menu shares, kept free of poker so that it
// can serve the others: option lines whose labels show their values, a list
// of choices or a number form behind each, the step keys on list options,
// then a line that validates and one that restores the defaults.
class OptionsMenuBase : public MenuScreen {
 public:
  // Shift with the up and down arrows step the selected list option.
  static constexpr Action kStepUp = 36;
  static constexpr Action kStepDown = 37;

  OptionsMenuBase(std::string titleKey, std::string validateKey, std::string defaultsKey)
      : MenuScreen(nullptr, {}, 0),
        titleKey(std::move(titleKey)),
        validateKey(std::move(validateKey)),
        defaultsKey(std::move(defaultsKey)) {
    onBack = [](Context& ctx) { ctx.pop(); };
  }

  // The option lines, then validate and defaults; `select` is selected.
  void build(Context& ctx, std::size_t select) {
    Context* const c = &ctx;
    titleFn = [this, c] { return c->lang->get(titleKey); };
    items.clear();
    for (std::size_t i = 0; i < optionCount(); ++i)
      items.push_back({[this, c, i] { return optionLabel(*c, i); },
                       [this, i](Context& ctx) {
                         if (numberMax(i) > 0) {
                           typeNumber(ctx, i, "", "");
                         } else {
                           pick(ctx, i);
                         }
                       }});
    items.push_back({[this, c] { return c->lang->get(validateKey); }, [this](Context& ctx) { validate(ctx); }});
    items.push_back({[this, c] { return c->lang->get(defaultsKey); },
                     [this](Context& ctx) {
                       restoreDefaults();
                       ctx.speech->sayNow(ctx.lang->get(doneKey()));
                     }});
    selected = std::min(select, items.size() - 1);
  }

  void input(Context& ctx, Input const& in) override {
    if (in.down && (in.action == kStepUp || in.action == kStepDown) && selected < optionCount() &&
        numberMax(selected) == 0) {
      step(ctx, selected, in.action == kStepUp ? 1 : -1, in.repeat);
      return;
    }
    MenuScreen::input(ctx, in);
  }

  std::string optionLabel(Context& ctx, std::size_t index) const {
    return ctx.lang->format(labelKey(index), {Arg("value", valueText(ctx, index))});
  }

  // The list of an option's choices; a choice stores it and returns.
  void pick(Context& ctx, std::size_t index) {
    Context* const c = &ctx;
    std::vector<MenuItem> choices;
    for (int choice = 0; choice < choiceCount(index); ++choice) {
      choices.push_back({[this, c, index, choice] { return choiceText(*c, index, choice); },
                         [this, index, choice](Context& ctx) {
                           store(index, choice);
                           ctx.pop();
                         }});
    }
    int const current = std::max(currentChoice(index), 0);
    ctx.push(std::make_unique<MenuScreen>([this, c, index] { return optionLabel(*c, index); }, std::move(choices),
                                          static_cast<std::size_t>(current)));
  }

  // The number form of an option; a refused number brings it back with the
  // text as typed and the reason before the title.
  void typeNumber(Context& ctx, std::size_t index, std::string const& text, std::string const& prefix) {
    if (!ctx.showForm) return;
    Lang const& lang = *ctx.lang;
    long long const most = numberMax(index);
    FormField field;
    field.label = lang.get(numberFieldKey());
    field.kind = FormField::Text;
    field.value = text.empty() ? std::to_string(number(index)) : text;
    std::string const title =
        (prefix.empty() ? "" : prefix + " ") + lang.format(numberTitleKey(index), {Arg("max", most)});
    std::weak_ptr<int> const menu = alive;
    ctx.showForm(title, {field}, [this, menu, index, most, host = &ctx](bool ok, std::vector<FormField> fields) {
      if (menu.expired() || !ok || fields.empty()) return;
      Context& ctx = *host;
      std::string const typed = fields[0].value;
      std::string digits;
      for (char ch : typed)
        if (ch != ' ') digits += ch;
      bool valid = !digits.empty() && digits.size() <= 9 &&
                   std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      long long const value = valid ? std::stoll(digits) : 0;
      valid = valid && value >= 1 && value <= most;
      if (!valid) {
        typeNumber(ctx, index, typed, ctx.lang->format(numberRefusedKey(), {Arg("max", most)}));
        return;
      }
      setNumber(index, value);
      ctx.speech->sayNow(valueText(ctx, index));
    });
  }

 protected:
  // Per option: its label key (with a "value" place), and either a number
  // (numberMax above 0) or a list of choices.
  virtual std::size_t optionCount() const = 0;
  virtual std::string labelKey(std::size_t index) const = 0;
  virtual long long numberMax(std::size_t) const { return 0; }
  virtual long long number(std::size_t) const { return 0; }
  virtual void setNumber(std::size_t, long long) {}
  virtual std::string numberFieldKey() const { return {}; }
  virtual std::string numberTitleKey(std::size_t) const { return {}; }
  virtual std::string numberRefusedKey() const { return {}; }
  virtual int choiceCount(std::size_t index) const = 0;
  // The current choice; -1 for a value that stands before the list.
  virtual int currentChoice(std::size_t index) const = 0;
  virtual void store(std::size_t index, int choice) = 0;
  virtual std::string choiceText(Context& ctx, std::size_t index, int choice) const = 0;
  virtual std::string valueText(Context& ctx, std::size_t index) const {
    return choiceText(ctx, index, currentChoice(index));
  }
  virtual void restoreDefaults() = 0;
  virtual std::string doneKey() const = 0;
  // Pops the menu and hands the options on, or says why not.
  virtual void validate(Context& ctx) = 0;

 private:
  void step(Context& ctx, std::size_t index, int delta, bool repeat) {
    int const next = currentChoice(index) + delta;
    if (next < 0 || next >= choiceCount(index)) {
      if (!repeat) ctx.speech->sayNow(choiceText(ctx, index, currentChoice(index)));
      return;
    }
    store(index, next);
    ctx.speech->lineQuietly(optionLabel(ctx, index));
    ctx.speech->sayNow(choiceText(ctx, index, next));
  }

  std::string titleKey, validateKey, defaultsKey;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

constexpr std::array<int, 10> kRiseMinutes{2, 3, 4, 5, 7, 10, 12, 15, 20, 30};
constexpr std::array<int, 9> kThinkSeconds{0, 5, 7, 10, 15, 20, 30, 45, 60};
constexpr std::array<char const*, 6> kLabels{"poker.opt_stack", "poker.opt_blind",  "poker.opt_rise",
                                             "poker.opt_limit", "poker.opt_raises", "poker.opt_think"};
constexpr long long kMostStack = 10'000'000;
constexpr long long kMostBlind = 1'000'000;

template <std::size_t N>
int place(std::array<int, N> const& table, int value, int missing) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return missing;
}

class OptionsMenu : public OptionsMenuBase {
 public:
  OptionsMenu(Context& ctx, nlohmann::json const& current, std::function<void(Context&, nlohmann::json const&)> done)
      : OptionsMenuBase("poker.options_title", "poker.opt_validate", "poker.opt_defaults"), onDone(std::move(done)) {
    if (current.is_object() && !current.empty()) settings.load(current);
    manualPage = "poker";
    build(ctx, 0);
  }

 protected:
  std::size_t optionCount() const override { return kLabels.size(); }
  std::string labelKey(std::size_t index) const override { return kLabels[index]; }

  long long numberMax(std::size_t index) const override {
    return index == 0 ? kMostStack : index == 1 ? kMostBlind : 0;
  }
  long long number(std::size_t index) const override { return index == 0 ? settings.stack : settings.small_blind; }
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
        return 10;
      case 4:
        return 6;
      default:
        return static_cast<int>(kThinkSeconds.size());
    }
  }

  int currentChoice(std::size_t index) const override {
    switch (index) {
      // Blinds that never rise stand before the list; any other minutes
      // outside it show as its first entry and stay as they are until
      // another is chosen.
      case 2:
        return settings.blind_minutes == 0 ? -1 : place(kRiseMinutes, settings.blind_minutes, 0);
      case 3:
        return settings.limit;
      case 4:
        return settings.max_raises;
      default:
        return place(kThinkSeconds, settings.think_seconds, 0);
    }
  }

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
        settings.think_seconds = kThinkSeconds[static_cast<std::size_t>(choice)];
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
        int const seconds = kThinkSeconds[static_cast<std::size_t>(choice)];
        return seconds == 0 ? lang.get("poker.no_limit") : lang.format("poker.seconds_n", {Arg("n", seconds)});
      }
    }
  }

  std::string valueText(Context& ctx, std::size_t index) const override {
    if (index <= 1) return std::to_string(number(index));
    return OptionsMenuBase::valueText(ctx, index);
  }

  void restoreDefaults() override { settings = poker::Settings{}; }
  std::string doneKey() const override { return "poker.opt_defaults_done"; }

  void validate(Context& ctx) override {
    if (settings.stack < 2 * settings.small_blind) {
      ctx.speech->sayNow(ctx.lang->get("poker.opt_blind_too_big"));
      return;
    }
    auto const done = onDone;
    nlohmann::json const edited = settings.save();
    ctx.pop();
    if (done) done(ctx, edited);
  }

 private:
  poker::Settings settings;
  std::function<void(Context&, nlohmann::json const&)> onDone;
};

}  // namespace

std::unique_ptr<Screen> makePokerOptions(Context& ctx, nlohmann::json const& current,
                                         std::function<void(Context&, nlohmann::json const&)> onDone) {
  return std::make_unique<OptionsMenu>(ctx, current, std::move(onDone));
}

}  // namespace orv
