#pragma once
// A screen-reader output as the speech queue sees it. The host interface
// implements it over the host's callbacks; tests record what it is given.

#include <functional>
#include <string>

namespace orv {

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;

  // Speaks a text. True when the output will call done (from any thread)
  // once the text has been spoken; false when it cannot tell, and then done
  // is never called.
  virtual bool speak(std::string const& text, std::function<void()> done) = 0;
  // Silences whatever is being spoken.
  virtual void stop() = 0;
  // Called once at the end of every queue update.
  virtual void update() {}
  // The text of a spoken item that was not taken as a line.
  virtual void caption(std::string const& text) = 0;
  // Offers a text for the line display: 0 not taken, 1 shown (it is still
  // spoken, without a caption).
  virtual int line(std::string const& text) = 0;
  // Shows a text as the current line without speaking it.
  virtual void lineQuietly(std::string const& text) = 0;
};

}  // namespace orv
