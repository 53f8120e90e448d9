// The other half of the planted clash of left.cpp.
namespace {
int shared() { return 2; }
}  // namespace
static int sharedCount = 2;
int rightValue() { return shared() + sharedCount; }
