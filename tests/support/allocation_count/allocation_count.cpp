/*
 * Replaces the C allocation functions and operator new and delete with versions that count and
 * then hand over to glibc's own. The operators go through malloc, aligned_alloc and free, so each
 * request is counted once. Counting runs on a thread between start and stop.
 */
#include "allocation_count.h"

#if !ORV_SANITIZED

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

struct Counting {
  bool armed = false;
  orv::test::AllocationCounts counts;
};
// One per thread, so no lock is needed and other threads' allocations stay out of the counts.
thread_local Counting tCounting;

void counted() {
  if (tCounting.armed) ++tCounting.counts.allocations;
}
void released(void* p) {
  // Freeing null is allowed and releases nothing, so it is not counted.
  if (p && tCounting.armed) ++tCounting.counts.frees;
}

}  // namespace

extern "C" {
// glibc's own entry points; calling malloc from its replacement would recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
  counted();
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  // Counts as one allocation and no free, even if the block moves.
  counted();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept {
  released(p);
  __libc_free(p);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
  counted();
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
  counted();
  void* p = __libc_memalign(align, size);
  // The error is the return value, and *out stays untouched.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

void* operator new(std::size_t size) {
  // new must not return null for size 0, but malloc(0) may.
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  auto a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment: 20 bytes at 16 become 32.
  if (void* p = aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { free(p); }

namespace orv::test {

void startCountingAllocations() {
  tCounting = {};
  tCounting.armed = true;
}

AllocationCounts stopCountingAllocations() {
  tCounting.armed = false;
  return tCounting.counts;
}

AllocationCounts countAllocations(std::function<void()> const& work) {
  // The std::function already exists here, so creating it is not counted.
  startCountingAllocations();
  work();
  return stopCountingAllocations();
}

}  // namespace orv::test

#endif
