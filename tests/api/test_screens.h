#pragma once
// Small screens for driving the host interface in tests.

#include <functional>
#include <stdexcept>
#include <string>

#include "frame/context.h"
#include "frame/display.h"
#include "frame/input.h"
#include "frame/screen.h"

namespace orv::test {

// A screen whose behaviour each test fills in; counts its entries.
struct ScriptedScreen : Screen {
  std::string name;  // its title
  std::function<void(Context&, Input const&)> onInput;
  std::function<void(Context&, Display&)> onDisplay;
  std::function<void(Context&, bool)> onEnter;
  int entries = 0;
  int backEntries = 0;

  void enter(Context& ctx, bool back) override {
    ++entries;
    if (back) ++backEntries;
    if (onEnter) onEnter(ctx, back);
  }
  void input(Context& ctx, Input const& in) override {
    if (onInput) onInput(ctx, in);
  }
  std::string title(Context&) override { return name; }
  void display(Context& ctx, Display& d) override {
    Screen::display(ctx, d);
    if (onDisplay) onDisplay(ctx, d);
  }
};

}  // namespace orv::test
