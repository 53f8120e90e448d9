#pragma once
// What the audio libraries have to say about devices goes to the debug log,
// never to the player's terminal, where a screen reader would read it out:
// SDL's log output, and on Linux the error messages of ALSA (dozens of lines
// at every start on a machine without a sound card).

#include <set>
#include <string>
#include <vector>

namespace orv::audio {

// Once per process, before the audio system starts; later calls do nothing.
void routeAudioDiagnostics();

// What of those lines goes to the log. SDL looks for devices again every
// 5 s, and without a sound card each look makes ALSA write the same lines
// again. The first failure is logged in full, then only changes: a line not
// seen before (another error) in full, and the failure coming back after a
// quiet spell (the device was there in between) in full again; repeats are
// only counted, and told in one line at most once a minute.
class DiagnosticFilter {
 public:
  static constexpr double kTellEvery = 60;  // seconds between lines about repeats
  static constexpr double kQuiet = 30;      // a longer silence ends a failure
  static constexpr std::size_t kKnownLines = 512;

  // The lines to log when `line` comes at `seconds` (of a steady clock).
  std::vector<std::string> pass(std::string const& line, double seconds);

 private:
  std::set<std::string> known_;
  double last_ = 0;     // when the last line came
  double toldAt_ = 0;   // when the last line was logged
  long repeats_ = 0;    // lines counted and not yet told
  bool any_ = false;
};

}  // namespace orv::audio
