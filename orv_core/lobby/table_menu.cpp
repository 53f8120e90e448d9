#include "lobby/table_menu.h"

#include "frame/screen.h"

namespace orv {

// The table's own menu comes with the tables of the casino; until then the
// lobby stays where it is when a table is confirmed.
std::unique_ptr<Screen> makeTableMenu(Context&, Screen*) { return nullptr; }

}  // namespace orv
