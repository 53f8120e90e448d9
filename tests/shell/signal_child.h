#pragma once
// Starts the signal tests' child program (signal_child/main.cpp) with the
// given arguments. The descriptors it is given are inherited: opened
// without O_CLOEXEC.

#include <sys/types.h>

#include <string>
#include <vector>

namespace orv::test {

pid_t startSignalChild(std::vector<std::string> args);

}  // namespace orv::test
