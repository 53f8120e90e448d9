#pragma once
// The orv_host slots that reach the window: each turns the C arguments into
// the shell's types and hands them to the GameCore in the context slot.
// They all arrive on the main thread, inside an orv_ call. Slots the desktop
// leaves empty: captions (the window shows subtitles), vibration, and the
// settings and radio windows until their sheets exist.

#include "api/orv.h"

namespace orv::desktop {

class GameCore;

void addWindowCallbacks(orv_host& table, GameCore& core);

}  // namespace orv::desktop
