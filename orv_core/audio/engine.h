#pragma once
// A mixing engine without a device: a graph of nodes that ends in an
// endpoint, read by hand as stereo frames at a fixed rate. One thread reads
// it at a time; the main thread builds and changes the graph meanwhile.
//
// The graph's shape reaches the reading thread as a plan behind one atomic
// pointer: the nodes in the order of a walk from the endpoint (each node
// right after everything that feeds it), with a workspace of one input sum
// per depth of the graph, so that a block's data stays in a few buffers
// that the reader keeps warm whatever the number of nodes. The shape never
// changes once published; only the reader writes the workspace. Changes (nodes made, attached or freed) are gathered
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

  // Reading thread, inside a node's process call: kMaxChannels * kBlock
  // floats of the node's own for that call.
  float* scratch() { return scratch_.data(); }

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

  static constexpr std::size_t kLevel = std::size_t{kMaxChannels} * kBlock;

  struct Step {
    Node* node;
    Node* target;
    std::uint32_t depth;  // the endpoint and nodes attached to nothing are 0
  };
  struct Plan {
    std::vector<Step> steps;
    // A node at depth d reads level d, the sum of what feeds it, and adds
    // its output into level d - 1; `written` tells whether a level holds
    // anything yet in the current block.
    std::vector<float> levels;
    std::vector<std::uint8_t> written;
    float* level(std::uint32_t depth) { return levels.data() + depth * kLevel; }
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

  void readBlock(Plan& plan, float* out, std::uint32_t frames);

  unsigned rate_;
  std::vector<Node*> nodes_;  // main thread's view of the graph
  bool changed_ = false;      // nodes_ or a target differs from the plan
  std::vector<std::shared_ptr<void const>> leaving_;  // retired since the last publish
  std::vector<Retired> retired_;                      // oldest first
  std::atomic<Plan*> plan_{nullptr};
  std::atomic<std::uint64_t> reads_{0};  // odd while a read runs
  std::atomic<std::uint64_t> time_{0};
  std::vector<float> silence_;
  std::vector<float> output_;   // reader: the output of a node that cannot write in place
  std::vector<float> scratch_;  // reader: a node's own within one call
  NodePtr<Endpoint> endpoint_;
};

}  // namespace orv::audio
