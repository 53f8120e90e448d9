/*
 * Lets the player edit a think time on a working copy and hands it back as JSON only on
 * validation. The entry function picks the starting value, and the menu then changes it through
 * the step keys, a pushed list of choices or the defaults item. All of these write the same value
 * field, which the labels read afresh whenever they are asked for. Leaving without validating
 * never calls the callback.
 */
#include "games/blackjack/options.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame/options_menu.h"
#include "speech/speech.h"

namespace orv {

namespace {

// The think times in menu order, as at the other card tables.
constexpr auto const& kValues = kThinkChoices;
constexpr Action kLonger = actions::StepUp;
constexpr Action kShorter = actions::StepDown;

// A value missing from the list maps to the first choice, so the result can always be used as an
// index.
std::size_t indexOf(int value) {
  auto const it = std::find(kValues.begin(), kValues.end(), value);
  return it == kValues.end() ? 0 : static_cast<std::size_t>(it - kValues.begin());
}

bool valid(int value) { return std::find(kValues.begin(), kValues.end(), value) != kValues.end(); }

// Zero means no limit and gets its own wording.
std::string thinkText(Lang const& lang, int seconds) {
  return seconds == 0 ? lang.get("blackjack.no_limit") : lang.format("blackjack.seconds_n", {Arg("n", seconds)});
}

class OptionsMenu : public MenuScreen {
 public:
  OptionsMenu(Context& ctx, int value, int defaultValue, std::function<void(Context&, nlohmann::json const&)> done)
      : MenuScreen(nullptr, {}, 0), value(value), defaultValue(defaultValue), done(std::move(done)) {
    manualPage = "blackjack";
    Context* const c = &ctx;
    // The title is set here, after the base was built with none, and looks the phrase up on each
    // call.
    titleFn = [c] { return c->lang->get("blackjack.options_title"); };
    items = {
        {[this, c] { return thinkLabel(*c); }, [this](Context& ctx) { pick(ctx); }},
        {[c] { return c->lang->get("blackjack.opt_validate"); }, [this](Context& ctx) { validate(ctx); }},
        {[c] { return c->lang->get("blackjack.opt_defaults"); },
         [this](Context& ctx) {
           // Changes only the working value; the player must still validate for it to be handed
           // on.
           this->value = this->defaultValue;
           voice(ctx).sayNow(ctx.lang->get("blackjack.opt_defaults_done"));
         }},
    };
  }

  void input(Context& ctx, Input const& in) override {
    // The step keys act only on the first item, the think time; elsewhere they go to the base
    // menu.
    if (in.down && (in.action == kLonger || in.action == kShorter) && selected == 0) {
      // Signed arithmetic, so that stepping down from index 0 gives -1 and fails the range test
      // instead of wrapping round.
      long long const next = static_cast<long long>(indexOf(value)) + (in.action == kLonger ? 1 : -1);
      if (next >= 0 && next < static_cast<long long>(kValues.size())) {
        value = kValues[static_cast<std::size_t>(next)];
        ctx.speech->lineQuietly(thinkLabel(ctx));
        voice(ctx).sayNow(thinkText(*ctx.lang, value));
      } else if (!in.repeat) {
        voice(ctx).sayNow(thinkText(*ctx.lang, value));
      }
      return;
    }
    MenuScreen::input(ctx, in);
  }

 private:
  std::string thinkLabel(Context& ctx) const {
    return ctx.lang->format("blackjack.opt_think", {Arg("value", thinkText(*ctx.lang, value))});
  }

  void pick(Context& ctx) {
    Context* const c = &ctx;
    std::vector<MenuItem> choices;
    for (int seconds : kValues) {
      choices.push_back({[c, seconds] { return thinkText(*c->lang, seconds); },
                         [this, seconds](Context& ctx) {
                           // The choice is stored before the pop, which closes the list this
                           // callback belongs to.
                           value = seconds;
                           ctx.pop();
                         }});
    }
    // The title is fixed when the list opens, and the list starts on the current value.
    std::string const title = thinkLabel(ctx);
    ctx.push(std::make_unique<MenuScreen>([title] { return title; }, std::move(choices), indexOf(value)));
  }

  void validate(Context& ctx) {
    nlohmann::json const edited = {{"think_seconds", value}};
    // The callback and the result are copied to locals first, because the menu's members must not
    // be relied on once it has been popped.
    auto const finish = done;
    ctx.pop();
    finish(ctx, edited);
  }

  int value;
  int defaultValue;
  std::function<void(Context&, nlohmann::json const&)> done;
};

}  // namespace

std::unique_ptr<Screen> makeBlackjackOptions(Context& ctx, nlohmann::json const& options, int defaultValue,
                                             std::function<void(Context&, nlohmann::json const&)> done) {
  int value = defaultValue;
  if (options.is_object()) {
    // A missing entry reads as -1, and only a value found in the list replaces the default.
    int const stored = jsonInteger<int>(options, "think_seconds", -1);
    if (valid(stored)) value = stored;
  }
  return std::make_unique<OptionsMenu>(ctx, value, defaultValue, std::move(done));
}

}  // namespace orv
