/*
 * Finds the folder of the running executable through the /proc/self/exe link, at the first request
 * or on a reset, and remembers it; a failed lookup is remembered too, as an empty path.
 */
#include "base/program_dir.h"

#include <optional>
#include <system_error>

namespace orv::paths {
namespace {

std::optional<std::filesystem::path> gProgramDir;

std::filesystem::path runningProgramDir() {
  std::error_code error;
  std::filesystem::path const self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

std::filesystem::path programDir() {
  if (!gProgramDir) gProgramDir = runningProgramDir();
  return *gProgramDir;
}

void setProgramDir(std::filesystem::path const& dir) {
  gProgramDir = dir.empty() ? runningProgramDir() : dir;
}

}  // namespace orv::paths
