#pragma once
// A fresh folder below the system's temporary folder, removed with the object.

#include <filesystem>
#include <string>
#include <vector>

namespace orv::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(TempDir const&) = delete;
  TempDir& operator=(TempDir const&) = delete;

  std::filesystem::path const& path() const { return path_; }
  std::filesystem::path operator/(std::string const& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Whole file as a string ("" when it cannot be read), once the data files'
// writer has done everything handed to it.
std::string readFile(std::filesystem::path const& p);
// Writes text to a file, creating its folder.
void writeFile(std::filesystem::path const& p, std::string const& text);
// The messages of a debug log whose text begins with `start` (for example
// "speech: "), without their time and thread prefix.
std::vector<std::string> logLines(std::filesystem::path const& logFile, std::string const& start);

}  // namespace orv::test
