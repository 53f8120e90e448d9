#pragma once
// What the keyboard needs of an accessible list: its lines, its selection,
// a way to select a line, and whether the screen reader reads the line so
// selected (the program then need not say it).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::desktop {

struct ListEdge {
  std::vector<std::string> labels;
  std::optional<int> index;
  std::function<void(int)> select;
  // Asked before `select`; none: the reader does not.
  std::function<bool()> readerFollows;
};

}  // namespace orv::desktop
