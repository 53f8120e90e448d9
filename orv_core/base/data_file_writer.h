#pragma once
// Saving the data files without waiting on the disk: one writer thread for
// every file ("settings.json", "games.json", "streams.json", "account.json")
// replaces each with the latest content handed over for it (temporary file,
// fsync, rename, fsync of the folder). A burst of saves while the disk is
// slow writes once more at most; a removal handed over replaces any save
// still waiting for that file, so the two never cross. Every file is flushed
// when the process exits normally.
//
// Threads: any thread may hand over or flush. Handing over takes a short
// lock that the writer never holds while it writes.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

// Hands `value` over to be written as `path` (saveDataFile) and returns at
// once.
void saveDataFileLater(std::filesystem::path const& path, nlohmann::json value);

// Hands over a text to be written as `path`, readable by its owner only from
// the moment the file exists.
void savePrivateFileLater(std::filesystem::path const& path, std::string text);

// Hands over the removal of `path` (a missing file counts as removed).
void removeDataFileLater(std::filesystem::path const& path);

// Waits until the last thing handed over for `path` is done (or failed); at
// once when nothing is waiting.
void flushDataFile(std::filesystem::path const& path);

// flushDataFile for every file handed over so far.
void flushDataFiles();

// For a process about to end: waits for every file handed over so far, and
// from now on every hand-over returns only once its file is done, so that
// nothing saved later is lost when the process ends at once.
void saveAtOnceFromNowOn();

// A save that failed: the file, the system's words for why (for a player
// who cannot read them in debug.txt), and whether debug.txt has them: not
// without a debug.txt, nor when its lines could not be written either (a
// full disk).
struct FailedSave {
  std::filesystem::path path;
  std::string reason;
  bool logged = false;
};

// The files whose save failed (each logged with its reason) since the last
// call, each named once however many of its saves failed in between. A file
// refused because something else is in its place (a folder, a link to a
// device) is named once, and again only after one of its saves worked.
std::vector<FailedSave> takeFailedSaves();

}  // namespace orv
