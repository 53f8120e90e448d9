/*
 * Links nodes through one target pointer each and passes their entry and removal to the engine.
 */
#include "audio/node.h"

#include <cassert>

#include "audio/engine.h"

namespace orv::audio {

Node::Node(Engine& engine, unsigned inputChannels, unsigned outputChannels)
    : engine_(engine), inputChannels_(inputChannels), outputChannels_(outputChannels) {
  assert(inputChannels <= Engine::kMaxChannels && outputChannels >= 1 &&
         outputChannels <= Engine::kMaxChannels);
}

Node::~Node() = default;

void Node::attach(Node* target) {
  if (target == target_) return;
  if (target) {
    if (&target->engine_ != &engine_ || target->inputChannels_ == 0) return;
    // Walks downstream from target; meeting this node, even as target itself, means the link would
    // close a loop, and the old link then stays.
    for (Node* n = target; n; n = n->target_)
      if (n == this) return;
  }
  target_ = target;
  engine_.changed();
}

void addToGraph(Node* node) { node->engine().add(node); }

// The engine frees the node once no read can reach it.
void NodeDeleter::operator()(Node* node) const { node->engine().remove(node); }

}  // namespace orv::audio
