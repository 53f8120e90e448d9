/*
 * Copies the core's whole display model into a Picture in one pass, so that the result can be kept
 * and compared apart from the core.
 */
#include "picture.h"

namespace orv::desktop {

Picture readPicture(orv_handle* core) {
  Picture p;
  p.title = orv_display_title(core);
  int const lines = orv_display_line_count(core);
  for (int i = 0; i < lines; ++i) p.lines.emplace_back(orv_display_line(core, i));
  p.selected = orv_display_selected(core);
  p.leaving = orv_display_leaving(core) != 0;
  p.status = orv_display_status(core);
  int const subtitles = orv_display_subtitle_count(core);
  for (int i = 0; i < subtitles; ++i) p.subtitles.emplace_back(orv_display_subtitle(core, i));
  orv_target t{};
  orv_display_get_target(core, &t);
  // Filled by position: the order must stay that of Picture::Target's members.
  p.target = {t.shown != 0, t.aiming != 0, t.x, t.y, t.maxX, t.maxY, t.ring, t.rings, t.round, t.rounds,
              t.arrowsLeft, t.roundScore, t.required, t.total};
  return p;
}

}  // namespace orv::desktop
