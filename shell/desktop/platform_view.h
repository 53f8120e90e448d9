#pragma once
// The views the window shows, each with the number the core's view list
// gives it (also its Ctrl+digit shortcut).

#include <array>
#include <optional>

namespace orv::desktop {

enum class PlatformView { Game, Messages, Voice, Friends, History, Leaderboard };

inline constexpr std::array<PlatformView, 6> kAllViews{PlatformView::Game,    PlatformView::Messages,
                                                      PlatformView::Voice,   PlatformView::Friends,
                                                      PlatformView::History, PlatformView::Leaderboard};

// Game 1, messages 2, voice 3, friends 4, history 5, leaderboard 0.
int viewNumber(PlatformView view);
std::optional<PlatformView> viewWithNumber(int number);
// "game", "messages", ... for the log.
char const* viewLogName(PlatformView view);
// The first index of the core's view list with the view's number; 0 when
// the core lists no such view.
int coreViewIndex(PlatformView view);

}  // namespace orv::desktop
