#pragma once
// SIGINT, SIGTERM and SIGHUP end the program cleanly: they only make a pipe
// readable, which the main loop watches, so the terminal is put back and
// speech stopped on the way out as after any other quit.

namespace orv::shell {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(QuitSignals const&) = delete;
  QuitSignals& operator=(QuitSignals const&) = delete;

  // Readable once one of the signals came.
  int fd() const { return read_; }
  bool raised() const;

 private:
  int read_ = -1;
};

}  // namespace orv::shell
