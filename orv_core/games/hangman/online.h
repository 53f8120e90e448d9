#pragma once
// Hangman at an online table: the screen the lobby's table menu pushes when
// the table's first "hangman_" message arrives (other than those the table
// menu speaks or drops itself).

#include <memory>

#include "frame/screen.h"

namespace orv {

struct Context;

// A new online hangman screen, not yet started; `parent` is where a lost
// connection leads back to.
std::unique_ptr<Screen> makeHangmanOnline(Context& ctx, Screen* parent);

}  // namespace orv
