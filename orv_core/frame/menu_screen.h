#pragma once
// The spoken menu, base of every menu of the program. Title and lines are
// functions, so a menu always speaks the current language and counts. It
// speaks its title and current line through the speech queue, plays the menu
// sounds, moves with the arrow actions without wrapping, and runs an item's
// action on activation.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "frame/screen.h"

namespace orv {

struct Lang;

struct MenuItem {
  std::function<std::string()> label;
  // Empty: activating the line only plays the select sound.
  std::function<void(Context&)> action;
};

class MenuScreen : public Screen {
 public:
  // `selected` is clamped to the last line (0 for an empty list).
  MenuScreen(std::function<std::string()> titleFn, std::vector<MenuItem> items, std::size_t selected);

  void enter(Context& ctx, bool back) override;
  void input(Context& ctx, Input const& in) override;
  void help(Context& ctx) override;
  void where(Context& ctx) override;
  std::string music() override;
  void display(Context& ctx, Display& d) override;
  void choose(Context& ctx, int line) override;
  void focus(Context& ctx, int line) override;

  // Queues prefix + the current line as a spoken menu line; nothing for an
  // empty menu.
  void sayCurrent(Context& ctx, std::string const& prefix);
  // The same line as the answer to a key: said at once, ahead of another
  // player's words, which follow it.
  void answerWithCurrent(Context& ctx, std::string const& prefix);
  // Makes `index` current with the move sound of its direction and says it.
  void moveTo(Context& ctx, std::size_t index, bool down);
  // Says the pending notice at entry; queued and recorded in the history.
  virtual void sayNotice(Context& ctx, std::string const& text);

  // Run by the back action; empty pops this menu.
  std::function<void(Context&)> onBack;
  // Say the title on the next entry even when coming back; lasts one entry.
  bool sayTitleAgain = false;
  // Said once at the next entry, before the title.
  std::string notice;
  // A dialog does not hide a screen under it that is not a menu, keeps that
  // screen's music, and its help repeats its question.
  bool dialog = false;
  std::function<std::string()> titleFn;
  // What the menu holds beyond its lines (where else to look), said by its
  // help after the title; empty for most menus.
  std::function<std::string()> about;
  std::vector<MenuItem> items;
  // Below items.size() whenever items is not empty; subclasses that rebuild
  // items keep it so.
  std::size_t selected = 0;

 private:
  std::string labelAt(std::size_t index) const;
  // The edge feedback, once for a key held against the edge: its repeats
  // would cut it off again and again.
  void atEdge(Context& ctx, Input const& in, char const* key);
  bool edgeSaid_ = false;
};

// The move would leave the list: the edge sound (when the player wants it),
// then the phrase `key`, a comma and the current line.
void sayEdge(Context& ctx, MenuScreen& menu, char const* key);

// A label or title that speaks the phrase `key` in the language of the
// moment; `key` must outlive it (a string literal).
std::function<std::string()> phraseLabel(Lang const* lang, char const* key);

// Whether s is a menu with its dialog flag set.
bool isDialogMenu(Screen const* s);

}  // namespace orv
