#pragma once
// The base of every spoken menu of the online casino. While on top it goes
// back to its parent screen as soon as the connection is not up, speaks the
// casino notices that arrive (unless it says it does not receive them),
// hands at most one server reply a frame to `reply`, and drops activation
// while the server still owes an answer. It also asks the player through
// host forms and yes/no dialogs. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/form_field.h"
#include "frame/menu_screen.h"

namespace orv {

struct Context;
namespace net {
struct Reply;
}

class OnlineMenu : public MenuScreen {
 public:
  // No items yet; back pops. An empty title function gives no title.
  OnlineMenu(Screen* parent, std::function<std::string()> title);
  ~OnlineMenu() override;

  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double seconds) override;

  // Whether the menu speaks casino events; those it does not take stay
  // queued for the next menu that does.
  virtual bool receivesEvents() const;
  // One answer of the server: the common handling of the lobby.
  virtual void reply(Context& ctx, net::Reply const& answer);

  // Shows a form; `submit` gets the answered fields in the order given, only
  // when the player confirms it and this menu still exists. A cancel stops
  // speech and says the current line again.
  void ask(Context& ctx, std::string const& title, std::vector<FormField> fields,
           std::function<void(Context&, std::vector<FormField> const&)> submit);

  // Back to `parent`, every screen above it retired. A parent that is null
  // or no longer on the stack takes only this menu off.
  void returnToParent(Context& ctx);

  // Where the casino falls back to; never owned, only compared.
  Screen* const parent;
  // True until the destructor; form completions hold a copy.
  std::shared_ptr<bool> const alive;
};

// A yes/no dialog over `parent` (see OnlineMenu::parent): "yes" then "no",
// opened on "no"; back answers no. Yes pops the dialog, then runs `yes`. A
// connection that drops returns to the parent without running it.
std::unique_ptr<Screen> makeOnlineConfirm(Context& ctx, Screen* parent, std::string question,
                                          std::function<void(Context&)> yes);

}  // namespace orv
