#pragma once
// A Unix socket put where the program looks for a file: it stays there,
// bound and then let go, as a file of the socket kind.

#include <filesystem>

namespace orv::test {

// Makes a socket file at `path`; false when one cannot be made there (the
// path is too long for a socket's address, or taken).
bool bindSocketAt(std::filesystem::path const& path);

}  // namespace orv::test
