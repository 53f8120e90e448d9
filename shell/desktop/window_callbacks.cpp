/*
 * Fills an orv_host table with captureless lambdas that pass each call on to the GameCore. As they
 * can capture nothing, they find it through the table's context pointer, which core() casts back.
 */
#include "window_callbacks.h"

#include "game_core.h"

namespace orv::desktop {

namespace {

// The cast is right because addWindowCallbacks() stores a GameCore pointer in context; putting
// another type there would break every slot set below.
GameCore& core(void* context) { return *static_cast<GameCore*>(context); }

}  // namespace

// The table keeps just the address of gameCore, which must therefore outlive any call through
// these slots. Slots not named here keep what the caller put in them.
void addWindowCallbacks(orv_host& table, GameCore& gameCore) {
  table.context = &gameCore;
  table.speak = [](void* c, char const* text, void* token) { return core(c).hostSpeak(text, token); };
  table.stop_speech = [](void* c) { core(c).hostStopSpeech(); };
  table.quit = [](void* c) { core(c).hostQuit(); };
  table.open_settings = [](void* c) { core(c).hostOpenSettings(); };
  table.open_stream_window = [](void* c) { core(c).hostOpenStreamWindow(); };
  table.show_form = [](void* c, char const* title, int count, char const* const* labels, int const* kinds,
                       char const* const* values, int const* numbers, void* token) {
    core(c).hostShowForm(makeFormRequest(title, count, labels, kinds, values, numbers, token));
  };
  table.copy_text = [](void* c, char const* text) { core(c).hostCopyText(text); };
  table.save_text_file = [](void* c, char const* name, char const* text, char* savedName, int capacity) {
    return core(c).hostSaveTextFile(name, text, savedName, capacity);
  };
  table.show_line = [](void* c, char const* text) { core(c).hostShowLine(text); };
  table.open_file = [](void* c, char const* path) { return core(c).hostOpenFile(path); };
  table.save_history = [](void* c, char const* name, char const* html) {
    return core(c).hostSaveHistory(name, html);
  };
}

}  // namespace orv::desktop
