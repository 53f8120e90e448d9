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
  commit();
}

// No thread reads any more: everything goes at once.
Engine::~Engine() {
  endpoint_.reset();
  assert(nodes_.empty());
  leaving_.clear();
  retired_.clear();
  delete plan_.load();
}

void Engine::add(Node* node) {
  nodes_.push_back(node);
  changed_ = true;
}

// The node stays alive, and stays the target of the published plan's steps,
// until a later commit frees it.
void Engine::remove(Node* node) {
  std::erase(nodes_, node);
  for (Node* n : nodes_)
    if (n->target_ == node) n->target_ = nullptr;
  leaving_.push_back(std::shared_ptr<Node const>(node));
  changed_ = true;
}

void Engine::retire(std::shared_ptr<void const> thing) {
  if (thing) leaving_.push_back(std::move(thing));
}

void Engine::commit() {
  if (changed_ || !leaving_.empty()) publish();
  freeRetired(false);
}

void Engine::settle() {
  commit();
  freeRetired(true);
}

// Orders the nodes so that each comes after everything that feeds it (deepest
// first) and swaps the plan in. The old plan and what left with it are
// retired under the read count seen after the swap: a read that starts later
// finds the new plan.
void Engine::publish() {
  auto plan = std::make_unique<Plan>();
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
  std::unique_ptr<Plan> old(plan_.exchange(plan.release()));
  std::uint64_t reads = reads_.load();
  if (old) retired_.push_back({reads, std::move(old)});
  for (auto& thing : leaving_) retired_.push_back({reads, std::move(thing)});
  leaving_.clear();
  changed_ = false;
}

// What was retired under an even read count was out of reach at once; under
// an odd one, once that read has ended (the count moved on). With `wait`,
// waits for the read in progress instead of keeping its leftovers.
void Engine::freeRetired(bool wait) {
  if (retired_.empty()) return;
  std::uint64_t const last = retired_.back().reads;
  if (wait && (last & 1))
    while (reads_.load() == last) std::this_thread::yield();
  std::uint64_t const now = reads_.load();
  auto safe = [now](Retired const& r) { return (r.reads & 1) == 0 || r.reads != now; };
  auto kept = std::find_if_not(retired_.begin(), retired_.end(), safe);
  retired_.erase(retired_.begin(), kept);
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
