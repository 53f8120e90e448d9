// The cards of the audio engine: opening and closing devices, the mix that
// their audio threads run, the pacing thread of "off", and the hand-over of
// an output from one card to another.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/audio_engine.h"
#include "base/log.h"
#include "base/steady_clock.h"

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCardBuffer = 8192;  // one engine read: 4096 stereo frames

void storeIfLonger(std::atomic<std::int64_t>& longest, std::int64_t value) {
  if (value > longest.load(std::memory_order_relaxed))
    longest.store(value, std::memory_order_relaxed);
}

}  // namespace

std::unique_ptr<AudioEngine::Card> AudioEngine::newCard(std::string const& id) {
  auto c = std::make_unique<Card>();
  c->id = id;
  c->engine = this;
  c->buffer.assign(kCardBuffer, 0.0f);
  return c;
}

AudioEngine::Card* AudioEngine::card(std::string const& id) {
  for (auto& c : cards)
    if (c->id == id) return c.get();
  if (id == "off") {
    auto c = newCard(id);
    c->thread = std::thread(&AudioEngine::pace, c.get(), rate);
    cards.push_back(std::move(c));
    return cards.back().get();
  }
  auto c = openDevice(id);
  if (!c) return nullptr;
  cards.push_back(std::move(c));
  return cards.back().get();
}

std::unique_ptr<AudioEngine::Card> AudioEngine::openDevice(std::string const& id) {
  if (!systemStarted) return nullptr;
  std::string name;
  if (!id.empty()) {
    for (auto const& device : outputDevices()) {
      if (device.second == id) {
        name = device.first;
        break;
      }
    }
    if (name.empty()) return nullptr;
  }
  auto format = name.empty() ? backend->defaultFormat(false) : backend->format(name, false);
  bool resamples = format && format->rate != 0 && format->rate != rate;
  unsigned period = rate * (resamples ? 10 : 5) / 1000;
  auto c = newCard(id);
  c->device = backend->openPlayback(name, rate, period, &AudioEngine::deviceCallback, c.get());
  if (!c->device) return nullptr;
  // A device that does not start would never mix its outputs.
  if (!c->device->start()) return nullptr;
  std::string line = "audio: card open, " + c->device->name();
  if (resamples) line += ", resampled from " + std::to_string(rate) + " Hz";
  log::write(line);
  return c;
}

void AudioEngine::closeCard(Card& card) {
  if (card.device) card.device->stop();
  if (card.thread.joinable()) {
    card.stop.store(true);
    card.thread.join();
  }
}

void AudioEngine::stopCards() {
  cardsStopped = true;
  for (auto& c : cards) closeCard(*c);
  cards.clear();
}

void AudioEngine::closeUnused() {
  std::erase_if(cards, [this](std::unique_ptr<Card>& c) {
    if (c->mask.load() != 0) return false;
    closeCard(*c);
    return true;
  });
}

// Takes the bits of the outputs from the cards that mix them, all at once,
// and returns once none of those cards' audio threads can still be reading
// the outputs' engines: after two further mixes of each card, or for a card
// that has stopped calling back, after 200 ms in all.
void AudioEngine::handOver(std::uint32_t bits) {
  struct Leaving {
    Card* card;
    std::uint64_t mixes;
  };
  std::vector<Leaving> leaving;
  for (auto& c : cards) {
    std::uint32_t mine = 0;
    for (unsigned i = 0; i < kOutputCount; ++i)
      if ((bits & (1u << i)) && c->id == current[i]) mine |= 1u << i;
    mine &= c->mask.load();
    if (mine == 0) continue;
    std::uint64_t m = c->mixes.load();
    c->mask.fetch_and(~mine);
    leaving.push_back({c.get(), m});
  }
  auto behind = [](Leaving const& l) { return l.card->mixes.load() < l.mixes + 2; };
  auto cleared = Clock::now();
  while (std::any_of(leaving.begin(), leaving.end(), behind) &&
         Clock::now() - cleared < std::chrono::milliseconds(200))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (Leaving const& l : leaving) {
    if (!behind(l)) continue;
    if (l.card->device) {
      // The device no longer calls back in time: its lock waits for a
      // callback in progress, after which no callback can see the bits.
      l.card->device->lock();
      l.card->device->unlock();
    } else {
      // The pacing thread always comes round again.
      while (l.card->mixes.load() < l.mixes + 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void AudioEngine::deviceCallback(void* user, float* out, unsigned frames) {
  auto* card = static_cast<Card*>(user);
  card->engine->mix(*card, out, frames);
}

void AudioEngine::mix(Card& card, float* out, unsigned frames) {
  std::int64_t t0 = steadyNanos();
  std::int64_t period = rate ? static_cast<std::int64_t>(frames) * 1000000 / rate : 0;
  if (card.lastCall != 0) {
    std::int64_t gap = t0 - card.lastCall;
    storeIfLonger(card.longestGap, gap / 1000);
    if (gap >= 15001000) card.lateCalls.fetch_add(1, std::memory_order_relaxed);
  }
  card.lastCall = t0;

  std::memset(out, 0, sizeof(float) * 2 * frames);
  std::uint32_t mask = card.mask.load();
  std::size_t chunkFrames = card.buffer.size() / 2;
  for (unsigned i = 0; i < kOutputCount; ++i) {
    if ((mask & (1u << i)) == 0 || !engines[i]) continue;
    for (std::size_t done = 0; done < frames;) {
      std::size_t n = std::min<std::size_t>(chunkFrames, frames - done);
      engines[i]->read(card.buffer.data(), n);
      float* o = out + done * 2;
      for (std::size_t s = 0; s < n * 2; ++s) o[s] += card.buffer[s];
      done += n;
    }
  }
  for (std::size_t s = 0; s < std::size_t{frames} * 2; ++s) {
    float x = out[s];
    float a = std::fabs(x);
    if (a > 0.9f) out[s] = std::copysign(0.9f + 0.1f * std::tanh((a - 0.9f) / 0.1f), x);
  }
  card.mixes.fetch_add(1);

  std::int64_t d = (steadyNanos() - t0) / 1000;
  storeIfLonger(card.longestMix, d);
  card.period.store(period, std::memory_order_relaxed);
  if (period >= 1 && d > period / 2) card.slowMixes.fetch_add(1, std::memory_order_relaxed);
}

// The "off" card: mixes 5 ms blocks on a 5 ms clock and throws them away. A
// late round is followed by shorter sleeps until the clock is caught up;
// after a long stall (a suspended machine) the clock starts afresh instead.
void AudioEngine::pace(Card* card, unsigned rate) {
  constexpr auto kStep = std::chrono::milliseconds(5);
  constexpr auto kGiveUp = std::chrono::milliseconds(100);
  unsigned frames = rate / 200;
  std::vector<float> buffer(std::size_t{frames} * 2, 0.0f);
  auto deadline = Clock::now() + kStep;
  while (!card->stop.load()) {
    card->engine->mix(*card, buffer.data(), frames);
    std::this_thread::sleep_until(deadline);
    deadline += kStep;
    auto now = Clock::now();
    if (now - deadline > kGiveUp) deadline = now;
  }
}

}  // namespace orv
