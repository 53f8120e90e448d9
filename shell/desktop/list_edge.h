#pragma once
// What the keyboard needs of an accessible list: its lines, its selection
// and a way to select a line.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::desktop {

struct ListEdge {
  std::vector<std::string> labels;
  std::optional<int> index;
  std::function<void(int)> select;
};

}  // namespace orv::desktop
