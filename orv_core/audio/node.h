#pragma once
// A node of an engine's mixing graph: one input bus that sums every node
// attached to it, one output of a fixed channel count that feeds at most one
// other node. The engine processes every node of its graph on every read,
// sources before the nodes they feed.
//
// Nodes are made with makeNode and owned through NodePtr: its deleter takes
// the node out of the graph and leaves it to the engine, which frees it once
// no read can reach it (engine.h). Whatever a node reads must be kept as
// long: give it to Engine::retire, or call Engine::settle before freeing it.
// Graph changes reach the mix at the engine's next commit.

#include <cstdint>
#include <memory>
#include <utility>

namespace orv::audio {

class Engine;

class Node {
 public:
  Node(Engine& engine, unsigned inputChannels, unsigned outputChannels);
  virtual ~Node();
  Node(Node const&) = delete;
  Node& operator=(Node const&) = delete;

  // Main thread. Moves this node's output to the input of target (a node of
  // the same engine) from the next commit; null leaves the output
  // unconnected. A target that would make a loop is refused.
  void attach(Node* target);
  Node* target() const { return target_; }

  Engine& engine() const { return engine_; }
  unsigned inputChannels() const { return inputChannels_; }
  unsigned outputChannels() const { return outputChannels_; }

  // Audio thread, once per block of at most Engine::kBlock frames. `in` holds
  // inFrames frames of the summed input (inFrames is 0 when nothing attached
  // produced sound; `in` then points at silence); input beyond inFrames counts
  // as silence. Writes outFrames frames to `out` and returns true, or returns
  // false for silence. `out` never overlaps `in`, and may be another node's
  // input: it holds nothing of value before the call.
  virtual bool process(float const* in, std::uint32_t inFrames, float* out,
                       std::uint32_t outFrames) = 0;

 private:
  friend class Engine;
  Engine& engine_;
  unsigned inputChannels_;
  unsigned outputChannels_;
  Node* target_ = nullptr;
  std::uint32_t order_ = 0;  // main thread: its place in the engine's list while publishing
};

struct NodeDeleter {
  void operator()(Node* node) const;
};

template <class T>
using NodePtr = std::unique_ptr<T, NodeDeleter>;

void addToGraph(Node* node);

// Builds a node and puts it into its engine's graph once it is whole.
template <class T, class... Args>
NodePtr<T> makeNode(Engine& engine, Args&&... args) {
  NodePtr<T> node(new T(engine, std::forward<Args>(args)...));
  addToGraph(node.get());
  return node;
}

}  // namespace orv::audio
