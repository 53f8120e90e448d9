#pragma once
// The casino's lobby menu as the frame knows it. The lobby's menus live above
// the frame, yet the frame's table keys and the lobby's own walks back to the
// lobby (joining a friend's table, a table reply that lands elsewhere) all
// need "the topmost casino menu": the lobby menu carries this mark, and this
// one query finds it.

namespace orv {

struct Context;
class Screen;

class CasinoLobby {
 public:
  // The screen the whole casino falls back to: the one under which the
  // lobby was made.
  virtual Screen* lobbyParent() const = 0;

 protected:
  ~CasinoLobby() = default;
};

struct FoundLobby {
  Screen* menu = nullptr;    // the lobby menu itself
  Screen* parent = nullptr;  // its lobbyParent()
  explicit operator bool() const { return menu != nullptr; }
};

// The last lobby menu met walking the stack from the bottom; empty when
// there is none.
FoundLobby topCasinoMenu(Context const& ctx);

}  // namespace orv
