#pragma once
// A casino menu of lines that each stand for one key (a name, a table
// number), built from the online client at each entry and again whenever
// the client's state moves on while the menu is on top. A rebuild keeps
// the cursor on the same key. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/context.h"
#include "lobby/online_menu.h"
#include "net/online_client.h"

namespace orv {

template <typename Key>
class KeptList : public OnlineMenu {
 public:
  using OnlineMenu::OnlineMenu;

  void enter(Context& ctx, bool back) override {
    if (ready(ctx)) build(ctx);
    OnlineMenu::enter(ctx, back);
  }

  void update(Context& ctx, double seconds) override {
    OnlineMenu::update(ctx, seconds);
    if (ready(ctx) && changed(ctx)) build(ctx);
  }

 protected:
  // Whether the client holds what the list shows; until then the lines
  // stay as they are.
  virtual bool ready(Context&) const { return true; }

  // The lines for the client's state of now, added with add(); lines that
  // stand for no key (a notice that the list is empty) may be pushed onto
  // items directly, after the keyed ones.
  virtual void fill(Context& ctx) = 0;

  // Lists the lines again; the cursor goes back to its key when that is
  // still listed (the last such line), else to the first line.
  void build(Context& ctx) {
    builtRevision_ = ctx.online->revision;
    Key const wanted = selected < keys_.size() ? keys_[selected] : Key{};
    items.clear();
    keys_.clear();
    fill(ctx);
    selected = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == wanted) selected = i;
    }
  }

  void add(std::string const& label, Key key, std::function<void(Context&)> action) {
    items.push_back({[label] { return label; }, std::move(action)});
    keys_.push_back(std::move(key));
  }

  bool onTop(Context& ctx) const { return !ctx.screens.empty() && ctx.screens.back().get() == this; }

 private:
  // The client moved on since the last build while this menu is on top.
  bool changed(Context& ctx) const { return ctx.online && onTop(ctx) && ctx.online->revision != builtRevision_; }

  std::vector<Key> keys_;
  std::uint64_t builtRevision_ = 0;
};

}  // namespace orv
