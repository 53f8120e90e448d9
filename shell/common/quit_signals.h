#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program cleanly: they make a pipe
// readable, which the main loop watches, so that the program goes the way
// of any other quit (the terminal put back, speech stopped). Should that way
// out hang all the same (a thread stuck in a library that the exit waits
// for), the first signal also sets an alarm: two seconds after the last step
// of the way out that got done, or at once on a second quit signal,
// `lastResort` runs inside the signal handler (it must be async-signal-safe)
// and the process ends there: with 128 + the signal, or with 0 once this
// object is gone, as the way out was then through and only the process's
// own teardown was left. The grace is for each step, not the whole way out:
// a starved machine may take longer than two seconds over the goodbye, the
// radio and speech together without any of them hanging.

namespace orv::shell {

class QuitSignals {
 public:
  explicit QuitSignals(void (*lastResort)() = nullptr);
  ~QuitSignals();
  QuitSignals(QuitSignals const&) = delete;
  QuitSignals& operator=(QuitSignals const&) = delete;

  // Readable once one of the signals came.
  int fd() const { return read_; }
  bool raised() const;
  // One step of the way out is done: a quit under way gets its grace anew.
  void stepDone() const;

 private:
  int read_ = -1;
};

}  // namespace orv::shell
