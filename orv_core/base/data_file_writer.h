#pragma once
// Saving a data file without waiting on the disk: each file gets a writer
// thread of its own, which replaces the file (saveDataFile: temporary file,
// fsync, rename, fsync of the folder) with the latest value handed to it.
// A burst of saves while the disk is slow writes once more at most. Every
// file is flushed when the process exits normally.
//
// Threads: any thread may hand over or flush. Handing over takes a short
// lock that the writer never holds while it writes.

#include <filesystem>

#include <nlohmann/json.hpp>

namespace orv {

// Hands `value` to the writer of `path` and returns at once.
void saveDataFileLater(std::filesystem::path const& path, nlohmann::json value);

// Waits until the last value handed over for `path` has been written (or
// its writing failed); at once when nothing is waiting.
void flushDataFile(std::filesystem::path const& path);

// flushDataFile for every file handed over so far.
void flushDataFiles();

}  // namespace orv
