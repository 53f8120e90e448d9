#pragma once
// Reading a whole file that someone else may have put in the program's way:
// a file the player names (an import), or one of the data folder's files,
// which a player or another program may have replaced. Only a regular file
// is read, opened without blocking and up to a size the caller gives: a
// named pipe, a device, a folder or a file of a gigabyte never holds the
// main thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

struct stat;

namespace orv {

// Why a file was not read.
struct FileRefusal {
  enum class Kind {
    Unreadable,  // missing, no permission, a read that failed: `error` says why
    NotAFile,    // a pipe, a device, a socket or a folder
    TooLarge,    // more than the size given
  };
  Kind kind = Kind::Unreadable;
  int error = 0;  // errno, for Unreadable
};

// A descriptor open for reading on the file at `path` (a link is followed)
// when it is a regular file, and its status in `status` when given; else
// -1, and `refusal` (when given) says why. The caller closes it. For a
// reader that takes a descriptor (a sound file's decoder).
int openRegularFile(std::filesystem::path const& path, FileRefusal* refusal = nullptr, struct stat* status = nullptr);

// The whole content of the file at `path` (a link is followed) when it is a
// regular file of at most `maxBytes`; else nothing, and `refusal` (when
// given) says why.
std::optional<std::string> readRegularFile(std::filesystem::path const& path, std::size_t maxBytes,
                                           FileRefusal* refusal = nullptr);

}  // namespace orv
