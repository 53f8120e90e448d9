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

Engine::Engine(unsigned rate)
    : rate_(rate), silence_(kLevel, 0.0f), output_(kLevel, 0.0f), scratch_(kLevel, 0.0f) {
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

// Walks the graph from each node attached to nothing (the endpoint first),
// placing every node after all that feed it, in the order they were made,
// and swaps the plan in. The old plan and what left with it are retired
// under the read count seen after the swap: a read that starts later finds
// the new plan.
void Engine::publish() {
  std::size_t const count = nodes_.size();
  for (std::size_t i = 0; i < count; ++i) nodes_[i]->order_ = static_cast<std::uint32_t>(i);
  // Who feeds each node, as ranges of one array.
  std::vector<std::uint32_t> first(count + 1, 0), feeders(count);
  for (Node* n : nodes_)
    if (n->target_) ++first[n->target_->order_ + 1];
  for (std::size_t i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<std::uint32_t> filled(first.begin(), first.end() - 1);
  for (Node* n : nodes_)
    if (n->target_) feeders[filled[n->target_->order_]++] = n->order_;

  auto plan = std::make_unique<Plan>();
  plan->steps.reserve(count);
  std::uint32_t deepest = 0;
  struct Visit {
    std::uint32_t node;
    std::uint32_t next;  // the next of its feeders to walk
  };
  std::vector<Visit> path;
  for (Node* root : nodes_) {
    if (root->target_) continue;
    path.push_back({root->order_, first[root->order_]});
    while (!path.empty()) {
      Visit& v = path.back();
      if (v.next < first[v.node + 1]) {
        std::uint32_t feeder = feeders[v.next++];
        path.push_back({feeder, first[feeder]});
        continue;
      }
      auto depth = static_cast<std::uint32_t>(path.size() - 1);
      deepest = std::max(deepest, depth);
      Node* n = nodes_[v.node];
      plan->steps.push_back({n, n->target_, depth});
      path.pop_back();
    }
  }
  plan->levels.assign((deepest + 1) * kLevel, 0.0f);
  plan->written.assign(deepest + 1, 0);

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
  Plan* plan = plan_.load();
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
// averaging; other counts keep the channels they share and repeat the last.
void mixInto(float* __restrict dst, unsigned dc, bool first, float const* __restrict src,
             unsigned sc, std::uint32_t frames) {
  if (dc == sc) {
    std::size_t n = std::size_t{frames} * dc;
    if (first) {
      std::memcpy(dst, src, n * sizeof(float));
    } else {
      for (std::size_t i = 0; i < n; ++i) dst[i] += src[i];
    }
  } else if (dc == 2 && sc == 1) {
    for (std::uint32_t f = 0; f < frames; ++f) {
      float v = src[f];
      dst[2 * f] = first ? v : dst[2 * f] + v;
      dst[2 * f + 1] = first ? v : dst[2 * f + 1] + v;
    }
  } else if (dc == 1) {
    float const scale = 1.0f / static_cast<float>(sc);
    for (std::uint32_t f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (unsigned c = 0; c < sc; ++c) sum += src[std::size_t{f} * sc + c];
      dst[f] = first ? sum * scale : dst[f] + sum * scale;
    }
  } else {
    for (std::uint32_t f = 0; f < frames; ++f) {
      for (unsigned c = 0; c < dc; ++c) {
        float v = src[std::size_t{f} * sc + std::min(c, sc - 1)];
        float& d = dst[std::size_t{f} * dc + c];
        d = first ? v : d + v;
      }
    }
  }
}

}  // namespace

// The first producer into a sum of the same channel count writes straight
// into it; the others write to output_, which is then added.
void Engine::readBlock(Plan& plan, float* out, std::uint32_t frames) {
  bool heard = false;
  for (Step const& step : plan.steps) {
    Node* n = step.node;
    std::uint32_t const d = step.depth;
    bool const fed = plan.written[d] != 0;
    plan.written[d] = 0;
    float const* in = fed ? plan.level(d) : silence_.data();
    std::uint32_t const inFrames = fed ? frames : 0;
    Node* t = step.target;
    if (!t) {
      if (n == endpoint_.get()) {
        heard = n->process(in, inFrames, out, frames);
      } else {
        n->process(in, inFrames, output_.data(), frames);  // heard by nobody
      }
      continue;
    }
    float* sum = plan.level(d - 1);
    bool const first = plan.written[d - 1] == 0;
    if (first && n->outputChannels_ == t->inputChannels_) {
      if (n->process(in, inFrames, sum, frames)) plan.written[d - 1] = 1;
    } else if (n->process(in, inFrames, output_.data(), frames)) {
      mixInto(sum, t->inputChannels_, first, output_.data(), n->outputChannels_, frames);
      plan.written[d - 1] = 1;
    }
  }
  if (!heard) std::memset(out, 0, sizeof(float) * 2 * frames);
}

}  // namespace orv::audio
