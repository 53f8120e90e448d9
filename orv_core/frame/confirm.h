#pragma once
// The yes/no question: a dialog menu titled with the question, "yes" then
// "no", starting on "no"; back closes it like "no".

#include <functional>
#include <memory>
#include <string>

#include "frame/menu_screen.h"

namespace orv {

struct Context;

// `questionKey` is the phrase key of the question; `yes` runs after the
// dialog has been taken off the stack.
std::unique_ptr<MenuScreen> makeConfirm(Context& ctx, std::string questionKey, std::function<void(Context&)> yes);

}  // namespace orv
