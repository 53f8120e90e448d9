// GameCore's input: the keyboard's actions, the view choice and the list
// movements carried to the core, and the accessible choices the keyboard
// moves through.

#include "game_core.h"

#include <algorithm>
#include <set>
#include <utility>

namespace orv::desktop {

// ---- Actions ------------------------------------------------------------------

void GameCore::sendAction(int action, bool down, bool repeat) {
  orv_handle* core = free();
  if (!core) return;
  if (down)
    held_.insert(action);
  else
    held_.erase(action);
  // What the player does next is told afresh.
  if (down) {
    playerActed();
    nameNoLongerAwaited();
    // A player already moving in the menu gone back to knows where they are.
    backUnnamed_ = 0;
  }
  InCore in(calls_);
  orv_input(core, action, down ? 1 : 0, repeat ? 1 : 0);
}

void GameCore::playerActed() {
  // The reader is past the window's coming back: the title follows again.
  if (title_.playerActed()) emit windowTitleChanged();
  followTitleNaming();
}

void GameCore::readerAsked() {
  if (title_.readerAsked()) emit windowTitleChanged();
  followTitleNaming();
}

void GameCore::pressAction(int action) {
  if (!free()) return;
  if (view_ != PlatformView::Game) selectView(PlatformView::Game);
  sendAction(action, true, false);
  sendAction(action, false, false);
}

void GameCore::silenceSpeech() {
  sendAction(ORV_ACTION_SILENCE, true, false);
  sendAction(ORV_ACTION_SILENCE, false, false);
}

void GameCore::releaseHeldKeys() {
  orv_handle* core = free();
  if (!core) return;
  std::set<int> const released = std::exchange(held_, {});
  InCore in(calls_);
  for (int action : released) orv_input(core, action, 0, 0);
}

// ---- Views ----------------------------------------------------------------------

std::optional<std::string> GameCore::viewName(PlatformView view) {
  orv_handle* core = free();
  if (!core) return std::nullopt;
  int const count = orv_view_count();
  for (int i = 0; i < count; ++i) {
    if (orv_view_number(i) != viewNumber(view)) continue;
    InCore in(calls_);
    return std::string(orv_view_name(core, i));
  }
  return std::nullopt;
}

void GameCore::selectView(PlatformView view) {
  orv_handle* core = free();
  if (!core || forms_.open() || sheets_.settings()) return;
  if (view != PlatformView::Game && view == view_) {
    ++focusRequest_;
    emit focusRequested();
    return;
  }
  int const count = orv_view_count();
  for (int i = 0; i < count; ++i) {
    if (orv_view_number(i) != viewNumber(view)) continue;
    std::string refusal;
    {
      InCore in(calls_);
      refusal = orv_view_refusal(core, i);
    }
    if (!refusal.empty()) {
      say(refusal);
      return;
    }
    break;
  }
  releaseHeldKeys();
  activeList_.reset();
  // Back from a side view onto a titled page that is no menu (a stop): the
  // page takes the focus as one element, which the reader reads by its
  // title; the core's word of where the player is would say it again.
  if (view == PlatformView::Game && view_ != PlatformView::Game && !picture_.showsMenu() && !picture_.title.empty())
    title_.readerReads(picture_.title);
  if (view != view_) {
    view_ = view;
    emit viewChanged();
  }
  {
    InCore in(calls_);
    orv_view_entered(core, viewNumber(view));
  }
  updateWindowTitle();
}

// ---- Lists --------------------------------------------------------------------

bool GameCore::moveInList(bool backward, bool toEdge, bool stepping, ListEdge const* given) {
  ListEdge const* list = given ? given : (activeList_ ? &*activeList_ : nullptr);
  orv_handle* core = free();
  if (!list || !core || list->labels.empty()) return false;
  int const last = static_cast<int>(list->labels.size()) - 1;
  int const end = backward ? 0 : last;
  int next = 0;
  if (list->index) {
    int const index = std::clamp(*list->index, 0, last);
    if (index == end) {
      sayAtEdge(!backward, list->labels[static_cast<std::size_t>(index)]);
      return true;
    }
    if (toEdge) {
      next = end;
    } else {
      if (!stepping) return false;
      next = std::clamp(index + (backward ? -1 : 1), 0, last);
    }
  } else {
    if (toEdge)
      next = end;
    else if (stepping)
      next = 0;
    else
      return false;
  }
  // The list may be replaced while it selects: keep what is said.
  std::string const label = list->labels[static_cast<std::size_t>(next)];
  // Where the screen reader follows the list's focus it reads the line:
  // said here too, it would be heard twice.
  bool const read = list->readerFollows && list->readerFollows();
  if (list->select) list->select(next);
  if (!read) say(label);
  return true;
}

void GameCore::sayAtEdge(bool last, std::string const& line, bool named) {
  // At the end already: the edge sound and the end named with its line.
  std::string const text = named ? phrase(last ? "platform.last" : "platform.first") + ", " + line : line;
  useCore([](orv_handle* core) { orv_edge_sound(core); });
  say(text);
}

void GameCore::choose(int index) {
  orv_handle* core = free();
  if (!core || view_ != PlatformView::Game) return;
  playerActed();
  InCore in(calls_);
  orv_display_choose(core, index);
}

void GameCore::focusLine(int index) {
  if (index < 0 || index == picture_.selected || view_ != PlatformView::Game) return;
  // Asked from inside a call: the core hears of it once the call is over.
  if (deferIfBusy([this, index] { focusLine(index); })) return;
  playerActed();
  InCore in(calls_);
  orv_display_focus(calls_.handle(), index);
}

void GameCore::publishList(ListEdge list) { activeList_ = std::move(list); }

void GameCore::withdrawList(std::vector<std::string> const& labels) {
  if (activeList_ && activeList_->labels == labels) activeList_.reset();
}

// ---- Accessible choices ----------------------------------------------------------

void GameCore::setChoice(std::string const& label, ListEdge edge) { choices_[label] = std::move(edge); }

void GameCore::removeChoice(std::string const& label) {
  choices_.erase(label);
  if (focusedChoice_ == label) focusedChoice_.reset();
}

ListEdge const* GameCore::choice(std::string const& label) const {
  auto const found = choices_.find(label);
  return found == choices_.end() ? nullptr : &found->second;
}

void GameCore::choiceFocus(std::string const& label, bool focused) {
  if (focused)
    focusedChoice_ = label;
  else if (focusedChoice_ == label)
    focusedChoice_.reset();
}

}  // namespace orv::desktop
