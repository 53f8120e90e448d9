#pragma once
// The first screen of every start: a greeting, the headphones hint and, on
// the very first start, the menu help; then the main menu takes its place,
// when the speech is over or at the first key press.

#include <memory>

#include "frame/screen.h"

namespace orv {

std::unique_ptr<Screen> makeWelcome();

}  // namespace orv
