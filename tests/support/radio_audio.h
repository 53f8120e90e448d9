#pragma once
// Internet-radio test data: MP3 made by libsndfile, and ICY metadata woven
// into a stream the way a radio server sends it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::test {

// `seconds` of a 440 Hz (left) and 660 Hz (right, when stereo) tone as MP3,
// made by libsndfile in `folder`.
std::string makeMp3(std::filesystem::path const& folder, int rate, int channels, double seconds);

// The audio with an ICY metadata block after every `metaint` bytes; the
// blocks take the given texts in turn ("" gives a block of length 0).
std::string withMetadata(std::string const& audio, std::int64_t metaint, std::vector<std::string> const& texts);

}  // namespace orv::test
