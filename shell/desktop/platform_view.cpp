/*
 * Ties each view to its number in the core, its log name and its place in the core's view list;
 * viewNumber holds the numbers, and both lookups search by it.
 */
#include "platform_view.h"

#include "api/orv.h"

namespace orv::desktop {

int viewNumber(PlatformView view) {
  switch (view) {
    case PlatformView::Game: return 1;
    case PlatformView::Messages: return 2;
    case PlatformView::Voice: return 3;
    case PlatformView::Friends: return 4;
    case PlatformView::History: return 5;
    case PlatformView::Leaderboard: return 0;
  }
  return 1;
}

std::optional<PlatformView> viewWithNumber(int number) {
  // Searching through viewNumber keeps the pairs in one place: 0 finds Leaderboard, 6 finds
  // nothing.
  for (PlatformView v : kAllViews)
    if (viewNumber(v) == number) return v;
  return std::nullopt;
}

char const* viewLogName(PlatformView view) {
  switch (view) {
    case PlatformView::Game: return "game";
    case PlatformView::Messages: return "messages";
    case PlatformView::Voice: return "voice";
    case PlatformView::Friends: return "friends";
    case PlatformView::History: return "history";
    case PlatformView::Leaderboard: return "leaderboard";
  }
  return "game";
}

int coreViewIndex(PlatformView view) {
  int const count = orv_view_count();
  for (int i = 0; i < count; ++i)
    if (orv_view_number(i) == viewNumber(view)) return i;
  return 0;
}

}  // namespace orv::desktop
