#pragma once
// The display model the host draws: the top screen's title, lines, selection
// and archery target, plus the last texts spoken as subtitles. Rebuilt at the
// end of every frame; its revision moves on only when something changed, so
// the host redraws only then.

struct ApiInstance;

namespace orv::api {

void refreshDisplay(ApiInstance& h);

}  // namespace orv::api
