#pragma once
// A speech output that says nothing and takes no line: the speech queue runs
// as with a host that reports no completions, for the fuzz targets and the
// benchmarks, where what is said is not looked at.

#include <functional>
#include <string>

#include "speech/speech_output.h"

namespace orv::test {

class SilentOutput : public SpeechOutput {
 public:
  bool speak(std::string const&, std::function<void()>) override { return false; }
  void stop() override {}
  void caption(std::string const&) override {}
  int line(std::string const&) override { return 0; }
  void lineQuietly(std::string const&) override {}
};

}  // namespace orv::test
