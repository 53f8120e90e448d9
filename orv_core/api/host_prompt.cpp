// The host's own prompt (a typed line, a dialog) over a game: the core
// cannot see it, so the host says when it opens and closes, and the game's
// lines wait under a cover meanwhile.
#include "api/api_instance.h"
#include "api/orv.h"

using orv::api::guarded;

void orv_host_prompt_opened(orv_handle* h) {
  if (!h || !h->context || !h->speech) return;
  guarded("orv_host_prompt_opened", [&] {
    // Prompts nest (a dialog over the typed line): the game stays covered
    // until the last of them closes.
    if (h->hostPrompts++ > 0) return;
    if (orv::Screen const* const game = h->context->game()) h->hostPrompt = h->speech->cover(game->owner());
  });
}

void orv_host_prompt_closed(orv_handle* h) {
  if (!h) return;
  guarded("orv_host_prompt_closed", [&] {
    if (h->hostPrompts == 0) return;
    if (--h->hostPrompts > 0) return;
    h->hostPrompt.close();
    // What the game held tells where it is; a game that held nothing says it.
    if (h->context) h->context->backAtTheGame();
  });
}
