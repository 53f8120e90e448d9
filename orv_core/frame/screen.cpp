/*
 * Supplies a screen's default behaviour, so that a concrete one has to write only enter and input.
 * The defaults that speak use the screen's own voice, and where and display both draw on title, so
 * overriding title alone serves both.
 */
#include "frame/screen.h"

#include "base/lang.h"
#include "frame/context.h"
#include "frame/display.h"
#include "speech/speech.h"

namespace orv {

void Screen::hide(Context&) {}

void Screen::update(Context&, double) {}

bool Screen::updatesUnderDialog() const { return false; }

bool Screen::keepsVoice() const { return false; }

bool Screen::goesOnUnderCover() const { return false; }

void Screen::help(Context& ctx) { voice(ctx).sayNow(ctx.lang->get("platform.menu_help")); }

void Screen::where(Context& ctx) {
  std::string const t = title(ctx);
  if (!t.empty()) voice(ctx).say(t);
}

std::vector<std::string> Screen::stillTrue(Context&) { return {}; }

void Screen::viewChanged(Context&) {}

std::string Screen::title(Context&) { return {}; }

std::string Screen::music() { return {}; }

void Screen::display(Context& ctx, Display& d) { d.title = title(ctx); }

void Screen::choose(Context&, int) {}

void Screen::focus(Context&, int) {}

// Passes true, so the screen takes it for a return, not a first showing.
void Screen::refresh(Context& ctx) { enter(ctx, true); }

bool Screen::quitLocal(Context&) { return false; }

bool Screen::hostsLocally() { return false; }

bool Screen::farewell(Context&, std::function<void(Context&)>) { return false; }

}  // namespace orv
