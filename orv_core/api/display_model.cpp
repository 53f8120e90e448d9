/*
 * Keeps a copy of what the top screen shows and gives it to the host through plain C getters.
 * refreshDisplay lets the top screen fill a new Display, takes the recent speech as subtitles, and
 * stores both only if something differs, raising displayRevision. The getters read that stored
 * copy, so the host can compare revisions and reread when the number has moved. orv_display_choose
 * and orv_display_focus go the other way and pass a line index to the top screen.
 */
#include "api/display_model.h"

#include <cstring>

#include "api/api_instance.h"
#include "api/host_lists.h"

namespace orv::api {
namespace {

// A field added to Target must be compared here and copied in orv_display_get_target. Without the
// comparison, a change in that field alone would not raise the revision.
bool sameTarget(Display::Target const& a, Display::Target const& b) {
  return a.shown == b.shown && a.aiming == b.aiming && a.x == b.x && a.y == b.y && a.maxX == b.maxX &&
         a.maxY == b.maxY && a.ring == b.ring && a.rings == b.rings && a.round == b.round &&
         a.rounds == b.rounds && a.arrowsLeft == b.arrowsLeft && a.roundScore == b.roundScore &&
         a.required == b.required && a.total == b.total;
}

bool sameModel(Display const& a, Display const& b) {
  return a.title == b.title && a.lines == b.lines && a.selected == b.selected && sameTarget(a.target, b.target) &&
         a.leaving == b.leaving && a.status == b.status;
}

}  // namespace

void refreshDisplay(ApiInstance& h) {
  Display fresh;
  std::vector<std::string> subtitles;
  Context& ctx = *h.context;
  // With no screen on the stack, fresh keeps its default values, so the last screen's lines do not
  // linger in the model.
  if (!ctx.screens.empty() && ctx.screens.back()) ctx.screens.back()->display(ctx, fresh);
  if (h.speech) subtitles.assign(h.speech->recent.begin(), h.speech->recent.end());
  // An unchanged model keeps the stored strings, which the host may still hold.
  if (sameModel(fresh, h.display) && subtitles == h.subtitles) return;
  // Replacing the model ends the life of the strings behind pointers the host got earlier from the
  // title, line and status getters.
  h.display = std::move(fresh);
  h.subtitles = std::move(subtitles);
  ++h.displayRevision;
}

}  // namespace orv::api

namespace {

using orv::api::guarded;
using orv::api::textAt;

}  // namespace

uint64_t orv_display_revision(orv_handle* h) { return h ? h->displayRevision : 0; }

char const* orv_display_title(orv_handle* h) { return h ? h->display.title.c_str() : ""; }

int orv_display_line_count(orv_handle* h) { return h ? static_cast<int>(h->display.lines.size()) : 0; }

char const* orv_display_line(orv_handle* h, int i) { return h ? textAt(h->display.lines, i) : ""; }

int orv_display_selected(orv_handle* h) { return h ? h->display.selected : -1; }

int orv_display_leaving(orv_handle* h) { return h && h->display.leaving ? 1 : 0; }

char const* orv_display_status(orv_handle* h) { return h ? h->display.status.c_str() : ""; }

int orv_display_subtitle_count(orv_handle* h) { return h ? static_cast<int>(h->subtitles.size()) : 0; }

char const* orv_display_subtitle(orv_handle* h, int i) { return h ? textAt(h->subtitles, i) : ""; }

void orv_display_get_target(orv_handle* h, orv_target* out) {
  if (!out) return;
  // Zeroed before the handle is checked, so a null handle reads as a target that is not shown.
  std::memset(out, 0, sizeof *out);
  if (!h) return;
  orv::Display::Target const& t = h->display.target;
  out->shown = t.shown ? 1 : 0;
  out->aiming = t.aiming ? 1 : 0;
  out->x = t.x;
  out->y = t.y;
  out->maxX = t.maxX;
  out->maxY = t.maxY;
  out->ring = t.ring;
  out->rings = t.rings;
  out->round = t.round;
  out->rounds = t.rounds;
  out->arrowsLeft = t.arrowsLeft;
  out->roundScore = t.roundScore;
  out->required = t.required;
  out->total = t.total;
}

void orv_display_choose(orv_handle* h, int i) {
  if (!h || !h->context) return;
  guarded("orv_display_choose", [&] {
    orv::Context& ctx = *h->context;
    // The index is passed on as the host gave it; no range is checked here, so a screen's choose
    // must cope with one that matches no line.
    if (!ctx.screens.empty() && ctx.screens.back()) ctx.screens.back()->choose(ctx, i);
  });
}

void orv_display_focus(orv_handle* h, int i) {
  if (!h || !h->context) return;
  guarded("orv_display_focus", [&] {
    orv::Context& ctx = *h->context;
    if (!ctx.screens.empty() && ctx.screens.back()) ctx.screens.back()->focus(ctx, i);
  });
}

void orv_set_native_menus(orv_handle* h, int on) {
  if (h && h->context) h->context->nativeMenus = on != 0;
}
