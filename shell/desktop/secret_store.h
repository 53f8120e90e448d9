#pragma once
// The core's secure store in the desktop's keyring, through libsecret and
// the Secret Service: one item per key, found by the application's name and
// the key. Its calls are synchronous (the keyring may ask the player to
// unlock it), so the window runs them on a KeyringQueue's thread and hands
// the answers to the core on the main thread. Used only when a Secret
// Service runs; without one the core keeps its own file.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orv::desktop {

// A Secret Service that never answers would hold each call for the bus's
// 25 s: the service gets a few seconds (kPatience) to answer, cancelled
// after that, and then counts as silent for the rest of the run: every call
// fails at once and the core keeps its own owner-only file. An unlock
// prompt waits for the player as long as it takes; only the service's own
// answers are bounded.
class SecretStore {
 public:
  static constexpr std::chrono::milliseconds kPatience{3000};

  // The value of `key`; nothing when there is none, the keyring refused or
  // it did not answer.
  static std::optional<std::string> read(std::string const& key);
  // An empty value removes the item (no item counts as removed). True only
  // when the keyring kept the value (or removed it).
  static bool write(std::string const& key, std::string const& value);
  // True once the service did not answer in time (any thread).
  static bool silent();
  // For tests: a patience of their own, set before the first call.
  static void setPatience(std::chrono::milliseconds patience);
};

// The store's calls, one at a time and in order, on a thread of their own,
// so that an unlock prompt never holds a frame. deliver(), called on the
// main thread (each frame), runs the callbacks of the calls that are done;
// a callback never runs on the worker thread. A call still running when the
// queue goes is left to end on its own: its answer is dropped.
class KeyringQueue {
 public:
  using Reader = std::function<std::optional<std::string>(std::string const& key)>;
  using Writer = std::function<bool(std::string const& key, std::string const& value)>;

  KeyringQueue(Reader reader, Writer writer);
  ~KeyringQueue();
  KeyringQueue(KeyringQueue const&) = delete;
  KeyringQueue& operator=(KeyringQueue const&) = delete;

  void read(std::string key, std::function<void(std::optional<std::string>)> done);
  // An empty value erases the entry; `done` gets whether the store kept it.
  void write(std::string key, std::string value, std::function<void(bool)> done);
  // Runs the callbacks of the calls answered so far, oldest first.
  void deliver();
  // Calls asked for and not delivered yet.
  int waiting() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// store_read's rules over any reader: 0 when there is no value; otherwise
// the value's full length, the bytes copied (without a terminator) only
// when a buffer is given and the value fits in `capacity`.
int readInto(std::function<std::optional<std::string>()> const& read, char* buffer, int capacity);

}  // namespace orv::desktop
