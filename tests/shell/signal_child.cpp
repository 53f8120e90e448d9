#include "signal_child.h"

#include <unistd.h>

namespace orv::test {

pid_t startSignalChild(std::vector<std::string> args) {
  args.insert(args.begin(), SIGNAL_CHILD);
  // Everything the child needs is built before the fork: it only execs.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t const pid = ::fork();
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace orv::test
