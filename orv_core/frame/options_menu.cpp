/*
 * Runs an options menu on top of the virtual methods through which a game's own menu describes its
 * options. The labels are worked out when they are asked for, so a change made by a choice list,
 * the number form or a step shows without building the lines again. An option with numberMax above
 * 0 goes to the host's form; the others use a pushed list or are stepped in place. Validating
 * takes the edited options, closes the menu and then hands them on.
 */
#include "frame/options_menu.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "speech/speech.h"

namespace orv {

// In kThinkChoices, 10 gives position 3, while 8 is not there and gives `missing`.
int choiceOf(std::span<int const> list, int value, int missing) {
  auto const at = std::find(list.begin(), list.end(), value);
  return at == list.end() ? missing : static_cast<int>(at - list.begin());
}

OptionsMenuBase::OptionsMenuBase(std::string titleKey, std::string validateKey, std::string defaultsKey, Done onDone)
    : MenuScreen(nullptr, {}, 0),
      titleKey(std::move(titleKey)),
      validateKey(std::move(validateKey)),
      defaultsKey(std::move(defaultsKey)),
      onDone(std::move(onDone)) {
  onBack = [](Context& ctx) { ctx.pop(); };
}

// Relies on pure virtual methods such as optionCount, so it cannot be called from this class's
// constructor; the derived menu has to exist first.
void OptionsMenuBase::build(Context& ctx, std::size_t select) {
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
                     restoreDefaults(ctx);
                     voice(ctx).sayNow(ctx.lang->get(defaultsDoneKey()));
                   }});
  // The two lines added above keep the list from being empty, so the subtraction cannot wrap. With
  // 4 options there are 6 lines, and a `select` of 9 becomes 5.
  selected = std::min(select, items.size() - 1);
}

void OptionsMenuBase::input(Context& ctx, Input const& in) {
  // Shift with the arrows, or Left and Right as on a side view's choice.
  bool const up = in.action == kStepUp || in.action == actions::Right;
  bool const down = in.action == kStepDown || in.action == actions::Left;
  // The check against optionCount comes first because the last two lines are not options and
  // numberMax must not see their index. On those lines, and on number options, the keys go to the
  // base menu.
  if (in.down && (up || down) && selected < optionCount() && numberMax(selected) == 0) {
    step(ctx, selected, up ? 1 : -1, in.repeat);
    return;
  }
  MenuScreen::input(ctx, in);
}

std::string OptionsMenuBase::optionLabel(Context& ctx, std::size_t index) const {
  return ctx.lang->format(labelKey(index), {Arg("value", valueText(ctx, index))});
}

void OptionsMenuBase::pick(Context& ctx, std::size_t index) {
  Context* const c = &ctx;
  std::vector<MenuItem> choices;
  for (int choice = 0; choice < choiceCount(index); ++choice) {
    choices.push_back({[this, c, index, choice] { return choiceText(*c, index, choice); },
                       [this, index, choice](Context& ctx) {
                         store(index, choice);
                         ctx.pop();
                       }});
  }
  // A current choice of -1 has no line of its own, so the list opens on its first line.
  int const current = std::max(currentChoice(index), 0);
  ctx.push(std::make_unique<MenuScreen>([this, c, index] { return optionLabel(*c, index); }, std::move(choices),
                                        static_cast<std::size_t>(current)));
}

void OptionsMenuBase::typeNumber(Context& ctx, std::size_t index, std::string const& text, std::string const& prefix) {
  // Without a form from the host a number cannot be edited, and activating the line does nothing.
  if (!ctx.showForm) return;
  Lang const& lang = *ctx.lang;
  long long const most = numberMax(index);
  FormField field;
  field.label = lang.get(numberFieldKey());
  field.kind = FormField::Text;
  // Empty text means a first showing, which offers the current number. A refused blank answer also
  // arrives here as empty text and so brings the current number back.
  field.value = text.empty() ? std::to_string(number(index)) : text;
  std::string const title =
      (prefix.empty() ? "" : prefix + " ") + lang.format(numberTitleKey(index), {Arg("max", most)});
  std::weak_ptr<int> const menu = alive;
  ctx.showForm(title, {field}, [this, menu, index, most, host = &ctx](bool ok, std::vector<FormField> fields) {
    // The expiry test has to come before anything that touches `this`, which may be gone by the
    // time the answer arrives.
    if (menu.expired() || !ok || fields.empty()) return;
    Context& ctx = *host;
    std::string const typed = fields[0].value;
    std::string digits;
    for (char ch : typed)
      if (ch != ' ') digits += ch;
    // Spaces are already dropped, so "1 000" counts as 1000. The limit of nine digits keeps stoll
    // from throwing on a number too large, and the digit test rules out signs and letters.
    bool valid = !digits.empty() && digits.size() <= 9 &&
                 std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    long long const value = valid ? std::stoll(digits) : 0;
    valid = valid && value >= 1 && value <= most;
    if (!valid) {
      // Reopens the form with the text as typed, spaces included, so the player can correct it.
      typeNumber(ctx, index, typed, ctx.lang->format(numberRefusedKey(), {Arg("max", most)}));
      return;
    }
    setNumber(index, value);
    voice(ctx).sayNow(valueText(ctx, index));
  });
}

// With these defaults every option is a list of choices. A menu that has a number option overrides
// this group of methods together.
long long OptionsMenuBase::numberMax(std::size_t) const { return 0; }
long long OptionsMenuBase::number(std::size_t) const { return 0; }
void OptionsMenuBase::setNumber(std::size_t, long long) {}
std::string OptionsMenuBase::numberFieldKey() const { return {}; }
std::string OptionsMenuBase::numberTitleKey(std::size_t) const { return {}; }
std::string OptionsMenuBase::numberRefusedKey() const { return {}; }

bool OptionsMenuBase::acceptable(Context&) const { return true; }

void OptionsMenuBase::validate(Context& ctx) {
  // A refusal leaves the menu open with its edits intact; acceptable has already told the player
  // why.
  if (!acceptable(ctx)) return;
  // Popping deletes the menu after the input, so what it hands on is taken
  // first.
  auto const done = onDone;
  nlohmann::json const options = edited();
  // Popped before `done` runs, so that a screen pushed by `done` is not the one this pop removes.
  ctx.pop();
  if (done) done(ctx, options);
}

std::string OptionsMenuBase::valueText(Context& ctx, std::size_t index) const {
  // currentChoice may be -1, so a menu that can return it needs a choiceText that copes with -1,
  // or its own valueText.
  return choiceText(ctx, index, currentChoice(index));
}

void OptionsMenuBase::step(Context& ctx, std::size_t index, int delta, bool repeat) {
  // From -1, a step up gives 0 and picks the first choice, while a step down gives -2 and is
  // answered as the top of the list.
  int const next = currentChoice(index) + delta;
  if (next < 0 || next >= choiceCount(index)) {
    // At its end, said as a menu says its end.
    if (!repeat)
      voice(ctx).sayNow(ctx.lang->get(delta > 0 ? "platform.last" : "platform.first") + ", " +
                        choiceText(ctx, index, currentChoice(index)));
    return;
  }
  store(index, next);
  ctx.speech->lineQuietly(optionLabel(ctx, index));
  // A host presenting the lines itself shows the line renamed, and the
  // screen reader reads it there.
  if (!ctx.nativeMenus) voice(ctx).sayNow(choiceText(ctx, index, next));
}

}  // namespace orv
