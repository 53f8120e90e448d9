/*
 * Runs a spoken list menu: input moves the selection or runs the selected item's action, and each
 * move stops the current speech, plays a sound and reads the new line. Labels and the title are
 * callbacks evaluated whenever they are needed, so they follow changing state. A host that shows
 * the lines itself comes in through choose and focus, which set the same selection the keys use.
 */
#include "frame/menu_screen.h"

#include <algorithm>
#include <utility>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/valid_index.h"
#include "frame/context.h"
#include "frame/display.h"
#include "frame/input.h"
#include "speech/speech.h"

namespace orv {

namespace {

void playMenuSound(Context& ctx, char const* name) {
  ctx.audio->playOnce(paths::sound(name), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
}

}  // namespace

MenuScreen::MenuScreen(std::function<std::string()> titleFn, std::vector<MenuItem> items,
                       std::size_t selected)
    : titleFn(std::move(titleFn)), items(std::move(items)) {
  // An index past the end lands on the last item: 5 with three items gives 2. The empty case is
  // split off because size() - 1 would wrap around there.
  this->selected = this->items.empty() ? 0 : std::min(this->items.size() - 1, selected);
}

// Does not check the index, so callers must rule out an empty list first. An item without a label
// reads as empty text.
std::string MenuScreen::labelAt(std::size_t index) const {
  auto const& label = items[index].label;
  return label ? label() : std::string();
}

void MenuScreen::sayCurrent(Context& ctx, std::string const& prefix) {
  if (items.empty()) return;
  voice(ctx).line(prefix + labelAt(selected));
}

void MenuScreen::answerWithCurrent(Context& ctx, std::string const& prefix) {
  if (items.empty()) return;
  voice(ctx).lineNow(prefix + labelAt(selected));
}

void MenuScreen::moveTo(Context& ctx, std::size_t index, bool down) {
  selected = index;
  // Leaving the edge rearms its announcement, so a key held until the next edge is heard there
  // again.
  edgeSaid_ = false;
  voice(ctx).stop();
  playMenuSound(ctx, down ? "Menus/move_down" : "Menus/move_up");
  answerWithCurrent(ctx, "");
}

void MenuScreen::sayNotice(Context& ctx, std::string const& text) { voice(ctx).say(text); }

void sayEdge(Context& ctx, MenuScreen& menu, char const* key) {
  menu.voice(ctx).stop();
  if (ctx.settings->borderSound) playMenuSound(ctx, "Menus/edge");
  // The edge phrase goes in front of the current line, so the player hears both the limit and
  // where they stand.
  menu.answerWithCurrent(ctx, ctx.lang->get(key) + ", ");
}

bool isDialogMenu(Screen const* s) {
  // The cast yields null for a null screen as well as for another kind of screen, so both answer
  // false.
  auto const* menu = dynamic_cast<MenuScreen const*>(s);
  return menu && menu->dialog;
}

void MenuScreen::enter(Context& ctx, bool back) {
  Speech::Voice const speech = voice(ctx);
  // What the screen below was saying ends here, not what the host queued.
  ctx.speech->stopScreens();
  // The exchange empties the notice as it is taken, so it is spoken on one entry only.
  if (!notice.empty()) sayNotice(ctx, std::exchange(notice, {}));
  // Coming back from a screen above skips the title unless sayTitleAgain asked for it, and that
  // request lasts for one entry.
  if ((!back || sayTitleAgain) && titleFn) speech.sayTitle(titleFn());
  sayTitleAgain = false;
  if (!ctx.nativeMenus) {
    sayCurrent(ctx, "");
  } else if (!items.empty()) {
    // The host presents the lines itself: show the current one, unspoken.
    ctx.speech->lineQuietly(labelAt(selected));
  }
}

void MenuScreen::input(Context& ctx, Input const& in) {
  if (!in.down) return;
  if (items.empty() && in.action != actions::Back) return;
  // For an empty list this wraps to a huge value, but then only Back gets this far, and it does
  // not use it.
  std::size_t const last = items.size() - 1;
  switch (in.action) {
    case actions::Up:
      if (selected > 0) {
        moveTo(ctx, selected - 1, false);
      } else {
        atEdge(ctx, in, "platform.first");
      }
      break;
    case actions::Down:
      if (selected < last) {
        moveTo(ctx, selected + 1, true);
      } else {
        atEdge(ctx, in, "platform.last");
      }
      break;
    case actions::First:
      if (selected != 0) {
        moveTo(ctx, 0, false);
      } else {
        atEdge(ctx, in, "platform.first");
      }
      break;
    case actions::Last:
      if (selected < last) {
        moveTo(ctx, last, true);
      } else {
        atEdge(ctx, in, "platform.last");
      }
      break;
    case actions::Activate:
    case actions::Select: {
      // A held key activates once; otherwise its repeats could go on to trigger the action again.
      if (in.repeat) break;
      voice(ctx).stop();
      playMenuSound(ctx, "Menus/select");
      // A copy, so an action that rebuilds the items does not destroy
      // itself while it runs.
      auto const action = items[selected].action;
      if (action) action(ctx);
      break;
    }
    case actions::Back: {
      if (in.repeat) break;
      voice(ctx).stop();
      // Copied for the same reason as the action above: the handler may replace onBack or end this
      // menu while it runs.
      auto const back = onBack;
      if (back) {
        back(ctx);
      } else {
        ctx.pop();
      }
      break;
    }
    default:
      break;
  }
}

void MenuScreen::atEdge(Context& ctx, Input const& in, char const* key) {
  // Holding Down through three items reads the second and third, announces the edge once and then
  // stays quiet. A fresh press at the edge announces it again.
  if (in.repeat && edgeSaid_) return;
  edgeSaid_ = true;
  sayEdge(ctx, *this, key);
}

void MenuScreen::help(Context& ctx) {
  // A dialog repeats its title and the current line instead of explaining the keys.
  if (dialog && titleFn) {
    voice(ctx).stop();
    voice(ctx).say(titleFn());
    sayCurrent(ctx, "");
  } else {
    // What the menu is (its title), then its keys.
    std::string const title = titleFn ? titleFn() : std::string();
    std::string text = ctx.lang->get("platform.menu_help");
    // The text is built back to front, so it is heard as title, then about, then the keys.
    if (about) text = about() + " " + text;
    if (!title.empty()) text = title + ". " + text;
    voice(ctx).sayNow(text);
  }
}

void MenuScreen::where(Context& ctx) {
  // A host presenting the lines itself gives its list the focus again, and
  // the screen reader reads the line there.
  if (ctx.nativeMenus) return;
  sayCurrent(ctx, "");
}

std::string MenuScreen::music() { return "Menus/menu_music"; }

void MenuScreen::display(Context&, Display& d) {
  d.title = titleFn ? titleFn() : std::string();
  for (std::size_t i = 0; i < items.size(); ++i) d.lines.push_back(labelAt(i));
  // With no items, -1 tells the display that nothing is selected, since the index itself would
  // still be 0.
  d.selected = items.empty() ? -1 : static_cast<std::int32_t>(selected);
}

void MenuScreen::choose(Context& ctx, int line) {
  // The line is a signed number from outside the menu, so one out of range is ignored before it is
  // converted to an index.
  if (!validIndex(line, items.size())) return;
  selected = static_cast<std::size_t>(line);
  if (items[selected].action) {
    // Through the virtual input, so a subclass that overrides it sees the
    // activation as a key press.
    input(ctx, Input{actions::Activate, true, false});
  } else {
    voice(ctx).stop();
    sayCurrent(ctx, "");
  }
}

// Moves the selection without running the action or playing a sound, so a later Select acts on the
// line the host has focused.
void MenuScreen::focus(Context& ctx, int line) {
  if (!validIndex(line, items.size())) return;
  selected = static_cast<std::size_t>(line);
  ctx.speech->lineQuietly(labelAt(selected));
}

std::function<std::string()> phraseLabel(Lang const* lang, char const* key) {
  // Captures both pointers as they are, so the language object and the key text must outlive the
  // label. The lookup runs on each call.
  return [lang, key] { return lang->get(key); };
}

}  // namespace orv
