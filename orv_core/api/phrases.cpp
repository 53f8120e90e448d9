// Phrases, immediate speech, the log, the list-edge sound, the window title
// and the refresh of the top screen, for the host's own texts.

#include <cstdint>
#include <utility>

#include "api/api_instance.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "api/host_lists.h"

namespace {

using orv::api::guarded;
using orv::api::singleText;

}  // namespace

char const* orv_phrase(orv_handle* h, char const* key) {
  if (!h || !key) return "";
  // An unknown key comes back as given: repaired, as every text handed out.
  return guarded("orv_phrase", "", [&] { return singleText(*h, orv::utf8::repaired(h->lang.get(key))); });
}

char const* orv_phrase_n(orv_handle* h, char const* key, int64_t n, int64_t max) {
  if (!h || !key) return "";
  return guarded("orv_phrase_n", "", [&] {
    return singleText(*h, orv::utf8::repaired(h->lang.format(key, {orv::Arg("n", static_cast<long long>(n)),
                                                                   orv::Arg("max", static_cast<long long>(max))})));
  });
}

void orv_set_terminal_keys(orv_handle* h, int on) {
  if (!h) return;
  guarded("orv_set_terminal_keys", [&] {
    std::erase(h->lang.variants, std::string("terminal"));
    if (on) h->lang.variants.insert(h->lang.variants.begin(), "terminal");
  });
}

void orv_say(orv_handle* h, char const* text) {
  if (!h || !text || !h->speech) return;
  guarded("orv_say", [&] { h->speech->as(orv::Speech::Owner::host()).sayNow(orv::api::textOf(text)); });
}

void orv_say_with(orv_handle* h, char const* given, int flags) {
  if (!h || !given || !h->speech) return;
  guarded("orv_say_with", [&] {
    std::string const text = orv::api::textOf(given);
    bool const secret = (flags & ORV_SAY_PRIVATE) != 0;
    // The host's own: no screen's entry cuts it, no cover holds it.
    orv::Speech::Voice const host = h->speech->as(orv::Speech::Owner::host());
    if ((flags & ORV_SAY_QUEUED) == 0) {
      if (secret)
        host.sayNowPrivate(text);
      else
        host.sayNow(text);
      return;
    }
    if (secret) {
      host.sayPrivate(text, "");
    } else {
      host.sayTitle(text);  // queued, not recorded, as orv_say's texts
    }
  });
}

void orv_log(orv_handle* h, char const* text) {
  if (!h || !text) return;
  guarded("orv_log", [&] { orv::log::write(orv::api::textOf(text)); });
}

void orv_edge_sound(orv_handle* h) {
  if (!h || !h->settings.borderSound) return;
  guarded("orv_edge_sound", [&] {
    h->audio.playOnce(orv::paths::sound("Menus/edge"), orv::Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
  });
}

char const* orv_title(orv_handle* h) {
  if (!h) return "";
  return guarded("orv_title", "", [&] {
    h->text.clear();
    if (!h->context) return h->text.c_str();
    orv::Context& ctx = *h->context;
    for (auto it = ctx.screens.rbegin(); it != ctx.screens.rend(); ++it) {
      if (!*it) continue;
      h->text = (*it)->title(ctx);
      if (!h->text.empty()) break;
    }
    return h->text.c_str();
  });
}

void orv_refresh(orv_handle* h) {
  if (!h || !h->context) return;
  guarded("orv_refresh", [&] {
    orv::Context& ctx = *h->context;
    if (ctx.screens.empty() || !ctx.screens.back()) return;
    orv::Screen& top = *ctx.screens.back();
    std::uint64_t const before = ctx.speech ? ctx.speech->textsQueued : 0;
    top.refresh(ctx);
    // A game that said something on its return says where it is by itself.
    if (ctx.speech && ctx.speech->textsQueued == before) ctx.backAtTheGame();
  });
}
