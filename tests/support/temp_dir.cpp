#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "base/data_file_writer.h"

namespace orv::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // A save still waiting would put its file back into the folder being
  // removed, and the folder would stay behind.
  orv::flushDataFiles();
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(std::filesystem::path const& p) {
  orv::flushDataFiles();
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> logLines(std::filesystem::path const& logFile, std::string const& start) {
  std::istringstream in(readFile(logFile));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    // Each line begins with "%9.3f [%04zx] ".
    auto const text = line.find("] ");
    if (text != std::string::npos && line.compare(text + 2, start.size(), start) == 0)
      out.push_back(line.substr(text + 2));
  }
  return out;
}

void writeFile(std::filesystem::path const& p, std::string const& text) {
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace orv::test
