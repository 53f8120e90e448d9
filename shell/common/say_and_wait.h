#pragma once
// One text spoken through speech-dispatcher before the program ends (a
// program that must leave at once, such as a second one on the same data
// folder), waiting until it has been spoken or given up.

#include <string>

namespace orv::shell {

// Returns once the text was spoken, cancelled or given up (SpeechOut's
// patience bounds that), or at once without speech-dispatcher.
void sayAndWait(std::string const& text);

}  // namespace orv::shell
