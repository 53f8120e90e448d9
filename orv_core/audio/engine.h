#pragma once
// A mixing engine without a device: a graph of nodes that ends in an
// endpoint, read by hand as stereo frames at a fixed rate. One thread reads
// it at a time; the main thread builds and changes the graph meanwhile.
//
// The graph's shape reaches the reading thread as an immutable plan behind
// one atomic pointer. Changes (nodes made, attached or freed) are gathered
// on the main thread and published together by commit(), once a frame. A
// node that leaves the graph, and whatever it reads, is retired: it stays
// alive until a plan without it is published and no read that may still use
// the old plan is running, and is then freed by a later commit. The main
// thread never waits for the reader (settle() is the one exception), and
// the reader never allocates, frees or locks.

#include <atomic>
#include <cstdint>
#include <memory>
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

  // Main thread: publishes the graph as it now stands when it changed, and
  // frees what was retired before and can no longer be in use.
  void commit();
  // Main thread: commits, then waits until no read can use what was retired
  // and frees it. For a caller that frees something a node read right after.
  void settle();
  // Main thread: keeps `thing` (read by a node that left the graph since the
  // last commit) alive until no read can use it.
  void retire(std::shared_ptr<void const> thing);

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
  // Things that a published plan may still reach, and the read count at the
  // moment they became unreachable by later reads.
  struct Retired {
    std::uint64_t reads;
    std::shared_ptr<void const> thing;
  };

  // Main thread.
  void add(Node* node);
  void remove(Node* node);
  void changed() { changed_ = true; }
  void publish();
  void freeRetired(bool wait);

  void readBlock(Plan const& plan, float* out, std::uint32_t frames);

  unsigned rate_;
  std::vector<Node*> nodes_;  // main thread's view of the graph
  bool changed_ = false;      // nodes_ or a target differs from the plan
  std::vector<std::shared_ptr<void const>> leaving_;  // retired since the last publish
  std::vector<Retired> retired_;                      // oldest first
  std::atomic<Plan*> plan_{nullptr};
  std::atomic<std::uint64_t> reads_{0};  // odd while a read runs
  std::atomic<std::uint64_t> time_{0};
  std::vector<float> silence_;
  NodePtr<Endpoint> endpoint_;
};

}  // namespace orv::audio
