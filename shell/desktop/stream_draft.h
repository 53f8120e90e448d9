#pragma once
// What the stream sheet edits: the radio stations played before (the core
// keeps them, newest first), the one selected, an address typed in, and
// whether the station is for the player alone or the whole table.

#include <optional>
#include <string>
#include <vector>

#include "api/orv.h"

namespace orv::desktop {

struct StreamDraft {
  struct Remembered {
    int id = 0;  // its place in the core's list
    std::string url;
    std::string label;  // the station's name, or its address while it has none
    bool operator==(Remembered const&) const = default;
  };

  std::vector<Remembered> remembered;
  std::optional<int> selection;
  std::string address;
  bool canShare = false;  // the player may play it for the table; fixed when made
  int forWhom = 0;        // 0 the player alone, 1 the table
  std::string refusal;    // why the last address was refused, when it was

  // Read from the core: the first station selected, when there is one.
  static StreamDraft read(orv_handle* core);
  // The stations again (after one was forgotten).
  void load(orv_handle* core);
  // The typed address without the white space around it, else the selected
  // station's, else empty: a typed address wins.
  std::string chosenUrl() const;
};

}  // namespace orv::desktop
