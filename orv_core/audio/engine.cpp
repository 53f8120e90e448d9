#include "audio/engine.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <thread>

namespace orv::audio {

bool Endpoint::process(float const* in, std::uint32_t inFrames, float* out, std::uint32_t) {
  if (inFrames == 0) return false;
  std::memcpy(out, in, sizeof(float) * 2 * inFrames);
  return true;
}

Engine::Engine(unsigned rate) : rate_(rate), silence_(std::size_t{kMaxChannels} * kBlock, 0.0f) {
  endpoint_ = makeNode<Endpoint>(*this);
}

Engine::~Engine() {
  endpoint_.reset();
  assert(nodes_.empty());
  delete plan_.load();
}

void Engine::add(Node* node) {
  nodes_.push_back(node);
  publish();
}

void Engine::remove(Node* node) {
  std::erase(nodes_, node);
  for (Node* n : nodes_)
    if (n->target_ == node) n->target_ = nullptr;
  publish();
}

// Orders the nodes so that each comes after everything that feeds it (deepest
// first), then swaps the plan in and frees the old one once no read uses it.
void Engine::publish() {
  auto* plan = new Plan;
  plan->steps.reserve(nodes_.size());
  std::vector<std::pair<unsigned, Node*>> order;
  order.reserve(nodes_.size());
  for (Node* n : nodes_) {
    unsigned depth = 0;
    for (Node* t = n->target_; t; t = t->target_) ++depth;
    order.emplace_back(depth, n);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](auto const& a, auto const& b) { return a.first > b.first; });
  for (auto const& entry : order) plan->steps.push_back({entry.second, entry.second->target_});
  Plan* old = plan_.exchange(plan);
  waitForReader();
  delete old;
}

void Engine::waitForReader() const {
  std::uint64_t r = reads_.load();
  if (r & 1)
    while (reads_.load() == r) std::this_thread::yield();
}

void Engine::read(float* out, std::uint64_t frames) {
  reads_.fetch_add(1);
  Plan const* plan = plan_.load();
  while (frames > 0) {
    auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, kBlock));
    readBlock(*plan, out, n);
    time_.fetch_add(n, std::memory_order_release);
    out += 2 * std::size_t{n};
    frames -= n;
  }
  reads_.fetch_add(1, std::memory_order_release);
}

namespace {

// Adds (or, for the first producer of the block, copies) a node's output into
// its target's input, converting 1 to 2 channels by copying and 2 to 1 by
// averaging.
void mixInto(float* dst, unsigned dc, bool first, float const* src, unsigned sc,
             std::uint32_t frames) {
  if (dc == sc) {
    std::size_t n = std::size_t{frames} * dc;
    if (first) {
      std::memcpy(dst, src, n * sizeof(float));
    } else {
      for (std::size_t i = 0; i < n; ++i) dst[i] += src[i];
    }
    return;
  }
  for (std::uint32_t f = 0; f < frames; ++f) {
    float const* s = src + std::size_t{f} * sc;
    float* d = dst + std::size_t{f} * dc;
    if (dc == 1) {
      float sum = 0.0f;
      for (unsigned c = 0; c < sc; ++c) sum += s[c];
      float v = sum / static_cast<float>(sc);
      d[0] = first ? v : d[0] + v;
    } else {
      for (unsigned c = 0; c < dc; ++c) {
        float v = s[std::min(c, sc - 1)];
        d[c] = first ? v : d[c] + v;
      }
    }
  }
}

}  // namespace

void Engine::readBlock(Plan const& plan, float* out, std::uint32_t frames) {
  bool heard = false;
  for (Step const& step : plan.steps) {
    Node* n = step.node;
    bool fed = n->inputWritten_;
    n->inputWritten_ = false;
    bool wrote = n->process(fed ? n->input_.data() : silence_.data(), fed ? frames : 0,
                            n->output_.data(), frames);
    if (n == endpoint_.get()) {
      heard = wrote;
    } else if (wrote && step.target) {
      Node* t = step.target;
      mixInto(t->input_.data(), t->inputChannels_, !t->inputWritten_, n->output_.data(),
              n->outputChannels_, frames);
      t->inputWritten_ = true;
    }
  }
  if (heard) {
    std::memcpy(out, endpoint_->output_.data(), sizeof(float) * 2 * frames);
  } else {
    std::memset(out, 0, sizeof(float) * 2 * frames);
  }
}

}  // namespace orv::audio
