// Half of a planted clash: the same file-local names as right.cpp, which the
// unity check must find (never built into a program).
namespace {
int shared() { return 1; }
}  // namespace
static int sharedCount = 1;
int leftValue() { return shared() + sharedCount; }
