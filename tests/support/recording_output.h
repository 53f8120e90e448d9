#pragma once
// A speech output that records every call in order, for tests of the speech
// queue. Whether it promises completions and takes lines is set per test;
// the completions it was given are kept so a test can report them.

#include <functional>
#include <string>
#include <vector>

#include "speech/speech_output.h"

namespace orv::test {

class RecordingOutput : public SpeechOutput {
 public:
  bool reports = false;  // speak promises a completion
  int takesLines = 0;    // the answer of line()

  // "speak:x", "stop", "caption:x", "line:x", "quiet:x" in call order.
  std::vector<std::string> calls;
  std::vector<std::function<void()>> completions;
  int updates = 0;

  bool speak(std::string const& text, std::function<void()> done) override {
    calls.push_back("speak:" + text);
    if (reports) completions.push_back(std::move(done));
    return reports;
  }
  void stop() override { calls.push_back("stop"); }
  void update() override { ++updates; }
  void caption(std::string const& text) override { calls.push_back("caption:" + text); }
  int line(std::string const& text) override {
    calls.push_back("line:" + text);
    return takesLines;
  }
  void lineQuietly(std::string const& text) override { calls.push_back("quiet:" + text); }

  // The texts handed to speak, in order.
  std::vector<std::string> spoken() const {
    std::vector<std::string> out;
    for (auto const& c : calls)
      if (c.starts_with("speak:")) out.push_back(c.substr(6));
    return out;
  }
};

}  // namespace orv::test
