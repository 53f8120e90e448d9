#pragma once
// A mixing engine without a device: a graph of nodes that ends in an
// endpoint, read by hand as stereo frames at a fixed rate. One thread reads
// it at a time; the main thread builds and changes the graph meanwhile.
//
// The graph's shape reaches the reading thread as an immutable plan behind
// one atomic pointer. A node leaves the graph by publishing a plan without
// it and then waiting for a read in progress to end (the read counter is odd
// while a read runs), so a node's memory is never freed under a reader and
// the reader never allocates, frees or locks.

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/node.h"

namespace orv::audio {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<void*>::is_always_lock_free);

class Endpoint final : public Node {
 public:
  explicit Endpoint(Engine& engine) : Node(engine, 2, 2) {}
  bool process(float const* in, std::uint32_t inFrames, float* out,
               std::uint32_t outFrames) override;
};

class Engine {
 public:
  // Frames processed at once by every node.
  static constexpr std::uint32_t kBlock = 512;
  static constexpr unsigned kMaxChannels = 8;

  explicit Engine(unsigned rate);
  ~Engine();
  Engine(Engine const&) = delete;
  Engine& operator=(Engine const&) = delete;

  // Reading thread: writes `frames` stereo frames to `out` and advances the
  // time by as many frames.
  void read(float* out, std::uint64_t frames);

  // Frames read so far; any thread.
  std::uint64_t time() const { return time_.load(std::memory_order_acquire); }
  unsigned rate() const { return rate_; }
  // Gain changes glide over rate / 100 frames (10 ms).
  std::uint32_t smoothingFrames() const { return rate_ / 100; }
  Endpoint& endpoint() { return *endpoint_; }

 private:
  friend class Node;
  friend struct NodeDeleter;
  friend void addToGraph(Node* node);

  struct Step {
    Node* node;
    Node* target;
  };
  struct Plan {
    std::vector<Step> steps;
  };

  // Main thread.
  void add(Node* node);
  void remove(Node* node);
  void publish();
  void waitForReader() const;

  void readBlock(Plan const& plan, float* out, std::uint32_t frames);

  unsigned rate_;
  std::vector<Node*> nodes_;  // main thread's view of the graph
  std::atomic<Plan*> plan_{nullptr};
  std::atomic<std::uint64_t> reads_{0};  // odd while a read runs
  std::atomic<std::uint64_t> time_{0};
  std::vector<float> silence_;
  NodePtr<Endpoint> endpoint_;
};

}  // namespace orv::audio
