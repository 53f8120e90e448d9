#pragma once
// The folder of the running program, where libraries of its own may sit
// beside it. Set (or reset to the running program's, when empty) before any
// other thread reads it: at start, or by a test.

#include <filesystem>

namespace orv::paths {

std::filesystem::path programDir();
void setProgramDir(std::filesystem::path const& dir);

}  // namespace orv::paths
