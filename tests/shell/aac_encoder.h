#pragma once
// AAC test data for the terminal's radio, made with the VisualOn encoder.

#include <string>

namespace orv::test {

// `seconds` of a tone at 0.3 (440 Hz, and 660 Hz on the right when stereo)
// as an ADTS AAC-LC stream.
std::string encodeAac(int rate, int channels, double seconds);

}  // namespace orv::test
