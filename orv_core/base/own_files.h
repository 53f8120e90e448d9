#pragma once
// The files the program itself keeps in the data folder, known by name, so
// that what it does to the folder at start (tightening permissions, removing
// what an interrupted save left) touches nothing else the player put there.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class OwnFiles {
 public:
  // Reads the names the host's saves take from the installed languages.
  OwnFiles();

  // The data files ("settings.json", "games.json", "streams.json",
  // "account.json"), one of them set aside as damaged ("<name>.bad"), the
  // log "debug.txt", the lock "orvane.lock", and what the host saves there
  // for the player: recovery keys and spoken histories, named by the phrases
  // "platform.recovery_file" and "platform.history_file" of any installed
  // language (a numbered copy included).
  bool isOwnFile(std::string_view name) const;

  // "<own file>.<six letters or digits>.tmp": the temporary that the writer
  // of a data file, or the host's save, makes beside its target. Never one
  // of the log, the lock or a file set aside, which are not written so.
  bool isOwnTemporary(std::string_view name) const;

 private:
  // The start and end of a name the host saves: the text around "{name}" of
  // a recovery key, the history's title and ".html".
  struct Shape {
    std::string start;
    std::string end;
  };
  std::vector<Shape> hostSaves_;
};

// The program's own files in `folder` that an older version made readable
// by others (a games.json, a recovery key) narrowed to their owner, as the
// folder is. Any other file keeps its permissions; links are left alone:
// what they point at is not the program's.
void tightenOwnFiles(std::filesystem::path const& folder);

// Removes what an interrupted save left in `folder`: the temporaries of the
// program's own files (OwnFiles::isOwnTemporary), regular files only, which
// nothing else would remove. Any other file, a link or a folder stays,
// whatever its name. Only the program that holds the folder
// (data_folder_lock.h) may call it: another one's save may be under way. The
// names removed, in order.
std::vector<std::string> removeStaleTemporaries(std::filesystem::path const& folder);

}  // namespace orv
